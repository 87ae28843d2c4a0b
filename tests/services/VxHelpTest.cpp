/*
 * Tests the help service: the update check, the help window and menu, the page files on disk, and
 * the about box. Each update-check test starts a local Python web server that writes its port to a
 * file and logs every request path. TMPDIR is pointed at a test folder so the test can confirm the
 * downloaded file is removed. Message boxes and address opening are replaced by recorders, so each
 * check ends in at most one recorded message. The help tests trigger menu items and switch between
 * two program languages; a standalone test cross-checks both languages' pages. The about tests lay
 * out a fixed label table, then click and press keys on the shown form.
 */
#include <fcntl.h>
#include <unistd.h>
#include <QAction>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QHostAddress>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QMouseEvent>
#include <QProgressDialog>
#include <QRegularExpression>
#include <QSet>
#include <QTcpServer>
#include <QTextCursor>
#include <QTextDocument>
#include <QTimer>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <thread>

#include "framework/VxMainForm.h"
#include "framework/VxText.h"
#include "services/VxAbout.h"
#include "services/VxHelp.h"
#include "services/VxHelpWindow.h"
#include "support/ChildProcess.h"
#include "support/UiFixture.h"

namespace {

namespace fs = std::filesystem;

// Turns a filesystem path into a QString by way of its narrow string form.
QString Q(const fs::path &path) { return QString::fromStdString(path.string()); }

template <class F>
bool ProcessUntil(F done, int milliseconds = 10000) {
  QElapsedTimer timer;
  timer.start();
  while (!done()) {
    if (timer.elapsed() > milliseconds) return false;
    QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
  }
  return true;
}

// The help pages in the source tree, located through the build-time source directory.
const fs::path HelpFolder = fs::path(VELORA_SOURCE_DIR) / "data" / "Help";

// --- the update check against a web site of the test's own ------------------

struct TMessage {
  QString Text;
  QString Caption;
  int Flags = 0;
};

class UpdateCheckTest : public uitest::UiTest {
 protected:
  // Serves over HTTPS, with a certificate no authority signed.
  virtual bool Secure() const { return false; }

  void SetUp() override {
    UiTest::SetUp();
    uitest::UseProgramLanguages(1033);
    fs::create_directories(Dir / "tmp");
    fs::create_directories(Dir / "site");
    // The previous TMPDIR is saved so TearDown can restore it; the check's temporary file must
    // land in Dir/tmp.
    if (const char *tmp = std::getenv("TMPDIR")) SavedTmp = tmp;
    setenv("TMPDIR", (Dir / "tmp").c_str(), 1);
    // The server's port is later read from this file. O_CLOEXEC keeps the descriptor from leaking
    // into other children, and the test's own copy is closed once TChild has it.
    const int output = open((Dir / "port").c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    ASSERT_GE(output, 0);
    std::vector<std::string> command = {
        "python3",
        (fs::path(VELORA_SOURCE_DIR) / "tests" / "services" / "UpdateServer.py").string(),
        (Dir / "site").string(), (Dir / "requests").string()};
    if (Secure())
      command.push_back((fs::path(VELORA_TEST_DATA_DIR) / "services" / "self-signed.pem").string());
    Server = testsupport::TChild(command, nullptr, output);
    close(output);
    ASSERT_TRUE(Server.Started());
    // Polls for up to 500 × 10 ms = 5 s. A file that is still empty leaves Port at 0, so the loop
    // keeps waiting.
    for (int i = 0; i < 500 && Port == 0; ++i) {
      std::ifstream in(Dir / "port");
      in >> Port;
      if (Port == 0) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    ASSERT_NE(Port, 0) << "the test's web server did not start";
    // Every box is recorded and answered with Answer, which is IdCancel unless a test changes it.
    App->SetMessageBoxAnswerer([this](const QString &text, const QString &caption, int flags) {
      Messages.push_back({text, caption, flags});
      return Answer;
    });
    Help = App->CreateModule<TVxHelp>();
    Help->ProductCode = QStringLiteral("Velora");
    Help->ProductVersion = QStringLiteral("2.2.8");
    Help->ProductLanguage = QStringLiteral("English");
    Help->ProductWebPage = QStringLiteral("https://www.velora.example/");
    // Opening the product page is recorded instead of performed.
    Help->OpenAddress = [this](const QUrl &url) { Opened << url.toString(); };
  }

  void TearDown() override {
    // The server is stopped first, and the address override that some tests set is removed so it
    // cannot leak into the next test.
    Server.Kill();
    unsetenv(TVxHelp::UpdateAddressVariable);
    if (SavedTmp.empty())
      unsetenv("TMPDIR");
    else
      setenv("TMPDIR", SavedTmp.c_str(), 1);
    UiTest::TearDown();
  }

  // Builds an address on the local server, with the scheme following Secure().
  QString Site(const std::string &path) const {
    return QStringLiteral("%1://127.0.0.1:%2/%3")
        .arg(QLatin1String(Secure() ? "https" : "http"))
        .arg(Port)
        .arg(QString::fromStdString(path));
  }

  // Runs one check of `address` to its end; the message it showed.
  TMessage Check(const QString &address) {
    // The signal is connected before CheckForUpdate, so an ending that comes quickly is not
    // missed.
    Messages.clear();
    Help->UpdateAddress = address;
    bool ended = false;
    const auto connection =
        QObject::connect(Help, &TVxHelp::UpdateCheckEnded, [&ended] { ended = true; });
    Help->CheckForUpdate();
    EXPECT_TRUE(ProcessUntil([&] { return ended; })) << address.toStdString();
    QObject::disconnect(connection);
    EXPECT_FALSE(Help->IsCheckingForUpdate());
    // By the time the check ends, its temporary download must already be deleted.
    EXPECT_TRUE(fs::is_empty(Dir / "tmp")) << "the temporary file outlived the check";
    EXPECT_LE(Messages.size(), 1u);
    // An empty TMessage stands for a check that showed no box.
    return Messages.empty() ? TMessage{} : Messages.back();
  }

  void Publish(const std::string &name, const std::string &text) {
    uitest::WriteFile(Dir / "site" / name, text);
  }

  // Each line is one request path as logged by the server.
  std::vector<std::string> Requests() const {
    std::ifstream in(Dir / "requests");
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
  }

  testsupport::TChild Server;
  int Port = 0;
  std::string SavedTmp;
  TVxHelp *Help = nullptr;
  std::vector<TMessage> Messages;
  int Answer = IdCancel;
  QStringList Opened;
};

TEST_F(UpdateCheckTest, TellsWhetherTheSitePublishesANewerVersion) {
  // The newer-version text, with %1 filled in with the published version.
  const QString newer = Text(3022) + QStringLiteral(" (%1) ") + Text(3023);
  struct TCase {
    const char *Name;
    const char *File;
    QString Expected;  // the message's text
  };
  // "two digits" requires a part-by-part numeric comparison: 10 beats 8 in the last part, although
  // text order would put "2.2.10" first. The language-suffixed section wins even when a plain
  // section comes before it. Sections for other products and a blank value both count as up to
  // date.
  const TCase cases[] = {
      {"newer", "[Velora-English]\nVersion=2.2.9\n", newer.arg("2.2.9")},
      {"equal", "[Velora-English]\nVersion=2.2.8\n", Text(3021)},
      {"older", "[Velora]\nVersion=2.2.7\n", Text(3021)},
      {"two digits", "[Velora]\nVersion=2.2.10\n", newer.arg("2.2.10")},
      {"language section first", "[Velora]\nVersion=2.2.7\n[Velora-English]\nVersion=2.3\n",
       newer.arg("2.3")},
      {"missing sections", "[Other]\nVersion=3.0\n", Text(3021)},
      {"blank value", "[Velora-English]\nVersion=\n", Text(3021)},
  };
  for (const TCase &c : cases) {
    SCOPED_TRACE(c.Name);
    Publish("velora.ini", c.File);
    const TMessage message = Check(Site("velora.ini"));
    EXPECT_EQ(message.Text.toStdString(), c.Expected.toStdString());
    // An up-to-date result is an OK-only box with caption 107; a newer version offers OK and
    // Cancel under the application title.
    if (message.Text == Text(3021)) {
      EXPECT_EQ(message.Caption, Text(107));
      EXPECT_EQ(message.Flags, MbOk);
    } else {
      EXPECT_EQ(message.Caption, App->Title());
      EXPECT_EQ(message.Flags, MbOkCancel);
    }
  }
  // Cancel in the answers above opened nothing; OK opens the web page.
  EXPECT_TRUE(Opened.isEmpty());
  // With OK as the answer, a newer version opens ProductWebPage through OpenAddress.
  Answer = IdOk;
  Publish("velora.ini", "[Velora]\nVersion=2.3\n");
  Check(Site("velora.ini"));
  EXPECT_EQ(Opened, QStringList{QStringLiteral("https://www.velora.example/")});
}

TEST_F(UpdateCheckTest, AFailedDownloadIsReportedAsAFailure) {
  // A port nobody listens on: one that was free a moment ago.
  quint16 closedPort = 0;
  {
    QTcpServer probe;
    ASSERT_TRUE(probe.listen(QHostAddress::LocalHost));
    closedPort = probe.serverPort();
  }
  // A one-second timeout. The server never answers the "silent" path, so that case times out, and
  // its reason gives the limit as "1".
  Help->UpdateTimeoutMs = 1000;
  struct TCase {
    const char *Name;
    QString Address;
    QString Reason;
  };
  // Each reason is wrapped in failure text 5900 and shown as an error box with caption 107.
  const TCase cases[] = {
      {"404", Site("missing.ini"), FormattedText(5903, QStringLiteral("404"))},
      {"time-out", Site("silent/velora.ini"), FormattedText(5901, QStringLiteral("1"))},
      {"refused", QStringLiteral("http://127.0.0.1:%1/velora.ini").arg(closedPort), Text(5902)},
  };
  for (const TCase &c : cases) {
    SCOPED_TRACE(c.Name);
    const TMessage message = Check(c.Address);
    EXPECT_EQ(message.Text.toStdString(), FormattedText(5900, c.Reason).toStdString());
    EXPECT_EQ(message.Caption, Text(107));
    EXPECT_EQ(message.Flags, MbOk | MbIconError);
  }
}

class SecureUpdateCheckTest : public UpdateCheckTest {
 protected:
  // With this override, SetUp passes the self-signed certificate file to the server, which then
  // serves HTTPS.
  bool Secure() const override { return true; }
};

// The certificate is checked: a site whose certificate nobody vouches for
// gives no answer, however newer the version it publishes.
TEST_F(SecureUpdateCheckTest, ACertificateNobodySignedIsRefused) {
  Publish("velora.ini", "[Velora]\nVersion=9.0\n");
  const TMessage message = Check(Site("velora.ini"));
  // The certificate failure is reason 5904, in the same failure wrapper. Because no newer version
  // was reported, nothing is opened.
  EXPECT_EQ(message.Text.toStdString(), FormattedText(5900, Text(5904)).toStdString());
  EXPECT_TRUE(Opened.isEmpty());
}

TEST_F(UpdateCheckTest, EveryCheckAsksForADistinctAddress) {
  Publish("velora.ini", "[Velora]\nVersion=2.2.8\n");
  Check(Site("velora.ini"));
  // The pause between the two checks lets their query stamps differ. Each request must be the file
  // path followed by a query of exactly fourteen digits.
  std::this_thread::sleep_for(std::chrono::seconds(1));
  Check(Site("velora.ini"));
  const std::vector<std::string> requests = Requests();
  ASSERT_EQ(requests.size(), 2u);
  const QRegularExpression stamped(QStringLiteral("^/velora\\.ini\\?\\d{14}$"));
  for (const std::string &request : requests)
    EXPECT_TRUE(stamped.match(QString::fromStdString(request)).hasMatch()) << request;
  EXPECT_NE(requests[0], requests[1]);
}

TEST_F(UpdateCheckTest, TheEnvironmentNamesAnotherAddress) {
  Publish("mirror.ini", "[Velora]\nVersion=2.2.9\n");
  // The environment variable overrides UpdateAddress, so the address passed to Check is never
  // requested.
  setenv(TVxHelp::UpdateAddressVariable, Site("mirror.ini").toUtf8().constData(), 1);
  const TMessage message = Check(QStringLiteral("https://unused.velora.example/velora.ini"));
  EXPECT_TRUE(message.Text.contains(QStringLiteral("(2.2.9)")));
}

TEST_F(UpdateCheckTest, CancelEndsTheCheckWithoutAMessage) {
  Help->UpdateAddress = Site("silent/velora.ini");
  bool ended = false;
  QObject::connect(Help, &TVxHelp::UpdateCheckEnded, [&ended] { ended = true; });
  Help->CheckForUpdate();
  // Waits until the server has logged the request, so the download is in flight when it is
  // cancelled.
  ASSERT_TRUE(ProcessUntil([&] { return fs::exists(Dir / "requests"); }));
  ASSERT_TRUE(Help->UpdateProgress);
  // The window stays usable: the wait window does not block it.
  EXPECT_FALSE(Help->UpdateProgress->isModal());
  // What a click on its Cancel button does.
  emit Help->UpdateProgress->canceled();
  // The cancelled check must still signal its end, show no box, delete its temporary file and
  // restore the cursor.
  ASSERT_TRUE(ProcessUntil([&] { return ended; }));
  EXPECT_TRUE(Messages.empty());
  EXPECT_TRUE(fs::is_empty(Dir / "tmp"));
  EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
}

}  // namespace

namespace {

// --- the help pages -------------------------------------------------------

class HelpTest : public uitest::UiTest {
 protected:
  // The main form is created first so the help and about modules can add their items to its Help
  // menu; the pages come from the source help folder.
  void SetUp() override {
    UiTest::SetUp();
    uitest::UseProgramLanguages(1033);
    App->CreateForm(Form);
    Help = App->CreateModule<TVxHelp>();
    Help->SetHelpFile(Q(HelpFolder));
    About = App->CreateModule<TVxAbout>();
  }

  QString ShownTitle() const {
    // The title is empty while no help window exists.
    return Help->HelpWindow ? Help->HelpWindow->Browser->documentTitle() : QString();
  }

  TMainForm *Form = nullptr;
  TVxHelp *Help = nullptr;
  TVxAbout *About = nullptr;
};

TEST_F(HelpTest, TheHelpMenuListsItsCommandsInOrder) {
  QStringList items;
  // Separators are recorded as "-", so the expected list shows where they sit.
  for (QAction *action : Form->HelpMenuItem->actions())
    items << (action->isSeparator() ? QStringLiteral("-") : action->text());
  EXPECT_EQ(items,
            (QStringList{Text(128), QStringLiteral("-"), Text(165), Text(131), QStringLiteral("-"),
                         Text(3020) + QStringLiteral("..."), QStringLiteral("-"), Text(47)}));
  // Only Contents has a shortcut, F1; the loop below checks the other items have none.
  EXPECT_EQ(Help->ContentsMenuItem->shortcut(), QKeySequence(Qt::Key_F1));
  for (QAction *action : {Help->GettingStartedMenuItem, Help->TechnicalSupportMenuItem,
                          Help->UpdateMenuItem, About->AboutMenuItem})
    EXPECT_TRUE(action->shortcut().isEmpty()) << action->text().toStdString();
}

TEST_F(HelpTest, EachTopicOpensItsPageInTheProgramsLanguage) {
  struct TCase {
    QAction *Item;
    const char *Page;
    const char *English;
    const char *German;
  };
  const TCase cases[] = {
      {Help->ContentsMenuItem, "index.html", "Velora Help", "Velora-Hilfe"},
      {Help->GettingStartedMenuItem, "getting-started.html", "Getting Started", "Erste Schritte"},
      {Help->TechnicalSupportMenuItem, "support.html", "Technical Support", "Technischer Support"},
  };
  for (const TCase &c : cases) {
    SCOPED_TRACE(c.Page);
    // The language is reset first, because the previous round ended in the other language.
    Localizer().SetLanguage(1033);
    c.Item->trigger();
    ASSERT_TRUE(Help->HelpWindow);
    EXPECT_TRUE(Help->HelpWindow->isVisible());
    EXPECT_EQ(Help->HelpWindow->CurrentPage().toStdString(), c.Page);
    EXPECT_EQ(ShownTitle().toStdString(), c.English);
    // A language switch shows the same page in the new language.
    Localizer().SetLanguage(1031);
    EXPECT_EQ(Help->HelpWindow->CurrentPage().toStdString(), c.Page);
    EXPECT_EQ(ShownTitle().toStdString(), c.German);
    EXPECT_EQ(Help->HelpWindow->windowTitle(), Text(5910));
    // The window is closed so the next trigger is seen to show it again.
    Help->HelpWindow->close();
  }
}

TEST_F(HelpTest, LinksBetweenTopicsWork) {
  Help->ShowHelp(TVxHelp::ContentsTopic);
  TVxHelpWindow *window = Help->HelpWindow;
  ASSERT_TRUE(window);
  // A click on the contents page's link to Getting Started.
  QTextCursor link = window->Browser->document()->find(QStringLiteral("Getting Started"));
  ASSERT_FALSE(link.isNull());
  // setPosition moves the anchor too, collapsing the selection to one point inside the link for
  // cursorRect.
  link.setPosition(link.selectionStart() + 2);
  const QPointF at = window->Browser->cursorRect(link).center();
  QWidget *viewport = window->Browser->viewport();
  QMouseEvent press(QEvent::MouseButtonPress, at, viewport->mapToGlobal(at), Qt::LeftButton,
                    Qt::LeftButton, Qt::NoModifier);
  QMouseEvent release(QEvent::MouseButtonRelease, at, viewport->mapToGlobal(at), Qt::LeftButton,
                      Qt::NoButton, Qt::NoModifier);
  QCoreApplication::sendEvent(viewport, &press);
  QCoreApplication::sendEvent(viewport, &release);
  EXPECT_EQ(window->CurrentPage(), QStringLiteral("getting-started.html"));
  // The contents list follows the browser to the page that was opened.
  EXPECT_EQ(window->ContentsList->currentItem()->text(), QStringLiteral("Getting Started"));
  // backward goes back through the browser's history to the contents page.
  window->Browser->backward();
  EXPECT_EQ(window->CurrentPage(), QStringLiteral("index.html"));
}

TEST_F(HelpTest, TheIndexAndTheSearchFindPages) {
  Help->ShowHelp(TVxHelp::ContentsTopic);
  TVxHelpWindow *window = Help->HelpWindow;
  ASSERT_TRUE(window);
  struct TCase {
    uint16_t Language;
    const char *Query;
    const char *Page;
  };
  // The queries are not page titles: the search must match words within the pages. The non-ASCII
  // query is the reason for fromUtf8.
  const TCase cases[] = {
      {1033, "pimples", "blemish-removal.html"},
      {1033, "teeth white", "teeth-whitening.html"},
      {1031, "Zähne", "teeth-whitening.html"},
      {1031, "begradigen", "free-rotation.html"},
  };
  for (const TCase &c : cases) {
    SCOPED_TRACE(c.Query);
    Localizer().SetLanguage(c.Language);
    window->SearchEdit->setText(QString::fromUtf8(c.Query));
    ASSERT_GE(window->SearchList->count(), 1);
    QStringList found;
    for (int row = 0; row < window->SearchList->count(); ++row)
      found << window->SearchList->item(row)->data(Qt::UserRole).toString();
    EXPECT_TRUE(found.contains(QString::fromUtf8(c.Page))) << found.join(' ').toStdString();
    // The index field gets only the first word; Enter opens the index item that is selected.
    window->IndexEdit->setText(QString::fromUtf8(c.Query).section(' ', 0, 0));
    ASSERT_TRUE(window->IndexList->currentItem());
    emit window->IndexEdit->returnPressed();
    EXPECT_EQ(window->CurrentPage().toStdString(), c.Page);
  }
  window->SearchEdit->setText(QStringLiteral("nothing-of-this-kind"));
  // A query with no match empties the search list.
  EXPECT_EQ(window->SearchList->count(), 0);
}

// Every language has the same pages and topics, and every link within a
// page leads to a page of its own language.
TEST(HelpPages, EveryLanguageHasEveryPageAndNoBrokenLink) {
  // One book per program language, each loaded from its own folder under the help folder.
  const TVxHelpBook english(Q(HelpFolder), 1033);
  const TVxHelpBook german(Q(HelpFolder), 1031);
  ASSERT_FALSE(english.IsEmpty());
  ASSERT_NE(english.Folder(), german.Folder());
  for (const int topic :
       {TVxHelp::ContentsTopic, TVxHelp::GettingStartedTopic, TVxHelp::TechnicalSupportTopic})
    ASSERT_TRUE(english.PageOfTopic(topic) && german.PageOfTopic(topic)) << topic;
  // Equal page counts, together with each page being found by name in the other book, mean both
  // languages have the same pages.
  ASSERT_EQ(english.AllPages().size(), german.AllPages().size());
  for (const TVxHelpBook *book : {&english, &german}) {
    QSet<int> topics;
    for (const TVxHelpBook::TPage &page : book->AllPages()) {
      SCOPED_TRACE(page.FileName.toStdString());
      const TVxHelpBook::TPage *other =
          (book == &english ? german : english).PageNamed(page.FileName);
      ASSERT_TRUE(other) << "missing in the other language";
      EXPECT_EQ(other->Topic, page.Topic);
      EXPECT_GE(page.Topic, 0);
      // Within a book, topic numbers are non-negative and used once.
      EXPECT_FALSE(topics.contains(page.Topic)) << "topic used twice: " << page.Topic;
      topics.insert(page.Topic);
      EXPECT_TRUE(book->Contents().contains(page.FileName)) << "not in the contents";
      QFile file(book->Folder() + QLatin1Char('/') + page.FileName);
      ASSERT_TRUE(file.open(QIODevice::ReadOnly));
      // Every href is collected; external https links are skipped, and any other link must name a
      // page of the same book.
      static const QRegularExpression href(QStringLiteral("href=\"([^\"]*)\""));
      for (auto it = href.globalMatch(QString::fromUtf8(file.readAll())); it.hasNext();) {
        const QString link = it.next().captured(1);
        if (link.startsWith(QStringLiteral("https://"))) continue;
        EXPECT_TRUE(book->PageNamed(link)) << "broken link " << link.toStdString();
      }
    }
  }
}

TEST_F(HelpTest, WithoutPagesTheUserIsToldSo) {
  QString told;
  App->SetMessageBoxAnswerer([&](const QString &text, const QString &, int) {
    told = text;
    return IdOk;
  });
  // For a help folder that does not exist, ShowHelp shows message 5913 and creates no window.
  Help->SetHelpFile(Q(Dir / "no-help"));
  Help->ShowHelp(TVxHelp::GettingStartedTopic);
  EXPECT_EQ(told, Text(5913));
  EXPECT_FALSE(Help->HelpWindow);
}

// --- the about box ----------------------------------------------------------

TEST(LinkCaption, IsTheHostPartOfTheAddress) {
  // The caption is the host alone, with any port dropped; for mailto it is everything after the
  // scheme, and for a backslash file path it is the server. Without a host, the caption is empty.
  const std::pair<const char *, const char *> cases[] = {
      {"https://www.velora.example/support/", "www.velora.example"},
      {"http://127.0.0.1:8080/x", "127.0.0.1"},
      {"mailto:help@velora.example", "help@velora.example"},
      {"file:\\\\server\\share", "server"},
      {"no address", ""},
      {"https://", ""},
  };
  for (const auto &[address, caption] : cases)
    EXPECT_EQ(LinkCaption(QString::fromUtf8(address)).toStdString(), caption) << address;
}

using TLabel = TVxAboutLabelInfo;
// SameLine puts an entry on the previous entry's row, so its own Left and Top are overridden. Tab
// sorts entries onto tabs, with EveryTab keeping an entry on all of them. The last entry is a link
// with empty text, used to check that a link with no address does nothing.
const TVxAboutLabelInfo TestLabels[] = {
    {.Kind = TVxAboutText::String,
     .String = [] { return Text(156); },
     .Flags = TLabel::Bold,
     .Left = 96,
     .Top = 96,
     .Tab = TLabel::EveryTab},
    {.Kind = TVxAboutText::Version,
     .Flags = TLabel::Bold | TLabel::SameLine,
     .Left = 400,
     .Top = 5,
     .Tab = TLabel::EveryTab},
    {.Kind = TVxAboutText::String,
     .String = [] { return Text(54); },
     .Flags = TLabel::RightJustify | TLabel::Colon,
     .Left = 16,
     .Top = 132,
     .Width = 75},
    {.Literal = "https://www.velora.example/", .Flags = TLabel::Link | TLabel::SameLine},
    {.Kind = TVxAboutText::String,
     .String = [] { return Text(56); },
     .Flags = TLabel::RightJustify | TLabel::Colon,
     .Width = 75,
     .Spacing = 0.5F},
    {.Literal = "https://www.velora.example/support/", .Flags = TLabel::Link | TLabel::SameLine},
    {.Literal = "credits", .Top = 200, .Tab = 2},
    {.Literal = "licence", .Top = 220, .Tab = 1},
    {.Literal = "more", .Top = 240, .Tab = 5},
    {.Literal = "", .Flags = TLabel::Link, .Top = 260},
};

class AboutTest : public HelpTest {
 protected:
  void SetUp() override {
    HelpTest::SetUp();
    // VersionText fills the Version entry, and OpenAddress records link clicks instead of opening
    // them.
    About->AboutInfo.VersionText = QStringLiteral("2.2.8");
    About->AboutInfo.OpenAddress = [this](const QUrl &url) { Opened << url.toString(); };
    About->SetAboutInfo(TestLabels, int32_t(std::size(TestLabels)), QStringLiteral("About"));
  }

  // Shows the box, runs `look` on it while it is shown, and closes it with
  // `key` unless `look` closed it.
  void WhileShown(const std::function<void(TVxAboutForm &)> &look, int key = Qt::Key_Escape) {
    // The first timer fires inside ShowAbout's own event loop: it inspects the form, then sends
    // `key` to the tab bar if the form is still open. The 5-second timer closes a form left open,
    // so a failing look cannot hang the test.
    bool looked = false;
    QTimer::singleShot(0, [&] {
      ASSERT_TRUE(About->Form);
      look(*About->Form);
      looked = true;
      if (About->Form && About->Form->isVisible()) {
        QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier);
        QCoreApplication::sendEvent(About->Form->AboutTabControl, &press);
      }
    });
    QTimer::singleShot(5000, [&] {
      if (About->Form) About->Form->close();
    });
    About->ShowAbout();
    EXPECT_TRUE(looked);
    // Once closed, the module no longer points at a form.
    EXPECT_EQ(About->Form, nullptr);
  }

  QStringList Opened;
};

TEST_F(AboutTest, LabelsFollowTheirRows) {
  WhileShown([](TVxAboutForm &form) {
    EXPECT_EQ(form.windowTitle(), Text(47));
    // There is one label widget per table entry, drawn over a background picture of 485 × 300.
    ASSERT_EQ(form.Labels.size(), std::size(TestLabels));
    EXPECT_EQ(form.Background->Picture.size(), QSize(485, 300));
    const auto &l = form.Labels;
    const QFontMetrics metrics(form.font());
    // The version goes on the title's line, one average character to its
    // right, whatever its own Left and Top say.
    EXPECT_EQ(l[0]->geometry().topLeft(), QPoint(96, 96));
    EXPECT_EQ(l[1]->text(), QStringLiteral("2.2.8"));
    EXPECT_EQ(l[1]->y(), 96);
    // The version's x is 96 + the title's width + one average character width.
    EXPECT_EQ(l[1]->x(), 96 + l[0]->width() + metrics.averageCharWidth());
    EXPECT_TRUE(l[1]->font().bold());
    // The web site row: colon, right-justified in 75 pixels; its link shows
    // the host, underlined in blue, with the address as its hint.
    EXPECT_EQ(l[2]->text(), Text(54) + QLatin1Char(':'));
    EXPECT_EQ(l[2]->geometry(), QRect(16, 132, 75, l[2]->height()));
    EXPECT_TRUE(l[2]->alignment() & Qt::AlignRight);
    EXPECT_EQ(l[3]->text(), QStringLiteral("www.velora.example"));
    EXPECT_EQ(l[3]->toolTip(), QStringLiteral("https://www.velora.example/"));
    EXPECT_TRUE(l[3]->font().underline());
    EXPECT_EQ(l[3]->palette().color(QPalette::WindowText), QColor(0, 0, 255));
    EXPECT_EQ(l[3]->cursor().shape(), Qt::PointingHandCursor);
    // The support row lines up with the left edge of the row above and its
    // link, half a line lower than it would sit without spacing.
    const int rowBottom = std::max(l[2]->y() + l[2]->height(), l[3]->y() + l[3]->height());
    // The support row sits one half line below the bottom of the web-site row, plus twice the
    // leading. For example, with height 15 and leading 1, line is 16, and the gap is 8 + 2 = 10.
    const int line = metrics.height() + metrics.leading();
    // With no Left of its own, the row starts at the previous row's left edge, 16.
    EXPECT_EQ(l[4]->x(), 16);
    EXPECT_EQ(l[4]->y(), rowBottom + int(std::nearbyint(line * 0.5)) + 2 * metrics.leading());
    EXPECT_EQ(l[5]->y(), l[4]->y());
  });
}

TEST_F(AboutTest, TabsComeInTheOrderTheirNumbersFirstAppear) {
  WhileShown([](TVxAboutForm &form) {
    QTabBar *tabs = form.AboutTabControl;
    // Tab numbers appear in first-seen order: 0 from the untabbed entries, then 2, 1 and 5. Tab 5
    // has no caption.
    ASSERT_EQ(tabs->count(), 4);
    EXPECT_EQ(tabs->tabData(0).toInt(), 0);
    EXPECT_EQ(tabs->tabData(1).toInt(), 2);
    EXPECT_EQ(tabs->tabData(2).toInt(), 1);
    EXPECT_EQ(tabs->tabData(3).toInt(), 5);
    EXPECT_EQ(tabs->tabText(0), Text(47));
    EXPECT_EQ(tabs->tabText(1), Text(167));
    EXPECT_EQ(tabs->tabText(2), Text(53));
    EXPECT_TRUE(tabs->tabText(3).isEmpty());
    auto shown = [&form] {
      QStringList texts;
      for (TVxAboutLabel *label : form.Labels)
        if (label->isVisibleTo(form.Background)) texts << label->text();
      return texts;
    };
    EXPECT_TRUE(shown().contains(Text(54) + QLatin1Char(':')));
    EXPECT_FALSE(shown().contains(QStringLiteral("credits")));
    // The second tab carries number 2: it shows the rows of tab 2, and the
    // rows of every tab stay.
    tabs->setCurrentIndex(1);
    EXPECT_TRUE(shown().contains(QStringLiteral("credits")));
    EXPECT_FALSE(shown().contains(QStringLiteral("licence")));
    EXPECT_FALSE(shown().contains(Text(54) + QLatin1Char(':')));
    // The title row, marked EveryTab, stays visible on the second tab as well.
    EXPECT_TRUE(shown().contains(Text(156)));
  });
}

TEST_F(AboutTest, LinksOpenTheirAddressAndKeysClose) {
  WhileShown([](TVxAboutForm &form) {
    auto click = [](QWidget *label) {
      const QPointF at(label->width() / 2.0, label->height() / 2.0);
      QMouseEvent press(QEvent::MouseButtonPress, at, label->mapToGlobal(at), Qt::LeftButton,
                        Qt::LeftButton, Qt::NoModifier);
      QMouseEvent release(QEvent::MouseButtonRelease, at, label->mapToGlobal(at), Qt::LeftButton,
                          Qt::NoButton, Qt::NoModifier);
      QCoreApplication::sendEvent(label, &press);
      QCoreApplication::sendEvent(label, &release);
    };
    // Labels[5] is the support link. Labels[9] is the link with no address, which must add nothing
    // to Opened.
    click(form.Labels[5]);
    // A link without an address does nothing.
    click(form.Labels[9]);
  });
  EXPECT_EQ(Opened, QStringList{QStringLiteral("https://www.velora.example/support/")});
  // Enter closes the box as Escape does (WhileShown checks it closed).
  WhileShown([](TVxAboutForm &) {}, Qt::Key_Return);
  WhileShown([](TVxAboutForm &) {}, Qt::Key_Enter);
}

}  // namespace
