#pragma once
// The program's help: HTML pages shipped in a folder per language
// (Help/<language id>/), shown in a window of ours with contents, an index
// and a full-text search. A page names its topic number in
// <meta name="topic" content="N">, its index words in
// <meta name="keywords" content="a, b">; the contents are the links of the
// contents page (topic 0), in their order.

#include <QListWidget>
#include <QString>
#include <QStringList>
#include <QTabWidget>
#include <QTextBrowser>
#include <vector>

#include "framework/VxForms.h"

class QLineEdit;

// The pages of one language.
class TVxHelpBook {
 public:
  struct TPage {
    QString FileName;  // within the language folder
    QString Title;
    int Topic = -1;
    QStringList Keywords;
    QString PlainText;  // lower case, for the search
  };

  TVxHelpBook() = default;
  // The pages in `helpFolder`/<language>, else in its English folder (1033).
  TVxHelpBook(const QString &helpFolder, uint16_t language);

  bool IsEmpty() const { return Pages.empty(); }
  const QString &Folder() const { return LanguageFolder; }
  const std::vector<TPage> &AllPages() const { return Pages; }
  const TPage *PageOfTopic(int topic) const;
  const TPage *PageNamed(const QString &fileName) const;
  // The contents page's links, in order.
  const QStringList &Contents() const { return ContentsOrder; }
  // Index entries (word, file name), sorted by word without regard to case.
  std::vector<std::pair<QString, QString>> IndexEntries() const;
  // The pages holding every word of `query`, in contents order.
  std::vector<const TPage *> Search(const QString &query) const;

 private:
  QString LanguageFolder;
  std::vector<TPage> Pages;
  QStringList ContentsOrder;
};

class TVxHelpWindow : public TVxForm {
  Q_OBJECT
 public:
  explicit TVxHelpWindow(QString helpFolder, QWidget *parent = nullptr);

  // Shows the page of the topic (0: the contents) in the current language;
  // false when the help has no such page.
  bool ShowTopic(int topic);
  // The file name of the page shown, within its language folder.
  QString CurrentPage() const;

  void Localize() override;

  const TVxHelpBook &Book() const { return Pages; }
  QTabWidget *NavigationTabs = nullptr;
  QListWidget *ContentsList = nullptr;
  QLineEdit *IndexEdit = nullptr;
  QListWidget *IndexList = nullptr;
  QLineEdit *SearchEdit = nullptr;
  QListWidget *SearchList = nullptr;
  QTextBrowser *Browser = nullptr;

 private:
  void LoadBook();
  void ShowPage(const QString &fileName);
  void FillIndex();
  void FillSearch();
  void PageChanged(const QUrl &source);

  QString HelpFolder;
  uint16_t BookLanguage = 0;
  TVxHelpBook Pages;
};
