#pragma once
// Checks over every word that the demonstration clients of an application
// declare: for the editor alone and for the product as it is assembled.

#include <string>
#include <vector>

#include "base/VxProperties.h"
#include "demo/VxDemoLine.h"
#include "demo/VxDemoWords.h"

class TVxApplication;
class TVxDemonstrationModule;

namespace uitest {

// A typical argument list for a word of a kind, as a recorder writes it and
// as the reader gives it back.
struct TTypicalDemoArguments {
  std::vector<TVxDemoArgument> Written;
  std::vector<TVxVariant> Read;
};
TTypicalDemoArguments TypicalDemoArguments(TVxDemoArgs args);

// The arguments of a line read back, in order.
std::vector<TVxVariant> DemoLineValues(const TVxDemoLine &line);

// The runnable words of app's clients that demo's registry lacks.
std::vector<std::string> UnregisteredDemoWords(TVxApplication &app, TVxDemonstrationModule &demo);

// Records one command of every runnable word, with its kind's typical
// arguments, through the helper every recorder
// uses, and reads the lines back as the playback does. What came back
// wrong: a word whose line does not read back as a registered command with
// the same arguments, or a recording of the wrong length. words tells how
// many words were recorded.
std::vector<std::string> RecordedWordsThatReadBackWrong(TVxApplication &app,
                                                        TVxDemonstrationModule &demo, int &words);

}  // namespace uitest
