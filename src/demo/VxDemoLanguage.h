#pragma once
// Directive lines of a demonstration script: a line whose first word starts
// with "#" and names a directive stands for several ordinary script lines.
// They are produced one directive at a time, when the playback reaches the
// line and has nothing queued, and are played before the next script line.
// A loop is produced one pass at a time, the next when the last line of the
// previous one has been taken, so the lines it holds stay within a small
// multiple of the script's own size however many passes it has.
// The language knows the line grammar only as text; it builds no actions.

#include <cstdint>
#include <deque>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

class TVxDemoLanguage {
 public:
  // Queues the lines that lines[index] stands for and says whether it was a
  // directive. Called when the queue is empty: the passes a loop has not
  // queued yet give way to the next loop. ResumeLine becomes index, or for a
  // block the index of its "#OD" line (the script's line count when the
  // block has none). A loop whose from, to or step is not a decimal
  // integer, or whose step is 0, is rejected, as is a loop of more than
  // MaxPasses passes: nothing is queued, the result is true (the line was a
  // directive) and Error() tells why. A block without "#OD" runs to the
  // end of the script and plays its body once, for the first value, which
  // is no error.
  bool Expand(const std::vector<std::string> &lines, int32_t index);
  // The first queued line, removed; empty when nothing is queued. Taking the
  // last line of a loop's pass queues the next pass.
  std::string Pop();
  void Clear();
  bool IsEmpty() const { return Output.empty() && !Pending; }
  // Index of the script line at which playback continues once the queue has
  // drained.
  int32_t GetResumeLine() const { return ResumeLine; }
  // What was wrong with the last expanded directive; empty when nothing.
  const std::string &Error() const { return LastError; }
  // The lines queued now: of a loop, the pass being played.
  const std::deque<std::string> &Queued() const { return Output; }

  // More passes than any tutorial needs; a larger loop (a counter's range or
  // an item list) is a typing error that would keep the demonstration running
  // for hours.
  static constexpr int64_t MaxPasses = 10000;

  // Cuts the first word off text. Blanks are TAB and space only; leading
  // blanks are removed before and after the word.
  static std::string NextToken(std::string &text);
  // ResumeLine := the first line at or after start whose first word equals
  // word without regard to (ASCII) case; the line count when there is none.
  void FindBlockEnd(int32_t start, const std::vector<std::string> &lines, std::string_view word);

 private:
  // The passes of a loop not queued yet, and what each pass produces.
  struct TPasses {
    enum class TValue : uint8_t { Appended, Substituted };
    std::vector<std::string> Lines;
    // Appended: the value ends the last line. Substituted: it replaces
    // every occurrence of Placeholder, in any letter case.
    TValue Use = TValue::Appended;
    std::string Placeholder;
    bool Counted = false;
    int64_t Next = 0, Last = 0, Step = 1;
    // The item words; those from ItemAt on are not used yet. The list is
    // read forward, never shortened, so a pass costs its own item only.
    std::string Items;
    size_t ItemAt = 0;
    // A block without its terminator plays one pass.
    bool Once = false;
  };

  void Append(std::string line) { Output.push_back(std::move(line)); }
  void Messages(std::string text);
  void Message1(const std::string &word);
  void GoTo(std::string text, std::string_view prefix);
  void Use(std::string text, bool withValue);
  void Finish();
  void For(std::string text);
  void Each(std::string text);
  void DoFor(std::string text, const std::vector<std::string> &lines, int32_t index);
  void DoEach(std::string text, const std::vector<std::string> &lines, int32_t index);
  // The block's body; ResumeLine becomes its terminator's index.
  std::vector<std::string> Body(const std::vector<std::string> &lines, int32_t index);
  // from, to and an optional step into passes; false (with LastError set)
  // when a word is not a decimal integer, the step is 0 or there are more
  // than MaxPasses passes.
  bool Counter(std::string &text, TPasses &passes);
  // Items into passes; false (with LastError set) for more than MaxPasses.
  bool ItemList(std::string text, TPasses &passes);
  // Queues the first pass now, the others as the queue drains.
  void Start(TPasses passes);
  void QueuePass();

  std::deque<std::string> Output;
  std::optional<TPasses> Pending;
  int32_t ResumeLine = 0;
  std::string LastError;
};
