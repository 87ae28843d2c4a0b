#pragma once
// Controls the tools' option frames build alike. Option rows, the
// demonstration player and the tests find every control by its object name,
// so each control is named where it is made.

#include <QFrame>
#include <QLabel>
#include <QPushButton>
#include <QWidget>

namespace frameui {

template <class T>
T *Named(T *widget, const char *name) {
  widget->setObjectName(QLatin1String(name));
  return widget;
}

inline QLabel *NamedLabel(QWidget *parent, const char *name) {
  return Named(new QLabel(parent), name);
}

// How a frame's title stands out from the controls below it.
enum TTitleFont : unsigned { TitleBold = 1, TitleUnderline = 2 };

// The frame's heading, named TitleLabel; its text comes with Localize.
QLabel *TitleLabelIn(QWidget *frame, unsigned font);

// OkPanel: OkButton and CancelButton side by side on the left.
struct TOkPanel {
  QFrame *Panel = nullptr;
  QPushButton *Ok = nullptr;
  QPushButton *Cancel = nullptr;
};
TOkPanel OkPanelIn(QWidget *frame);

}  // namespace frameui
