#include "toolkit/form_window.h"

#include <QAccessibleWidget>
#include <QCloseEvent>
#include <QGuiApplication>
#include <QResizeEvent>
#include <QScreen>
#include <QScrollBar>
#include <algorithm>
#include <cmath>
#include <optional>

#include "toolkit/accessible_control.h"
#include "toolkit/appearance.h"
#include "toolkit/application_core.h"
#include "toolkit/platform.h"

namespace toolkit {

namespace {

// A form's window is an application window to assistive technology, not a
// plain panel.
class AccessibleFormWindow final : public QAccessibleWidget {
 public:
  explicit AccessibleFormWindow(FormWindow* window)
      : QAccessibleWidget(window, QAccessible::Window) {}
};

// Where a window of `size` stands in `area` nearest to its designed place:
// moved in by as little as it needs.
QPoint keptWithin(const QRect& area, const QPoint& designed, const QSize& size) {
  const int x = std::min(designed.x(), area.x() + area.width() - size.width());
  const int y = std::min(designed.y(), area.y() + area.height() - size.height());
  return {std::max(x, area.x()), std::max(y, area.y())};
}

// Whether a window manager that scales its windows by `ratio` turned the
// size `before` into `now`: each side to within its rounding.
bool scaledBy(const QSize& before, const QSize& now, double ratio) {
  const auto near = [ratio](int from, int to) { return std::abs(from * ratio - to) <= 2.0; };
  return before.isValid() && near(before.width(), now.width()) &&
         near(before.height(), now.height());
}

struct Placement {
  QPoint place;
  QSize outerSize;
};

// The designed place counts from the primary monitor's top-left corner, as
// the desktop's own programs open there, and the framed window stands
// wholly in that monitor's available area (panels left out). Scaled with
// the screen, it may be larger than that area (large text, a projector):
// it is then given the area's size, so that the title bar with its buttons
// stays on the monitor, and the form's scroll bars reach the rest. At a
// fractional scale the frame and the client are each rounded to whole
// pixels, which can make the framed window a pixel larger than its scaled
// size: one device-independent pixel is kept in reserve there.
Placement placeOnScreen(const QPoint& designed, const QSize& outerSize) {
  const QScreen* screen = QGuiApplication::primaryScreen();
  if (!screen) return {designed, outerSize};
  const double ratio = screen->devicePixelRatio();
  const int reserve = std::abs(ratio - std::round(ratio)) > 0.01 ? 1 : 0;
  const QRect area = platform().availableArea(*screen);
  const QSize size = outerSize.boundedTo(area.size() - QSize(reserve, reserve));
  return {keptWithin(area, screen->geometry().topLeft() + designed, size + QSize(reserve, reserve)),
          size};
}

}  // namespace

FormWindow::FormWindow(const FormDefinition& d, double scale, bool rightToLeft)
    : scroll_(new QScrollArea(this)), client_(new QWidget) {
  installAccessibleInterface<FormWindow, AccessibleFormWindow>();

  setObjectName(QString::fromStdString(d.name));
  setWindowTitle(QString::fromStdString(d.caption));
  setAttribute(Qt::WA_DeleteOnClose, false);
  // The window may hold the focus itself, so that no control has it, but
  // neither Tab nor a click gives it the focus.
  setFocusPolicy(Qt::NoFocus);

  color_ = d.color;
  applyDesktopColours();
  setAutoFillBackground(true);
  // The window's own font keeps its point size; where nothing scales, that
  // is exactly its pixel height.
  setFont(scale == 1.0 ? qtFont(d.font, 1.0) : atPointSize(d.font, d.pixelsPerInch));
  if (rightToLeft && d.biDiMode == BiDiMode::RightToLeft) setLayoutDirection(Qt::RightToLeft);

  Qt::WindowFlags flags =
      Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint;
  if (d.borderStyle == BorderStyle::Sizeable || d.borderStyle == BorderStyle::Single) {
    flags |= Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint;
  }
  if (d.borderStyle == BorderStyle::None) flags = Qt::Window | Qt::FramelessWindowHint;
  setWindowFlags(flags);
  if (!d.icon.empty()) setWindowIcon(storedIcon(QString::fromStdString(d.icon), 32));

  scroll_->setFrameShape(QFrame::NoFrame);
  scroll_->setFocusPolicy(Qt::NoFocus);
  scroll_->setWidgetResizable(true);
  scroll_->setBackgroundRole(QPalette::Window);
  scroll_->setHorizontalScrollBarPolicy(d.autoScroll ? Qt::ScrollBarAsNeeded
                                                     : Qt::ScrollBarAlwaysOff);
  scroll_->setVerticalScrollBarPolicy(d.autoScroll ? Qt::ScrollBarAsNeeded
                                                   : Qt::ScrollBarAlwaysOff);
  scroll_->horizontalScrollBar()->setFocusPolicy(Qt::NoFocus);
  scroll_->verticalScrollBar()->setFocusPolicy(Qt::NoFocus);
  client_->setObjectName(QStringLiteral("client"));
  client_->setFocusPolicy(Qt::NoFocus);
  client_->setAutoFillBackground(false);
  scroll_->setWidget(client_);

  const Placement placement = placeOnScreen(QPoint(d.left, d.top), QSize(d.width, d.height));
  outerSize_ = placement.outerSize;
  move(placement.place);
  resize(outerSize_);
  if (d.borderStyle != BorderStyle::Sizeable) setFixedSize(outerSize_);
  if (d.windowState == WindowState::Maximized) setWindowState(Qt::WindowMaximized);
  if (d.windowState == WindowState::Minimized) setWindowState(Qt::WindowMinimized);
}

void FormWindow::updateScrollArea() {
  QRect covered;
  for (QWidget* w : client_->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
    covered |= w->geometry();
  }
  client_->setMinimumSize(covered.right() + 1, covered.bottom() + 1);
}

void FormWindow::takeFocus() { setFocus(Qt::OtherFocusReason); }

void FormWindow::keepSizeThroughDensityChange(double ratio) {
  pendingDensityRatio_ = 0;
  if (windowState() & (Qt::WindowMaximized | Qt::WindowFullScreen)) return;
  if (scaledBy(sizeBeforeResize_, size(), ratio)) {
    giveSizeBack(sizeBeforeResize_);
  } else {
    pendingDensityRatio_ = ratio;
  }
}

// The window's own size, taken back from a window manager's rescaling. Its
// resize is then told apart from the window manager's (see event()).
void FormWindow::giveSizeBack(QSize own) {
  if (size() == own) return;
  givenBack_ = own;
  resize(own);
}

// The definition gives the outer size, frame included; the frame is known
// only once the window manager has framed the window and declared the
// frame, and without one the client area is the whole. Only the size is
// asked for: the window manager has the window where it placed it.
void FormWindow::fitOuterSize() {
  if (frameFitted_ || !isVisible() ||
      (windowState() & (Qt::WindowMaximized | Qt::WindowFullScreen))) {
    return;
  }
  const std::optional<QMargins> frame = platform().declaredFrame(*this);
  if (!frame) return;
  const QSize frameSize(frame->left() + frame->right(), frame->top() + frame->bottom());
  if (frameSize.width() <= 0 && frameSize.height() <= 0) return;
  frameFitted_ = true;
  platform().resizeClientArea(*this, outerSize_ - frameSize);
}

void FormWindow::applyDesktopColours() {
  QPalette palette = this->palette();
  palette.setColor(QPalette::Window, qtColor(color_));
  setPalette(palette);
}

bool FormWindow::event(QEvent* event) {
  switch (event->type()) {
    case QEvent::ApplicationPaletteChange:
      // A colour the definition names by the desktop's name (clBtnFace)
      // is the desktop's new one; the colours set from the old would leave
      // the window half in each.
      applyDesktopColours();
      if (onDesktopColoursChanged) onDesktopColoursChanged();
      break;
    case QEvent::Resize: {
      const auto* resized = static_cast<QResizeEvent*>(event);
      if (givenBack_.isValid() && resized->size() == givenBack_) {
        // The window's own size given back: no rescaling by the window
        // manager, so nothing a later density notice may be matched with.
        // (Taken for one, a notice of the opposite ratio that comes before
        // the window manager's next rescaling would undo the giving back.)
        givenBack_ = QSize();
        sizeBeforeResize_ = QSize();
      } else {
        if (pendingDensityRatio_ != 0 &&
            scaledBy(resized->oldSize(), resized->size(), pendingDensityRatio_)) {
          // Given back once the window manager has finished its own change.
          QMetaObject::invokeMethod(
              this, [this, size = resized->oldSize()] { giveSizeBack(size); },
              Qt::QueuedConnection);
        }
        // A resize back to the size before the last one undoes it: KWin 6,
        // going back to 100 %, now and then doubles a window and takes it
        // back before the density's notice, and the notice then finds the
        // window as it was, not rescaled by its ratio.
        sizeBeforeResize_ = resized->size() == sizeBeforeResize_ ? QSize() : resized->oldSize();
      }
      pendingDensityRatio_ = 0;
      scroll_->setGeometry(rect());
      fitOuterSize();
      break;
    }
    case QEvent::Move:
    case QEvent::Show:
      scroll_->setGeometry(rect());
      fitOuterSize();
      break;
    case QEvent::WindowActivate:
      if (!activated_) {
        activated_ = true;
        if (firstFocus_ && firstFocus_->isEnabled() && firstFocus_->isVisible()) {
          // As if tabbed into: a box selects its whole text.
          firstFocus_->setFocus(Qt::TabFocusReason);
        } else {
          takeFocus();
        }
      }
      break;
    default:
      break;
  }
  return QWidget::event(event);
}

void FormWindow::closeEvent(QCloseEvent* event) {
  event->accept();
  if (onClosed) onClosed();
}

}  // namespace toolkit
