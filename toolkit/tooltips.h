// Shows a control's hint as a tooltip: after the pointer has rested on it
// for the wait time, only while it is enabled and its window active, for the
// display time, and once per visit of the pointer. It goes as soon as its
// control is no longer under the pointer, whatever moved (the pointer, the
// control, its window). Which controls get a hint is the form's business;
// the event core calls dismiss() on every key and click.
#pragma once

#include <QObject>
#include <QPointer>
#include <QTimer>
#include <QWidget>

namespace toolkit {

class TooltipController final : public QObject {
 public:
  static constexpr int kWaitMs = 500;
  static constexpr int kWaitWhileShownMs = 0;
  static constexpr int kDisplayMs = 2500;
  // How often a shown tip checks that its control is still under the
  // pointer: a control moves with its window, its scroll area, a layout,
  // and none of those tells the control.
  static constexpr int kWatchMs = 50;

  // Needs the Qt application; sets the tooltip colours (clInfoBk, clInfoText).
  TooltipController();
  void attach(QWidget* widget, const QString& text);
  // Takes the tooltip colours from the desktop's palette again, when its
  // colours have changed.
  void applyDesktopColours();
  // A click or a key anywhere removes the tooltip at once.
  void dismiss();

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void wake();
  void restartWait(QWidget* widget, int ms);
  void watch();

  QTimer wait_;
  QTimer watch_;
  QPointer<QWidget> over_;  // the hint control the pointer is on, if any
  bool shownThisVisit_ = false;
};

}  // namespace toolkit
