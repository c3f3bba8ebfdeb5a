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
#include <array>
#include <functional>
#include <memory>

namespace toolkit {

// What the tooltip's times run on: the wait before it shows, the time it
// stays and the watch on its control's place while it is shown. The event
// loop's timers by default; a test puts a clock of its own in their place
// and moves it on by hand, so that the times are measured exactly and not
// as a loaded machine delivers timers.
class TooltipClock {
 public:
  enum Timing { kWait, kDisplay, kWatch, kTimingCount };
  TooltipClock() = default;
  TooltipClock(const TooltipClock&) = delete;
  TooltipClock& operator=(const TooltipClock&) = delete;
  virtual ~TooltipClock();
  // Calls `due` once, `ms` from now, in place of what `timing` had pending.
  virtual void start(Timing timing, int ms, std::function<void()> due) = 0;
  virtual void stop(Timing timing) = 0;
};

// The event loop's timers: single-shot QTimers.
class EventLoopTooltipClock final : public TooltipClock {
 public:
  void start(Timing timing, int ms, std::function<void()> due) override;
  void stop(Timing timing) override;

 private:
  std::array<QTimer, kTimingCount> timers_;
};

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
  // Runs the times on `clock` from now on; null: the event loop's.
  void setClock(std::unique_ptr<TooltipClock> clock);

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void wake();
  void restartWait(QWidget* widget, int ms);
  void watch();
  void watchAgainLater();
  void hide();

  std::unique_ptr<TooltipClock> clock_;
  QPointer<QWidget> over_;  // the hint control the pointer is on, if any
  bool shownThisVisit_ = false;
};

}  // namespace toolkit
