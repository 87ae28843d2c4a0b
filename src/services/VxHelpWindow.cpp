/*
 * Reads one language's help pages into a TVxHelpBook and shows them in a window that has a browser
 * and three tabs: contents, index and search. Building the book scans the language folder (English
 * as the fallback) and parses each HTML page once for its title, topic meta, keyword meta and
 * lower-case plain text; the contents order comes from the links of the topic 0 page. The window
 * loads the book in ShowTopic and reloads it whenever Localize or ShowTopic finds that the current
 * language differs from the book's. Every list item carries its page's file name in Qt::UserRole,
 * and all navigation goes through ShowPage, after which the browser's sourceChanged signal selects
 * the matching contents row.
 */
#include "services/VxHelpWindow.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QRegularExpression>
#include <QSplitter>
#include <QTextDocument>
#include <QUrl>
#include <QVBoxLayout>
#include <algorithm>

#include "framework/VxText.h"

namespace {

// The id of the fallback language folder.
constexpr uint16_t English = 1033;

// Matches the first meta tag of that name whose attributes appear as name and then content, both
// double-quoted; with no match the result is empty, which leaves the topic non-numeric.
QString MetaContent(const QString &html, const QString &name) {
  const QRegularExpression meta(
      QString::fromLatin1(R"re(<meta\s+name="%1"\s+content="([^"]*)")re").arg(name),
      QRegularExpression::CaseInsensitiveOption);
  return meta.match(html).captured(1);
}

// An unreadable file still yields a page with only its file name and topic -1. Otherwise the title
// falls back to the file name, and the topic is -1 unless the meta content parses as an integer:
// "20" gives 20, "x" gives -1.
TVxHelpBook::TPage ReadPage(const QString &folder, const QString &fileName) {
  TVxHelpBook::TPage page;
  page.FileName = fileName;
  QFile file(folder + QLatin1Char('/') + fileName);
  if (!file.open(QIODevice::ReadOnly)) return page;
  const QString html = QString::fromUtf8(file.readAll());
  QTextDocument document;
  document.setHtml(html);
  page.Title = document.metaInformation(QTextDocument::DocumentTitle);
  if (page.Title.isEmpty()) page.Title = fileName;
  bool isNumber = false;
  const int topic = MetaContent(html, QStringLiteral("topic")).toInt(&isNumber);
  page.Topic = isNumber ? topic : -1;
  // Splits on commas and trims each word: "a, , b" gives "a" and "b".
  for (const QString &word :
       MetaContent(html, QStringLiteral("keywords")).split(QLatin1Char(','), Qt::SkipEmptyParts))
    if (!word.trimmed().isEmpty()) page.Keywords << word.trimmed();
  page.PlainText = document.toPlainText().toLower();
  return page;
}

// Collects each distinct double-quoted href ending in .html, in the order first seen; targets
// containing a colon or # are not matched.
QStringList LinksOf(const QString &folder, const QString &fileName) {
  QFile file(folder + QLatin1Char('/') + fileName);
  QStringList links;
  if (!file.open(QIODevice::ReadOnly)) return links;
  static const QRegularExpression href(QString::fromLatin1(R"re(href="([^":#]+\.html)")re"));
  for (auto it = href.globalMatch(QString::fromUtf8(file.readAll())); it.hasNext();) {
    const QString link = it.next().captured(1);
    if (!links.contains(link)) links << link;
  }
  return links;
}

}  // namespace

// Uses the first of the requested language and English whose folder holds an .html file, with
// pages in file name order; if neither folder does, the book stays empty and has no folder.
TVxHelpBook::TVxHelpBook(const QString &helpFolder, uint16_t language) {
  for (const uint16_t id : {language, English}) {
    const QDir folder(helpFolder + QLatin1Char('/') + QString::number(id));
    const QStringList files = folder.entryList({QStringLiteral("*.html")}, QDir::Files, QDir::Name);
    if (files.isEmpty()) continue;
    LanguageFolder = folder.absolutePath();
    for (const QString &file : files) Pages.push_back(ReadPage(LanguageFolder, file));
    break;
  }
  // The contents start with the topic 0 page itself, then each linked page that exists in the
  // book, once each; links to missing files are dropped.
  if (const TPage *contents = PageOfTopic(0)) {
    ContentsOrder << contents->FileName;
    for (const QString &link : LinksOf(LanguageFolder, contents->FileName))
      if (PageNamed(link) && !ContentsOrder.contains(link)) ContentsOrder << link;
  }
}

// When two pages claim the same topic, the first by file name wins.
const TVxHelpBook::TPage *TVxHelpBook::PageOfTopic(int topic) const {
  for (const TPage &page : Pages)
    if (page.Topic == topic) return &page;
  return nullptr;
}

const TVxHelpBook::TPage *TVxHelpBook::PageNamed(const QString &fileName) const {
  for (const TPage &page : Pages)
    if (page.FileName == fileName) return &page;
  return nullptr;
}

// Each page gives one entry for its title and one per keyword. Because the sort is stable and a
// page's entries are added together, its same-word entries end up adjacent, as std::unique needs;
// e.g. title "Printing" and keyword "printing" on one page leave only the title entry.
std::vector<std::pair<QString, QString>> TVxHelpBook::IndexEntries() const {
  std::vector<std::pair<QString, QString>> entries;
  for (const TPage &page : Pages) {
    entries.emplace_back(page.Title, page.FileName);
    for (const QString &word : page.Keywords) entries.emplace_back(word, page.FileName);
  }
  std::stable_sort(entries.begin(), entries.end(), [](const auto &a, const auto &b) {
    return QString::localeAwareCompare(a.first.toLower(), b.first.toLower()) < 0;
  });
  // A page's title is often one of its words too: one entry is enough.
  entries.erase(std::unique(entries.begin(), entries.end(),
                            [](const auto &a, const auto &b) {
                              return a.second == b.second &&
                                     a.first.compare(b.first, Qt::CaseInsensitive) == 0;
                            }),
                entries.end());
  return entries;
}

// The query is split on spaces only. Each word must occur as a lower-case substring of the text,
// the title or the joined keywords, and an empty or all-space query finds nothing.
std::vector<const TVxHelpBook::TPage *> TVxHelpBook::Search(const QString &query) const {
  const QStringList words = query.toLower().split(QLatin1Char(' '), Qt::SkipEmptyParts);
  std::vector<const TPage *> found;
  if (words.isEmpty()) return found;
  auto matches = [&](const TPage &page) {
    return std::all_of(words.begin(), words.end(), [&](const QString &word) {
      return page.PlainText.contains(word) || page.Title.toLower().contains(word) ||
             page.Keywords.join(QLatin1Char(' ')).toLower().contains(word);
    });
  };
  // Contents first, then the remaining pages in file name order: with contents [index.html,
  // b.html] and pages a, b and index, the order is index, b, a.
  QStringList order = ContentsOrder;
  for (const TPage &page : Pages)
    if (!order.contains(page.FileName)) order << page.FileName;
  for (const QString &name : order)
    if (const TPage *page = PageNamed(name); page && matches(*page)) found.push_back(page);
  return found;
}

// Only builds the widgets: no book is loaded until ShowTopic, and the title and tab texts stay
// empty until Localize.
TVxHelpWindow::TVxHelpWindow(QString helpFolder, QWidget *parent)
    : TVxForm(parent), HelpFolder(std::move(helpFolder)) {
  setObjectName(QStringLiteral("HelpWindow"));
  resize(900, 640);
  auto *splitter = new QSplitter(this);
  NavigationTabs = new QTabWidget(splitter);
  ContentsList = new QListWidget;
  ContentsList->setObjectName(QStringLiteral("ContentsList"));
  NavigationTabs->addTab(ContentsList, QString());

  auto *index = new QWidget;
  auto *indexLayout = new QVBoxLayout(index);
  IndexEdit = new QLineEdit;
  IndexEdit->setObjectName(QStringLiteral("IndexEdit"));
  IndexList = new QListWidget;
  IndexList->setObjectName(QStringLiteral("IndexList"));
  indexLayout->addWidget(IndexEdit);
  indexLayout->addWidget(IndexList);
  NavigationTabs->addTab(index, QString());

  auto *search = new QWidget;
  auto *searchLayout = new QVBoxLayout(search);
  SearchEdit = new QLineEdit;
  SearchEdit->setObjectName(QStringLiteral("SearchEdit"));
  SearchList = new QListWidget;
  SearchList->setObjectName(QStringLiteral("SearchList"));
  searchLayout->addWidget(SearchEdit);
  searchLayout->addWidget(SearchList);
  NavigationTabs->addTab(search, QString());

  Browser = new QTextBrowser(splitter);
  Browser->setObjectName(QStringLiteral("HelpBrowser"));
  // Links whose scheme is neither file nor qrc open outside the window; relative page links stay
  // in the browser.
  Browser->setOpenExternalLinks(true);
  // The browser, at splitter index 1, gets three times the stretch of the tabs.
  splitter->setStretchFactor(1, 3);
  splitter->setSizes({240, 660});
  setCentralWidget(splitter);

  // All three lists store the file name in Qt::UserRole, so one opener serves them all; a null
  // item, as from returnPressed with no current entry, is ignored.
  auto openItem = [this](QListWidgetItem *item) {
    if (item) ShowPage(item->data(Qt::UserRole).toString());
  };
  connect(ContentsList, &QListWidget::itemClicked, this, openItem);
  connect(IndexList, &QListWidget::itemClicked, this, openItem);
  connect(IndexList, &QListWidget::itemActivated, this, openItem);
  connect(SearchList, &QListWidget::itemClicked, this, openItem);
  connect(SearchList, &QListWidget::itemActivated, this, openItem);
  // Empty text selects the first entry, since every string starts with it; text that matches
  // nothing leaves the previous selection.
  connect(IndexEdit, &QLineEdit::textChanged, this, [this] {
    // The first entry that begins with what was typed, as in a book's index.
    const QString typed = IndexEdit->text().trimmed().toLower();
    for (int row = 0; row < IndexList->count(); ++row)
      if (IndexList->item(row)->text().toLower().startsWith(typed)) {
        IndexList->setCurrentRow(row);
        IndexList->scrollToItem(IndexList->item(row), QAbstractItemView::PositionAtTop);
        break;
      }
  });
  connect(IndexEdit, &QLineEdit::returnPressed, this,
          [this, openItem] { openItem(IndexList->currentItem()); });
  // The search reruns over the whole book on every keystroke.
  connect(SearchEdit, &QLineEdit::textChanged, this, &TVxHelpWindow::FillSearch);
  // The index and the search are typed into at once.
  connect(NavigationTabs, &QTabWidget::currentChanged, this, [this](int tab) {
    if (tab == 1) IndexEdit->setFocus();
    if (tab == 2) SearchEdit->setFocus();
  });
  connect(Browser, &QTextBrowser::sourceChanged, this, &TVxHelpWindow::PageChanged);
}

void TVxHelpWindow::Localize() {
  setWindowTitle(Text(5910));
  NavigationTabs->setTabText(0, Text(128));
  NavigationTabs->setTabText(1, Text(5911));
  NavigationTabs->setTabText(2, Text(5912));
  // After a reload, the page is looked up by the same file name; if the new language lacks it,
  // ShowPage does nothing.
  if (BookLanguage != Localizer().CurrentLanguage()) {
    // Another language: the same page in it.
    const QString page = CurrentPage();
    LoadBook();
    if (!page.isEmpty()) ShowPage(page);
  }
}

// Rebuilds everything derived from the book: the browser's search path for relative links, the
// contents list, the index, and the search results for whatever is in the search box.
void TVxHelpWindow::LoadBook() {
  BookLanguage = Localizer().CurrentLanguage();
  Pages = TVxHelpBook(HelpFolder, BookLanguage);
  Browser->setSearchPaths({Pages.Folder()});
  ContentsList->clear();
  for (const QString &name : Pages.Contents()) {
    // Each contents name was checked against the book when it was built, so PageNamed never
    // returns null here.
    auto *item = new QListWidgetItem(Pages.PageNamed(name)->Title, ContentsList);
    item->setData(Qt::UserRole, name);
  }
  FillIndex();
  FillSearch();
}

bool TVxHelpWindow::ShowTopic(int topic) {
  // An empty book is reloaded on every call, so pages that appear after a failed attempt are
  // found.
  if (BookLanguage != Localizer().CurrentLanguage() || Pages.IsEmpty()) LoadBook();
  const TVxHelpBook::TPage *page = Pages.PageOfTopic(topic);
  if (!page) return false;
  ShowPage(page->FileName);
  return true;
}

// Only the file name, without its folder, so the same page can be looked up in another language's
// book.
QString TVxHelpWindow::CurrentPage() const {
  const QUrl source = Browser->source();
  return source.isEmpty() ? QString() : QFileInfo(source.path()).fileName();
}

// Names not in the book are ignored; a known page opens as a local file in the book's folder, and
// sourceChanged then updates the contents selection.
void TVxHelpWindow::ShowPage(const QString &fileName) {
  if (!Pages.PageNamed(fileName)) return;
  Browser->setSource(QUrl::fromLocalFile(Pages.Folder() + QLatin1Char('/') + fileName));
}

void TVxHelpWindow::FillIndex() {
  IndexList->clear();
  for (const auto &[word, file] : Pages.IndexEntries()) {
    auto *item = new QListWidgetItem(word, IndexList);
    item->setData(Qt::UserRole, file);
  }
}

void TVxHelpWindow::FillSearch() {
  SearchList->clear();
  for (const TVxHelpBook::TPage *page : Pages.Search(SearchEdit->text())) {
    auto *item = new QListWidgetItem(page->Title, SearchList);
    item->setData(Qt::UserRole, page->FileName);
  }
}

// Selects the contents row of the page now shown, or clears the selection for a page not in the
// contents, e.g. one reached only from the index.
void TVxHelpWindow::PageChanged(const QUrl &source) {
  const QString page = QFileInfo(source.path()).fileName();
  for (int row = 0; row < ContentsList->count(); ++row)
    if (ContentsList->item(row)->data(Qt::UserRole).toString() == page) {
      ContentsList->setCurrentRow(row);
      return;
    }
  ContentsList->clearSelection();
}
