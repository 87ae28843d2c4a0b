/*
 * Checks the demonstration words that an application's clients declare against its demonstration
 * module. UnregisteredDemoWords looks each runnable word up, uppercased, among the registered
 * command names. RecordedWordsThatReadBackWrong records one command per runnable word with its
 * kind's typical arguments. It then reads each word's line back through both the playback's parser
 * and ParseLine, comparing name and values with what was written. TypicalDemoArguments supplies
 * both sides of that comparison.
 */
#include "DemoWordChecks.h"

#include "demo/VxDemoActions.h"
#include "demo/VxDemoClient.h"
#include "editor/VxDemonstration.h"
#include "framework/VxApplication.h"

namespace uitest {

// For Bool the written true is expected back as -1; every other kind expects its written values
// unchanged.
TTypicalDemoArguments TypicalDemoArguments(TVxDemoArgs args) {
  using namespace std::string_literals;
  switch (args) {
    case TVxDemoArgs::None:
      return {};
    case TVxDemoArgs::Bool:
      return {{true}, {-1}};
    case TVxDemoArgs::Integer:
      return {{42}, {42}};
    case TVxDemoArgs::Colour:
      return {{0x00FF8040}, {0x00FF8040}};
    case TVxDemoArgs::Point:
      return {{640, 480}, {640, 480}};
    case TVxDemoArgs::File:
      // The file name holds spaces and double quotes, which the recorded line must carry so that
      // the reader gives the same string back.
      return {{"my \"best\" face.png"s, 640, 480}, {"my \"best\" face.png"s, 640, 480}};
  }
  return {};
}

std::vector<TVxVariant> DemoLineValues(const TVxDemoLine &line) {
  std::vector<TVxVariant> values;
  // A line without arguments gives an empty vector, which equals the empty Read of None.
  if (line.Arguments)
    for (int32_t i = 0; i < line.Arguments->Count(); ++i)
      values.push_back(line.Arguments->GetVariant(i));
  return values;
}

std::vector<std::string> UnregisteredDemoWords(TVxApplication &app, TVxDemonstrationModule &demo) {
  const QStringList names = demo.CommandNames();
  std::vector<std::string> missing;
  for (IVxDemoClient *client : app.FindAll<IVxDemoClient>())
    client->ListDemoWords([&](const TVxDemoWordInfo &word) {
      // Words without Run are skipped; a runnable word counts as registered only when its
      // uppercased form is in names.
      if (word.Run && !names.contains(word.Word.toUpper()))
        missing.push_back(word.Word.toStdString());
    });
  return missing;
}

std::vector<std::string> RecordedWordsThatReadBackWrong(TVxApplication &app,
                                                        TVxDemonstrationModule &demo, int &words) {
  std::vector<std::string> wrong;
  words = 0;
  std::vector<TVxDemoWordInfo> recorded;
  // When recording cannot start, the result is that single message and words stays 0.
  if (!demo.StartRecording(-1)) return {"the recording did not start"};
  for (IVxDemoClient *client : app.FindAll<IVxDemoClient>())
    client->ListDemoWords([&](const TVxDemoWordInfo &word) {
      if (!word.Run) return;
      recorded.push_back(word);
      RecordDemoCommand(&demo, word.Word, word.Word, TVxDemoMessage::Always, word.Word,
                        TypicalDemoArguments(word.Args).Written);
    });
  demo.StopRecording();
  words = static_cast<int>(recorded.size());
  const QStringList names = demo.CommandNames();
  const std::vector<std::string> &lines = demo.Playback().GetScript().ScriptLines();
  // Each command is the move to its control, the message and the word.
  if (lines.size() != recorded.size() * 3)
    return {std::to_string(lines.size()) + " lines for " + std::to_string(recorded.size()) +
            " words"};
  // With 4 words the script has 12 lines, and each word's own line is the third of its group: 2,
  // 5, 8 and 11.
  for (size_t i = 0; i < recorded.size(); ++i) {
    const std::string &line = lines[i * 3 + 2];
    std::unique_ptr<TVxDemoScriptAction> action = demo.Playback().ParseLine(line);
    auto *user = dynamic_cast<TVxDemoScriptUserAction *>(action.get());
    const std::optional<TVxDemoLine> parsed = ParseLine(line);
    // Both readers must accept the line: the playback must give a user action named as the
    // uppercased word and registered, and ParseLine's values must equal the kind's Read list.
    const bool same = user != nullptr && parsed &&
                      user->Name() == recorded[i].Word.toUpper().toStdString() &&
                      names.contains(QString::fromStdString(user->Name())) &&
                      DemoLineValues(*parsed) == TypicalDemoArguments(recorded[i].Args).Read;
    if (!same) wrong.push_back(recorded[i].Word.toStdString() + ": " + line);
  }
  return wrong;
}

}  // namespace uitest
