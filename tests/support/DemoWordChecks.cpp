#include "DemoWordChecks.h"

#include "demo/VxDemoActions.h"
#include "demo/VxDemoClient.h"
#include "demo/VxDemoLine.h"
#include "demo/VxDemoWords.h"
#include "editor/VxDemonstration.h"
#include "framework/VxApplication.h"

namespace uitest {

namespace {

// A typical argument list for a word of kind args, and the same as the
// playback's text of each argument.
struct TTypicalArguments {
  std::vector<TVxDemoArgument> Values;
  std::vector<QString> Texts;
};

TTypicalArguments TypicalArguments(TVxDemoArgs args) {
  switch (args) {
    case TVxDemoArgs::Point:
      return {{int32_t{320}, int32_t{240}}, {"320", "240"}};
    case TVxDemoArgs::File:
      return {{std::string("a b.jpg")}, {"a b.jpg"}};
    case TVxDemoArgs::Integer:
    case TVxDemoArgs::Colour:
      return {{int32_t{42}}, {"42"}};
    case TVxDemoArgs::Bool:
      return {{true}, {"-1"}};
    default:
      return {};
  }
}

}  // namespace

std::vector<std::string> UnregisteredDemoWords(TVxApplication &app, TVxDemonstrationModule &demo) {
  const QStringList names = demo.CommandNames();
  std::vector<std::string> missing;
  for (IVxDemoClient *client : app.FindAll<IVxDemoClient>())
    client->ListDemoWords([&](const TVxDemoWordInfo &word) {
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
  if (!demo.StartRecording(-1)) return {"the recording did not start"};
  for (IVxDemoClient *client : app.FindAll<IVxDemoClient>())
    client->ListDemoWords([&](const TVxDemoWordInfo &word) {
      if (!word.Run) return;
      recorded.push_back(word);
      const std::vector<TVxDemoArgument> arguments = TypicalArguments(word.Args).Values;
      RecordDemoCommand(&demo, word.Word, word.Word, TVxDemoMessage::Always, word.Word, arguments);
    });
  demo.StopRecording();
  words = static_cast<int>(recorded.size());
  const QStringList names = demo.CommandNames();
  const std::vector<std::string> &lines = demo.Playback().GetScript().ScriptLines();
  // Each command is the move to its control, the message and the word.
  if (lines.size() != recorded.size() * 3)
    return {std::to_string(lines.size()) + " lines for " + std::to_string(recorded.size()) +
            " words"};
  for (size_t i = 0; i < recorded.size(); ++i) {
    const std::string &line = lines[i * 3 + 2];
    std::unique_ptr<TVxDemoScriptAction> action = demo.Playback().ParseLine(line);
    auto *user = dynamic_cast<TVxDemoScriptUserAction *>(action.get());
    const std::optional<TVxDemoLine> parsed = ParseLine(line);
    const std::vector<QString> texts = TypicalArguments(recorded[i].Args).Texts;
    bool same = user != nullptr && parsed &&
                user->Name() == recorded[i].Word.toUpper().toStdString() &&
                names.contains(QString::fromStdString(user->Name()));
    const int32_t count = parsed && parsed->Arguments ? parsed->Arguments->Count() : 0;
    same = same && count == static_cast<int32_t>(texts.size());
    for (int32_t a = 0; same && a < count; ++a)
      same = DemoParamText(*parsed->Arguments, a) == texts[static_cast<size_t>(a)];
    if (!same) wrong.push_back(recorded[i].Word.toStdString() + ": " + line);
  }
  return wrong;
}

}  // namespace uitest
