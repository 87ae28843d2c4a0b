/*
 * Shows an about box from the help menu. TVxAbout adds the menu item. ShowAbout builds a
 * TVxAboutForm from the module's TVxAboutInfo, runs a local event loop until the form closes or is
 * destroyed, then deletes it. The form draws a picture in a TVxLogoBackground and creates one
 * TVxAboutLabel per table row. Each label is placed from picture coordinates or after the previous
 * rows, and shows only on its tab. Link labels open their address through the info's opener when
 * clicked.
 */
#include "services/VxAbout.h"

#include <QApplication>
#include <QCloseEvent>
#include <QDesktopServices>
#include <QEventLoop>
#include <QFile>
#include <QFontMetrics>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>

#include "framework/VxApplication.h"
#include "framework/VxMainForm.h"
#include "framework/VxText.h"

namespace {

// The picture's size, which the labels' positions are given in.
constexpr int PictureWidth = 485;
constexpr int PictureHeight = 300;

// v × numerator / denominator, rounded to nearest with halves away from zero.
int MulDiv(int v, int numerator, int denominator) {
  const int64_t product = int64_t{v} * numerator;
  const int64_t half = denominator / 2;
  return static_cast<int>(product >= 0 ? (product + half) / denominator
                                       : -((-product + half) / denominator));
}

bool IsAddressSeparator(QChar c) {
  return c == QLatin1Char('/') || c == QLatin1Char(':') || c == QLatin1Char('\\');
}

}  // namespace

QString LinkCaption(const QString &address) {
  const qsizetype colon = address.indexOf(QLatin1Char(':'));
  if (colon < 0) return {};
  qsizetype start = colon + 1;
  while (start < address.size() && IsAddressSeparator(address[start])) ++start;
  qsizetype end = start;
  while (end < address.size() && !IsAddressSeparator(address[end])) ++end;
  return address.mid(start, end - start);
}

// --- background ---------------------------------------------------------

TVxLogoBackground::TVxLogoBackground(QWidget *parent) : QWidget(parent) {
  // Everything is painted by paintEvent: nothing is erased first.
  setAttribute(Qt::WA_OpaquePaintEvent);
}

// Picture is replaced even when loading fails. The null image left behind makes paintEvent fill
// with the window colour, and the result reports whether the resource loaded.
bool TVxLogoBackground::LoadPicture(const QString &resourceName) {
  QImage picture(QStringLiteral(":/") + resourceName);
  Picture = picture;
  update();
  return !Picture.isNull();
}

void TVxLogoBackground::paintEvent(QPaintEvent *) {
  QPainter painter(this);
  if (Picture.isNull()) {
    painter.fillRect(rect(), palette().window());
    return;
  }
  painter.setRenderHint(QPainter::SmoothPixmapTransform);
  painter.drawImage(rect(), Picture);
}

void TVxAboutLabel::mouseReleaseEvent(QMouseEvent *event) {
  QLabel::mouseReleaseEvent(event);
  // The click fires only on a left release inside the label, so pressing and then moving off
  // cancels it.
  if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()) && OnClick)
    OnClick();
}

// --- the form -------------------------------------------------------------

TVxAboutForm::TVxAboutForm(QWidget *owner, const TVxAboutInfo &info) : TVxForm(owner), Info(info) {
  setObjectName(QStringLiteral("AboutForm"));
  setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint);
  QFont font = this->font();
  font.setPixelSize(11);
  setFont(font);

  auto *client = new QWidget(this);
  auto *layout = new QVBoxLayout(client);
  layout->setContentsMargins(4, 4, 4, 4);
  layout->setSpacing(0);
  AboutTabControl = new QTabBar(client);
  AboutTabControl->setObjectName(QStringLiteral("AboutTabControl"));
  AboutTabControl->setDrawBase(true);
  AboutTabControl->setTabData(AboutTabControl->addTab(TabCaption(0)), 0);
  layout->addWidget(AboutTabControl, 0, Qt::AlignLeft);
  Background = new TVxLogoBackground(client);
  Background->setObjectName(QStringLiteral("Background"));
  Background->setFixedSize(PictureWidth, PictureHeight);
  layout->addWidget(Background);
  setCentralWidget(client);
  setFixedSize(sizeHint());

  Background->LoadPicture(Info.PictureResource);
  // Label positions are in the loaded picture's pixels and are scaled to the background's fixed
  // width, so the picture must be loaded first. Without a picture, positions are not scaled.
  BuildLabels(Background->Picture.isNull() ? 0 : Background->Picture.width());
  connect(AboutTabControl, &QTabBar::currentChanged, this, &TVxAboutForm::AboutTabControlChange);
  // The tabs were added before the connection, so the initial visibility is applied by this direct
  // call.
  AboutTabControlChange();
  // Escape and Enter close the box wherever the focus is.
  AboutTabControl->installEventFilter(this);
  installEventFilter(this);
}

bool TVxAboutForm::eventFilter(QObject *watched, QEvent *event) {
  if (event->type() == QEvent::KeyPress) {
    const int key = static_cast<QKeyEvent *>(event)->key();
    if (key == Qt::Key_Escape || key == Qt::Key_Return || key == Qt::Key_Enter) {
      close();
      return true;
    }
  }
  return TVxForm::eventFilter(watched, event);
}

void TVxAboutForm::closeEvent(QCloseEvent *event) {
  TVxForm::closeEvent(event);
  // Closed is sent only for an accepted close; it ends the local loop in ShowAbout.
  if (event->isAccepted()) emit Closed();
}

void TVxAboutForm::keyPressEvent(QKeyEvent *event) {
  // Keys that reach the form itself get the same Escape and Enter test before the default
  // handling.
  if (!eventFilter(this, event)) TVxForm::keyPressEvent(event);
}

void TVxAboutForm::BuildLabels(int pictureWidth) {
  const int width = Background->width();
  const int picture = pictureWidth == 0 ? width : pictureWidth;
  auto scale = [&](int v) { return MulDiv(v, width, picture); };
  struct {
    int Left = 0, Top = 0, Right = 0, Bottom = 0;  // right and bottom exclusive
  } running;
  int lineHeight = 0;
  int leading = 0;
  int averageWidth = 0;
  // A count above the table's size uses the whole table, and a negative count uses no rows.
  const auto rows = Info.Labels.first(
      static_cast<size_t>(std::clamp<int32_t>(Info.LabelCount, 0, int32_t(Info.Labels.size()))));
  for (const TVxAboutLabelInfo &row : rows) {
    auto *label = new TVxAboutLabel(Background);
    label->setObjectName(QStringLiteral("AboutLabel%1").arg(Labels.size() + 1));
    // Line height, leading and average width come from the first label's font before bold or
    // underline is set, and serve every row.
    if (Labels.empty()) {
      const QFontMetrics metrics(label->font());
      lineHeight = metrics.height();
      leading = metrics.leading();
      averageWidth = metrics.averageCharWidth();
    }
    Labels.push_back(label);

    QString text;
    switch (row.Kind) {
      case TVxAboutText::String:
        text = row.String ? row.String() : QString();
        break;
      case TVxAboutText::Version:
        text = Info.VersionText;
        break;
      case TVxAboutText::Literal:
        text = QString::fromUtf8(row.Literal ? row.Literal : "");
        break;
    }
    QString caption = text;
    // A link shows only the part LinkCaption cuts out, and keeps the whole address in its tooltip
    // for the click.
    if (row.Flags & TVxAboutLabelInfo::Link) {
      caption = LinkCaption(text);
      label->setToolTip(text);
    }
    if (row.Flags & TVxAboutLabelInfo::Colon) caption += QLatin1Char(':');
    label->setText(caption);
    label->setTextFormat(Qt::PlainText);
    EnsureTab(row.Tab);
    label->Tab = row.Tab;

    // Extra space above the row, in line heights (halves to even).
    const int extra =
        static_cast<int>(std::nearbyint(double(lineHeight + leading) * double(row.Spacing)));
    running.Bottom += extra;

    QFont font = label->font();
    if (row.Flags & TVxAboutLabelInfo::Bold) font.setBold(true);
    QPalette palette = label->palette();
    if (row.Flags & TVxAboutLabelInfo::White) palette.setColor(QPalette::WindowText, Qt::white);
    if (row.Flags & TVxAboutLabelInfo::Link) {
      font.setUnderline(true);
      palette.setColor(QPalette::WindowText, QColor(0, 0, 255));
      label->setCursor(Qt::PointingHandCursor);
      label->OnClick = [this, label] { LinkLabelClick(label); };
    }
    label->setFont(font);
    label->setPalette(palette);
    label->setWordWrap(row.Flags & TVxAboutLabelInfo::WordWrap);
    label->setAlignment(
        (row.Flags & TVxAboutLabelInfo::RightJustify ? Qt::AlignRight : Qt::AlignLeft) |
        Qt::AlignTop);

    int left = 0;
    int top = 0;
    // A SameLine row starts one average character to the right of the box built so far, at its
    // top. Any other row takes its scaled Left and Top, where 0 means carry on: the running left
    // edge, and 2 × leading below the running bottom.
    if (row.Flags & TVxAboutLabelInfo::SameLine) {
      left = running.Right + averageWidth;
      top = running.Top;
    } else {
      left = row.Left != 0 ? scale(row.Left) : running.Left;
      top = row.Top != 0 ? scale(row.Top) : running.Bottom + 2 * leading;
    }
    const QSize natural = label->sizeHint();
    const int labelWidth = row.Width != 0 ? scale(row.Width) : natural.width();
    const int labelHeight = row.Height != 0 ? scale(row.Height)
                                            : (row.Flags & TVxAboutLabelInfo::WordWrap
                                                   ? label->heightForWidth(labelWidth)
                                                   : natural.height());
    label->setGeometry(left, top, labelWidth, labelHeight);
    const int right = left + labelWidth;
    const int bottom = top + labelHeight;
    // A SameLine row widens the running box, so the next row stacks below the tallest part of the
    // line; any other row starts a new box.
    if (row.Flags & TVxAboutLabelInfo::SameLine) {
      running.Left = std::min(running.Left, left);
      running.Top = std::min(running.Top, top);
      running.Right = std::max(running.Right, right);
      running.Bottom = std::max(running.Bottom, bottom);
    } else {
      running = {left, top, right, bottom};
    }
  }
}

void TVxAboutForm::EnsureTab(int32_t number) {
  // Only positive numbers get a tab of their own. Tab 0 exists from the constructor, and a label
  // with a negative tab shows on every tab.
  if (number <= 0) return;
  for (int i = 0; i < AboutTabControl->count(); ++i)
    if (AboutTabControl->tabData(i).toInt() == number) return;
  AboutTabControl->setTabData(AboutTabControl->addTab(TabCaption(number)), number);
}

QString TVxAboutForm::TabCaption(int32_t number) {
  switch (number) {
    case 0:
      return Text(47);
    case 1:
      return Text(53);
    case 2:
      return Text(167);
    default:
      return {};
  }
}

void TVxAboutForm::AboutTabControlChange() {
  // A row belongs to the tab carrying its number, wherever that tab stands.
  const int selected = AboutTabControl->tabData(AboutTabControl->currentIndex()).toInt();
  for (TVxAboutLabel *label : Labels) label->setVisible(label->Tab < 0 || label->Tab == selected);
}

void TVxAboutForm::LinkLabelClick(TVxAboutLabel *label) {
  // The tooltip holds a link label's full address; an empty tooltip or no opener does nothing.
  if (label->toolTip().isEmpty() || !Info.OpenAddress) return;
  Info.OpenAddress(QUrl(label->toolTip()));
}

void TVxAboutForm::Localize() {
  setWindowTitle(Text(47));
  for (int i = 0; i < AboutTabControl->count(); ++i)
    AboutTabControl->setTabText(i, TabCaption(AboutTabControl->tabData(i).toInt()));
}

// --- the module -------------------------------------------------------------

TVxAbout::TVxAbout(QObject *owner) : TVxModule(owner) {
  setObjectName(QStringLiteral("About"));
  AboutInfo.OpenAddress = [](const QUrl &url) { QDesktopServices::openUrl(url); };
  TMainForm *form = MainForm();
  if (!form || !form->HelpMenuItem) return;
  AboutMenuSeparator = form->AddSeparator(form->HelpMenuItem);
  AboutMenuItem =
      form->AddMenuItem(Text(47), {}, nullptr, form->HelpMenuItem, -1, [this] { ShowAbout(); });
  AboutMenuItem->setObjectName(QStringLiteral("AboutMenuItem"));
}

void TVxAbout::SetAboutInfo(std::span<const TVxAboutLabelInfo> labels, int32_t count,
                            const QString &pictureResource) {
  AboutInfo.Labels = labels;
  AboutInfo.LabelCount = count;
  AboutInfo.PictureResource = pictureResource;
}

void TVxAbout::ShowAbout() {
  // Form stays set for the whole local loop, so a second call while the box is open returns at
  // once.
  if (Form) return;
  // The QPointer turns null if the form is destroyed while the loop runs, and the later delete
  // then deletes null.
  QPointer<TVxAboutForm> form = CreateOwned<TVxAboutForm>(MainForm(), AboutInfo);
  Form = form;
  form->setWindowModality(Qt::ApplicationModal);
  form->adjustSize();
  if (QWidget *main = MainForm())
    form->move(main->geometry().center() - QPoint(form->width() / 2, form->height() / 2));
  QEventLoop loop;
  connect(form, &TVxAboutForm::Closed, &loop, &QEventLoop::quit);
  // Destruction also quits the loop, so ShowAbout returns even when the form goes away without a
  // close event.
  connect(form, &QObject::destroyed, &loop, &QEventLoop::quit);
  form->show();
  loop.exec();
  Form = nullptr;
  delete form.data();
}

void TVxAbout::Localize() {
  if (AboutMenuItem) AboutMenuItem->setText(Text(47));
}
