// The editor program.

#include <QApplication>
#include <QByteArray>
#include <QIcon>
#include <QMessageBox>
#include <QStringList>
#include <cstdio>
#include <string>
#include <vector>

#include "app/CommonData.h"
#include "app/Model.h"
#include "editor/VxDemonstration.h"
#include "framework/VxApplication.h"
#include "framework/VxFileNames.h"
#include "framework/VxText.h"
#include "settings/VxLocalizer.h"

namespace {

// Without a usable language file every caption, button and message would be
// blank. Said in words that need no language file: which folders were
// searched and which files were rejected, and why.
bool LanguagesUsable(bool unattended) {
  const TVxLocalizer &localizer = Localizer();
  if (localizer.HasLanguage()) {
    for (const TVxRejectedLanguageFile &file : localizer.RejectedFiles())
      std::fprintf(stderr, "velora: the language file %s is not used: %s.\n",
                   file.Path.lexically_normal().c_str(), file.Reason.c_str());
    if (localizer.DefaultTextsCapped())
      for (const TVxLanguage &language : localizer.GetLanguages())
        if (language.Id == localizer.DefaultLanguage()) {
          std::fprintf(stderr, "velora: %s\n",
                       FormattedText(5936, QString::fromStdString(language.Path.string()))
                           .toLocal8Bit()
                           .constData());
          break;
        }
    return true;
  }
  const std::string text =
      "Velora cannot start: it has no usable language file, so every menu, button and "
      "message would be blank.\n" +
      localizer.Diagnosis() +
      "\nInstall Velora again, or put its language files (English.ini, Deutsch.ini) into "
      "one of these folders.";
  std::fprintf(stderr, "velora: %s\n", text.c_str());
  if (!unattended)
    QMessageBox::critical(nullptr, QStringLiteral("Velora"), QString::fromStdString(text));
  return false;
}

}  // namespace

int main(int argc, char **argv) {
  // Our demonstration options leave the command line before the toolkit and
  // the editor read it, so the first argument left is still the photo.
  // File names are bytes: they pass through as they were given.
  QStringList arguments;
  for (int i = 0; i < argc; ++i) arguments << FileNameFromBytes(argv[i]);
  TVxDemoCommandLine demonstration;
  QString error;
  if (!demonstration.Parse(arguments, error)) {
    std::fprintf(stderr, "velora: %s\n", error.toLocal8Bit().constData());
    return 2;
  }
  std::vector<QByteArray> kept;
  for (const QString &argument : arguments) kept.push_back(FileNameBytes(argument));
  std::vector<char *> rest;
  for (QByteArray &argument : kept) rest.push_back(argument.data());
  rest.push_back(nullptr);
  int restCount = static_cast<int>(kept.size());

  QApplication toolkit(restCount, rest.data());
  // Desktops match the windows to the menu entry by this name.
  QGuiApplication::setDesktopFileName(QStringLiteral("com.lumetra.Velora"));
  QApplication::setWindowIcon(QIcon(QStringLiteral(":/app/velora.svg")));
  // What the toolkit left of the command line, without the toolkit's lossy
  // decoding of names.
  QStringList left;
  for (int i = 0; i < restCount; ++i) left << FileNameFromBytes(rest[static_cast<size_t>(i)]);
  SetProgramArguments(left);
  if (!LanguagesUsable(demonstration.ExitAfterPlay)) return 1;
  TVxApplication application;
  application.SetTitle(QStringLiteral("Velora"));
  application.CreateForm(CommonDataModule);
  application.CreateForm(Module);
  if (TVxDemonstrationModule *demonstrations = DemonstrationModule())
    demonstrations->SetCommandLine(demonstration);
  application.Run();
  return application.ExitCode();
}
