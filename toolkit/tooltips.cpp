#include "toolkit/tooltips.h"

#include <QApplication>
#include <QCursor>
#include <QEvent>
#include <QToolTip>
#include <utility>

#include "toolkit/appearance.h"

namespace toolkit {

TooltipClock::~TooltipClock() = default;

void EventLoopTooltipClock::start(Timing timing, int ms, std::function<void()> due) {
  QTimer& timer = timers_.at(timing);
  timer.disconnect();
  timer.setSingleShot(true);
  QObject::connect(&timer, &QTimer::timeout, &timer, std::move(due));
  timer.start(ms);
}

void EventLoopTooltipClock::stop(Timing timing) { timers_.at(timing).stop(); }

TooltipController::TooltipController() : clock_(std::make_unique<EventLoopTooltipClock>()) {
  applyDesktopColours();
}

void TooltipController::applyDesktopColours() {
  QPalette tips = QToolTip::palette();
  tips.setColor(QPalette::ToolTipBase, qtColor(Color::InfoBk));
  tips.setColor(QPalette::ToolTipText, qtColor(Color::InfoText));
  QToolTip::setPalette(tips);
}

void TooltipController::attach(QWidget* widget, const QString& text) {
  widget->setProperty("toolkitHint", text);
  widget->setMouseTracking(true);
  widget->installEventFilter(this);
}

void TooltipController::setClock(std::unique_ptr<TooltipClock> clock) {
  dismiss();
  clock_ = clock ? std::move(clock) : std::make_unique<EventLoopTooltipClock>();
}

void TooltipController::dismiss() {
  clock_->stop(TooltipClock::kWait);
  hide();
}

void TooltipController::hide() {
  clock_->stop(TooltipClock::kDisplay);
  clock_->stop(TooltipClock::kWatch);
  if (!QToolTip::isVisible()) return;
  // hideText() fades the tip out after a delay; a click, a key or the end
  // of the display time removes it at once, so the tip window itself is
  // hidden.
  QToolTip::hideText();
  for (QWidget* w : QApplication::topLevelWidgets()) {
    if (w->objectName() == QLatin1String("qtooltip_label")) w->hide();
  }
}

void TooltipController::restartWait(QWidget* widget, int ms) {
  over_ = widget;
  clock_->start(TooltipClock::kWait, ms, [this] { wake(); });
}

bool TooltipController::eventFilter(QObject* watched, QEvent* event) {
  auto* widget = static_cast<QWidget*>(watched);
  switch (event->type()) {
    case QEvent::ToolTip:
      return true;  // Qt's own timing would show it again after every move
    case QEvent::Enter:
      // Qt also sends Enter when a tooltip window opens or closes, without a
      // Leave: only a real arrival starts a visit.
      if (over_ != widget) {
        shownThisVisit_ = false;
        restartWait(widget, QToolTip::isVisible() ? kWaitWhileShownMs : kWaitMs);
      }
      break;
    case QEvent::MouseMove:
      if (!shownThisVisit_) restartWait(widget, kWaitMs);  // the pointer is not at rest yet
      break;
    case QEvent::Leave:
      if (over_ == widget) {
        over_ = nullptr;
        shownThisVisit_ = false;
        dismiss();
      }
      break;
    default:
      break;
  }
  return false;
}

void TooltipController::wake() {
  QWidget* widget = over_;
  if (!widget || shownThisVisit_ || !widget->isEnabled() || !widget->isVisible() ||
      !widget->isActiveWindow()) {
    return;
  }
  const QPoint pointer = QCursor::pos();
  if (!widget->rect().contains(widget->mapFromGlobal(pointer))) return;
  shownThisVisit_ = true;
  // Qt's own display time (10 s at the least for a text this short) never
  // comes: the controller's clock hides the tip first.
  QToolTip::showText(pointer, widget->property("toolkitHint").toString(), widget);
  clock_->start(TooltipClock::kDisplay, kDisplayMs, [this] { hide(); });
  watchAgainLater();
}

void TooltipController::watchAgainLater() {
  clock_->start(TooltipClock::kWatch, kWatchMs, [this] { watch(); });
}

// The visit ends when the control is no longer under the pointer, even if
// the pointer never moved.
void TooltipController::watch() {
  if (!QToolTip::isVisible()) return;
  QWidget* widget = over_;
  if (widget && widget->isVisible() &&
      widget->rect().contains(widget->mapFromGlobal(QCursor::pos()))) {
    watchAgainLater();
    return;
  }
  over_ = nullptr;
  shownThisVisit_ = false;
  dismiss();
}

}  // namespace toolkit
