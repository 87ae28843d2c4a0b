/*
 * Expands directive lines of a demonstration script into ordinary script lines, which wait in a
 * queue for the playback to take one at a time. Expand dispatches on the upper-cased first word.
 * Simple directives append their lines at once. Loops build a TPasses record that Start keeps in
 * Pending and QueuePass turns into one pass of lines at a time. Pop hands out queued lines, and
 * taking the last line of a pass queues the next one, so Output and Pending together say whether
 * anything is left. ResumeLine, set by Expand and FindBlockEnd, tells the caller which script line
 * the queue stands for.
 */
#include "demo/VxDemoLanguage.h"

#include <charconv>
#include <limits>
#include <system_error>

namespace {

bool IsBlank(char c) { return c == '\t' || c == ' '; }

std::string UpperAscii(std::string_view text) {
  std::string result(text);
  for (char &c : result)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  return result;
}

std::string FirstWordUpper(std::string_view line) {
  std::string text(line);
  return UpperAscii(TVxDemoLanguage::NextToken(text));
}

// An optionally signed decimal integer of 32 bits, nothing else.
bool ParseInteger(std::string_view word, int64_t &value) {
  // from_chars accepts no plus sign, so one leading '+' is dropped, but only when the next
  // character is not itself a sign: "+7" gives 7, while "+-3" and "++3" are kept as they are and
  // fail.
  if (word.size() > 1 && word.front() == '+' && word[1] != '-' && word[1] != '+')
    word.remove_prefix(1);
  int32_t parsed = 0;
  const char *end = word.data() + word.size();
  // Parsing into int32_t makes any value outside 32 bits fail with result_out_of_range, and
  // trailing text such as "12a" fails because stop does not reach end.
  const auto [stop, error] = std::from_chars(word.data(), end, parsed);
  if (word.empty() || error != std::errc() || stop != end) return false;
  value = parsed;
  return true;
}

// Every occurrence of placeholder in any letter case replaced by value.
std::string Substituted(std::string_view line, std::string_view placeholder,
                        std::string_view value) {
  // The placeholder is matched against an upper-cased copy, so callers pass it in upper case.
  // ASCII upper-casing keeps every length, so positions found in upperLine cut the original line
  // and keep its case: "Click Btn#for" with "#FOR" and "3" gives "Click Btn3".
  const std::string upperLine = UpperAscii(line);
  std::string result;
  size_t from = 0;
  for (size_t at = upperLine.find(placeholder); at != std::string::npos;
       at = upperLine.find(placeholder, from)) {
    result.append(line.substr(from, at - from));
    result.append(value);
    // The search goes on after the replaced text in upperLine, which never holds the value, so a
    // value that contains the placeholder is not replaced again.
    from = at + placeholder.size();
  }
  result.append(line.substr(from));
  return result;
}

// The word of text at or after at; at moves past it and the blanks after it.
std::string TokenAt(const std::string &text, size_t &at) {
  while (at < text.size() && IsBlank(text[at])) ++at;
  // Unlike NextToken, the text is left whole and only the index moves through the shared Items
  // string.
  const size_t start = at;
  while (at < text.size() && !IsBlank(text[at])) ++at;
  std::string word = text.substr(start, at - start);
  while (at < text.size() && IsBlank(text[at])) ++at;
  // Skipping the blanks after the word lets ItemAt reach the end after the last word, so trailing
  // blanks never give an empty extra pass.
  return word;
}

// How many words text holds, counted up to limit + 1.
int64_t WordsUpTo(const std::string &text, int64_t limit) {
  int64_t words = 0;
  // A word is counted where a non-blank starts the text or follows a blank. The loop stops once
  // the count passes limit, so a huge list is not scanned to its end and the result is at most
  // limit + 1.
  for (size_t i = 0; i < text.size() && words <= limit; ++i)
    if (!IsBlank(text[i]) && (i == 0 || IsBlank(text[i - 1]))) ++words;
  return words;
}

}  // namespace

std::string TVxDemoLanguage::NextToken(std::string &text) {
  size_t start = 0;
  while (start < text.size() && IsBlank(text[start])) ++start;
  size_t end = start;
  while (end < text.size() && !IsBlank(text[end])) ++end;
  std::string word = text.substr(start, end - start);
  while (end < text.size() && IsBlank(text[end])) ++end;
  // Erasing through the blanks after the word leaves text starting at the next word, or empty,
  // which the while (!text.empty()) loop in Messages relies on.
  text.erase(0, end);
  return word;
}

void TVxDemoLanguage::FindBlockEnd(int32_t start, const std::vector<std::string> &lines,
                                   std::string_view word) {
  const std::string wanted = UpperAscii(word);
  const auto count = static_cast<int32_t>(lines.size());
  for (int32_t i = start < 0 ? 0 : start; i < count; ++i) {
    if (FirstWordUpper(lines[static_cast<size_t>(i)]) == wanted) {
      ResumeLine = i;
      return;
    }
  }
  // A missing terminator leaves ResumeLine at the line count, which is how DoFor and DoEach tell
  // the block has none.
  ResumeLine = count;
}

bool TVxDemoLanguage::Expand(const std::vector<std::string> &lines, int32_t index) {
  // ResumeLine is set first, so a line that is no directive, or a directive that queues nothing,
  // resumes at its own index. Only the block directives move it on to their terminator.
  ResumeLine = index;
  LastError.clear();
  if (index < 0 || static_cast<size_t>(index) >= lines.size()) return false;
  std::string text = lines[static_cast<size_t>(index)];
  // Directive names match in any letter case; the words left in text are the directive's
  // arguments.
  const std::string directive = UpperAscii(NextToken(text));
  if (directive == "#TO") {
    GoTo(text, "");
  } else if (directive == "#TOIMAGE") {
    GoTo(text, "Image, ");
  } else if (directive == "#START") {
    // #START first sets the mouse speed and places the pointer at the image's origin, then moves
    // to the named control as #TOIMAGE does.
    Append("MouseSpeed 5");
    Append("MouseTo Image, 0, 0");
    GoTo(text, "Image, ");
  } else if (directive == "#USE") {
    Use(text, false);
  } else if (directive == "#SET") {
    Use(text, true);
  } else if (directive == "#FINISH") {
    Finish();
  } else if (directive == "#FOR") {
    For(text);
  } else if (directive == "#EACH") {
    Each(text);
  } else if (directive == "#DOFOR") {
    DoFor(text, lines, index);
  } else if (directive == "#DOEACH") {
    DoEach(text, lines, index);
  } else {
    return false;
  }
  return true;
}

std::string TVxDemoLanguage::Pop() {
  if (Output.empty()) return {};
  std::string line = std::move(Output.front());
  Output.pop_front();
  // Queuing the next pass as soon as the last line is taken keeps IsEmpty false between passes, so
  // the playback does not expand the next script line in the middle of a loop.
  if (Output.empty()) QueuePass();
  return line;
}

void TVxDemoLanguage::Clear() {
  Output.clear();
  Pending.reset();
}

void TVxDemoLanguage::Start(TPasses passes) {
  Pending = std::move(passes);
  // The first pass is queued at once, so Expand returns with lines ready.
  QueuePass();
}

void TVxDemoLanguage::QueuePass() {
  if (!Pending) return;
  TPasses &passes = *Pending;
  std::string value;
  if (passes.Counted) {
    // The value is the counter before stepping. Next is int64_t and both ends and the step fit in
    // 32 bits, so stepping past Last cannot overflow.
    value = std::to_string(passes.Next);
    passes.Next += passes.Step;
  } else {
    value = TokenAt(passes.Items, passes.ItemAt);
  }
  for (size_t i = 0; i < passes.Lines.size(); ++i) {
    const std::string &line = passes.Lines[i];
    // Appended loops are built as {"Pause p", command + " "}, so the value lands after the
    // command: "#FOR 0.5 Cmd 1 3" queues "Pause 0.5" and "Cmd 1", then the same with 2 and with 3.
    if (passes.Use == TPasses::TValue::Substituted)
      Append(Substituted(line, passes.Placeholder, value));
    else
      Append(i + 1 == passes.Lines.size() ? line + value : line);
  }
  // From 1 to 5 with step 2 plays 1, 3 and 5. After the third pass Next is 7, which is past Last,
  // so Pending is dropped. An item loop ends when ItemAt reaches the end of Items.
  const bool more =
      passes.Counted ? (passes.Step > 0 ? passes.Next <= passes.Last : passes.Next >= passes.Last)
                     : passes.ItemAt < passes.Items.size();
  if (!more || passes.Once) Pending.reset();
}

void TVxDemoLanguage::Messages(std::string text) {
  while (!text.empty()) Message1(NextToken(text));
}

void TVxDemoLanguage::Message1(const std::string &word) {
  if (word.empty()) return;
  Append("Message " + word);
  Append("Pause 0.5");
}

// The first word is the target. Each remaining word is shown as a message after the move, each
// followed by half a second's pause.
void TVxDemoLanguage::GoTo(std::string text, std::string_view prefix) {
  const std::string control = NextToken(text);
  Append("Pause 0.5");
  Append("MouseCurvedMove " + std::string(prefix) + control);
  Append("Pause 0.5");
  Messages(std::move(text));
}

// "#SET Edit1 42 &12" moves to Edit1 as #TO would, shows &12, then plays "Edit1 42" as a command
// line and pauses. #USE plays only "Edit1". Any words after the message are shown as further
// messages.
void TVxDemoLanguage::Use(std::string text, bool withValue) {
  const std::string control = NextToken(text);
  const std::string value = withValue ? NextToken(text) : std::string();
  const std::string message = NextToken(text);
  // Only the control is passed, so GoTo queues the move and no messages of its own.
  GoTo(control, "");
  Message1(message);
  Append(withValue ? control + " " + value : control);
  Append("Pause 0.5");
  Messages(std::move(text));
}

void TVxDemoLanguage::Finish() {
  for (const char *line : {"MouseSpeed 5", "MouseCurvedMove OriginalImageButton", "MouseDown",
                           "Message &392", "MouseUp", "Message &393"})
    Append(line);
  // Three more presses and releases of the left button follow, half a second apart, where the
  // pointer already is.
  for (int pass = 0; pass < 3; ++pass)
    for (const char *line : {"MouseDown", "Pause 0.5", "MouseUp", "Pause 0.5"}) Append(line);
}

bool TVxDemoLanguage::Counter(std::string &text, TPasses &passes) {
  const std::string fromWord = NextToken(text);
  const std::string toWord = NextToken(text);
  const std::string stepWord = NextToken(text);
  // The step is 1 when its word is missing. The values are int64_t, so the difference of two
  // 32-bit ends cannot overflow.
  int64_t from = 0, to = 0, step = 1;
  if (!ParseInteger(fromWord, from) || !ParseInteger(toWord, to) ||
      (!stepWord.empty() && !ParseInteger(stepWord, step))) {
    LastError = "The loop's from, to and step must be whole numbers.";
    return false;
  }
  if (step == 0) {
    LastError = "The loop's step must not be 0.";
    return false;
  }
  const bool down = from > to;
  // The step's sign is made to point from from towards to, whatever was written: from 5 to 1 with
  // step 2 becomes step -2. Equal ends count as upward.
  if (down == (step > 0)) step = -step;
  // Integer division counts the whole steps that fit. From 5 to 1 with step -2 gives 4 / 2 + 1 = 3
  // passes (5, 3, 1), and from 1 to 4 with step 2 gives 2 passes (1, 3).
  const int64_t passCount = (down ? from - to : to - from) / (down ? -step : step) + 1;
  if (passCount > MaxPasses) {
    LastError = "The loop has more than " + std::to_string(MaxPasses) + " passes.";
    return false;
  }
  passes.Counted = true;
  passes.Next = from;
  passes.Last = to;
  passes.Step = step;
  return true;
}

void TVxDemoLanguage::For(std::string text) {
  const std::string pause = NextToken(text);
  const std::string command = NextToken(text);
  TPasses passes;
  if (!Counter(text, passes)) return;
  passes.Lines = {"Pause " + pause, command + " "};
  Start(std::move(passes));
}

void TVxDemoLanguage::Each(std::string text) {
  const std::string pause = NextToken(text);
  std::string command = NextToken(text);
  const std::string upper = UpperAscii(command);
  // Move commands get " Image," so that each item follows as a target after "Image,".
  if (upper == "MOUSEMOVE" || upper == "MOUSECURVEDMOVE") command += " Image,";
  // An #EACH without items queues nothing and is no error.
  if (text.empty()) return;
  TPasses passes;
  if (!ItemList(std::move(text), passes)) return;
  passes.Lines = {"Pause " + pause, command + " "};
  Start(std::move(passes));
}

bool TVxDemoLanguage::ItemList(std::string text, TPasses &passes) {
  // The words are only counted here; TokenAt takes them one per pass later.
  if (WordsUpTo(text, MaxPasses) > MaxPasses) {
    LastError = "The loop has more than " + std::to_string(MaxPasses) + " passes.";
    return false;
  }
  passes.Items = std::move(text);
  passes.ItemAt = 0;
  return true;
}

std::vector<std::string> TVxDemoLanguage::Body(const std::vector<std::string> &lines,
                                               int32_t index) {
  // The search starts on the line after the directive, so the directive cannot end its own block.
  FindBlockEnd(index + 1, lines, "#OD");
  const auto first = static_cast<size_t>(index) + 1;
  const auto end = static_cast<size_t>(ResumeLine);
  // An empty result comes from "#OD" on the very next line, or from a directive on the last script
  // line.
  return first < end ? std::vector<std::string>(lines.begin() + static_cast<ptrdiff_t>(first),
                                                lines.begin() + static_cast<ptrdiff_t>(end))
                     : std::vector<std::string>();
}

void TVxDemoLanguage::DoFor(std::string text, const std::vector<std::string> &lines,
                            int32_t index) {
  TPasses passes;
  if (!Counter(text, passes)) {
    // The block is skipped as a whole rather than played as plain lines.
    FindBlockEnd(index + 1, lines, "#OD");
    return;
  }
  passes.Lines = Body(lines, index);
  // An empty body queues nothing, and ResumeLine already points at the terminator, so playback
  // goes on after the block.
  if (passes.Lines.empty()) return;
  passes.Use = TPasses::TValue::Substituted;
  passes.Placeholder = "#FOR";
  // Without a terminator the rest of the script is the body, played once.
  passes.Once = static_cast<size_t>(ResumeLine) >= lines.size();
  Start(std::move(passes));
}

void TVxDemoLanguage::DoEach(std::string text, const std::vector<std::string> &lines,
                             int32_t index) {
  TPasses passes;
  // An #DOEACH without items skips ItemList and is dropped below like an empty body, with
  // ResumeLine already past the block.
  if (!text.empty() && !ItemList(std::move(text), passes)) {
    // The block is skipped as a whole rather than played as plain lines.
    FindBlockEnd(index + 1, lines, "#OD");
    return;
  }
  passes.Lines = Body(lines, index);
  if (passes.Lines.empty() || passes.Items.empty()) return;
  passes.Use = TPasses::TValue::Substituted;
  passes.Placeholder = "#EACH";
  passes.Once = static_cast<size_t>(ResumeLine) >= lines.size();
  Start(std::move(passes));
}
