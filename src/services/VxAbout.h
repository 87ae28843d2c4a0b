#pragma once
// The about box: a picture with a table of labels laid over it, in tabs.

#include <QAction>
#include <QImage>
#include <QKeyEvent>
#include <QLabel>
#include <QString>
#include <QTabBar>
#include <QUrl>
#include <QWidget>
#include <cstdint>
#include <functional>
#include <span>
#include <vector>

#include "framework/VxForms.h"
#include "framework/VxModule.h"

// Where a label's text comes from.
enum class TVxAboutText : uint8_t {
  // A numbered string: the row's String.
  String,
  // The program's version text.
  Version,
  // The row's Literal, UTF-8.
  Literal,
};

// One label of the about box. Positions and sizes are in picture pixels.
struct TVxAboutLabelInfo {
  static constexpr uint32_t Bold = 1;
  // Right of the previous row, at its top; Left and Top are ignored.
  static constexpr uint32_t SameLine = 2;
  // The text is an address: the label shows its host, opens it when clicked.
  static constexpr uint32_t Link = 4;
  static constexpr uint32_t WordWrap = 8;
  static constexpr uint32_t RightJustify = 16;
  static constexpr uint32_t Colon = 32;
  static constexpr uint32_t White = 64;
  // Every tab shows the row.
  static constexpr int32_t EveryTab = -1;

  TVxAboutText Kind = TVxAboutText::Literal;
  // For TVxAboutText::String, e.g. [] { return Text(156); }.
  QString (*String)() = nullptr;
  const char *Literal = nullptr;
  uint32_t Flags = 0;
  int32_t Left = 0;    // 0: not given
  int32_t Top = 0;     // 0: not given
  int32_t Width = 0;   // 0: sized to the text
  int32_t Height = 0;  // 0: sized to the text
  float Spacing = 0;   // extra space above the row, in line heights
  int32_t Tab = 0;
};

struct TVxAboutInfo {
  std::span<const TVxAboutLabelInfo> Labels;
  int32_t LabelCount = 0;
  // A resource of the program (":/" + name).
  QString PictureResource;
  QString VersionText;
  std::function<void(const QUrl &)> OpenAddress;
};

// The host part of an address ("scheme://name/rest" gives "name"); empty
// when it has no colon.
QString LinkCaption(const QString &address);

// Paints the about picture stretched over the whole control.
class TVxLogoBackground : public QWidget {
  Q_OBJECT
 public:
  explicit TVxLogoBackground(QWidget *parent);

  // False when the resource is missing or not a picture.
  bool LoadPicture(const QString &resourceName);
  QImage Picture;

 protected:
  void paintEvent(QPaintEvent *event) override;
};

// A label of the about box, remembering its tab.
class TVxAboutLabel : public QLabel {
  Q_OBJECT
 public:
  using QLabel::QLabel;
  int32_t Tab = 0;
  std::function<void()> OnClick;

 protected:
  void mouseReleaseEvent(QMouseEvent *event) override;
};

class TVxAboutForm : public TVxForm {
  Q_OBJECT
 public:
  TVxAboutForm(QWidget *owner, const TVxAboutInfo &info);

  void Localize() override;
  void AboutTabControlChange();
  void LinkLabelClick(TVxAboutLabel *label);
  // A new tab for a number above 0 that no tab carries yet.
  void EnsureTab(int32_t number);
  static QString TabCaption(int32_t number);

  QTabBar *AboutTabControl = nullptr;
  TVxLogoBackground *Background = nullptr;
  std::vector<TVxAboutLabel *> Labels;

 signals:
  void Closed();

 protected:
  bool eventFilter(QObject *watched, QEvent *event) override;
  void keyPressEvent(QKeyEvent *event) override;
  void closeEvent(QCloseEvent *event) override;

 private:
  void BuildLabels(int pictureWidth);

  TVxAboutInfo Info;
};

class TVxAbout : public TVxModule {
  Q_OBJECT
 public:
  explicit TVxAbout(QObject *owner);

  void SetAboutInfo(std::span<const TVxAboutLabelInfo> labels, int32_t count,
                    const QString &pictureResource);
  // Shows the about box modally; a new one each time.
  void ShowAbout();
  void Localize() override;

  QAction *AboutMenuSeparator = nullptr;
  QAction *AboutMenuItem = nullptr;
  TVxAboutInfo AboutInfo;
  // Set while the box is shown, for tests.
  TVxAboutForm *Form = nullptr;
};
