// A form's top-level window: the caption, the frame and its outer size, the
// colour and font, the scroll area its controls sit on, and the focus at the
// first activation. It tells whoever set onClosed that it was closed; what
// closing means is the form's business.
#pragma once

#include <QPointer>
#include <QScrollArea>
#include <QSize>
#include <QWidget>
#include <functional>

#include "toolkit/core/form_definition.h"

namespace toolkit {

class FormWindow final : public QWidget {
 public:
  // `rightToLeft`: the desktop reads right to left (see Platform).
  FormWindow(const FormDefinition& definition, double scale, bool rightToLeft);

  // The area the controls sit on.
  QWidget* client() const { return client_; }
  // Sets the first control of the tab order; it takes the focus, with its
  // whole text selected, when the window is first activated.
  void setFirstFocus(QWidget* widget) { firstFocus_ = widget; }
  // Fits the scroll area's content to the area the controls cover.
  void updateScrollArea();
  // The desktop's density changed by `ratio` while the window is open; the
  // window keeps the density it was laid out for (see Platform). A window
  // manager that rescales its windows along with the desktop (KWin on
  // Xwayland, for its scale) gives this one its old size times `ratio`, just
  // before or after saying so: the window gets back the size it had, and so
  // stays the window it was rather than its old drawing in the corner of a
  // larger one. Sizes the user gives it are its own.
  void keepSizeThroughDensityChange(double ratio);

  std::function<void()> onClosed;
  // Told when the desktop's colours have changed while the window is open,
  // once the window has taken its own: the controls on it take theirs.
  std::function<void()> onDesktopColoursChanged;

 protected:
  bool event(QEvent* event) override;
  void closeEvent(QCloseEvent* event) override;

 private:
  void fitOuterSize();
  void giveSizeBack(QSize own);
  void takeFocus();
  void applyDesktopColours();

  QScrollArea* scroll_;
  QWidget* client_;
  QPointer<QWidget> firstFocus_;
  QSize outerSize_;
  Color color_;
  bool activated_ = false;
  bool frameFitted_ = false;
  // The size before the last resize other than a size given back, the
  // ratio of a density change told before the window manager rescaled the
  // window (0: none pending), and the size the window is giving itself back
  // (invalid: none).
  QSize sizeBeforeResize_;
  double pendingDensityRatio_ = 0;
  QSize givenBack_;
};

}  // namespace toolkit
