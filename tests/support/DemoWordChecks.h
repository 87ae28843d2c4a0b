#pragma once
// Checks over every word that the demonstration clients of an application
// declare: for the editor alone and for the product as it is assembled.

#include <string>
#include <vector>

class TVxApplication;
class TVxDemonstrationModule;

namespace uitest {

// The runnable words of app's clients that demo's registry lacks.
std::vector<std::string> UnregisteredDemoWords(TVxApplication &app, TVxDemonstrationModule &demo);

// Records one command of every runnable word, with a typical argument of
// its kind (a file name with a blank), through the helper every recorder
// uses, and reads the lines back as the playback does. What came back
// wrong: a word whose line does not read back as a registered command with
// the same arguments, or a recording of the wrong length. words tells how
// many words were recorded.
std::vector<std::string> RecordedWordsThatReadBackWrong(TVxApplication &app,
                                                        TVxDemonstrationModule &demo, int &words);

}  // namespace uitest
