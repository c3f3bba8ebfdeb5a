// The toolkit's Qt side: the application core with its protected event
// handling, the form's window and the control widgets. Only toolkit sources
// and tests include this; programs use forms.h and application.h.
#pragma once

#include <QApplication>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QTimer>
#include <QWidget>
#include <functional>

#include "toolkit/form_definition.h"
#include "toolkit/forms.h"
#include "toolkit/mask_model.h"

namespace toolkit {

// Runs code of ours that Qt called (a handler, a check) so that nothing
// thrown crosses Qt's frames: what escapes goes to the application object's
// error display. Returns false if something was thrown.
bool runProtected(const std::function<void()>& code);

// The system beep; every refusal and failed check sounds it through here.
void beep();

// Whether the desktop asks for right-to-left reading of controls that are
// set up for it. This platform has no such setting: off unless a test sets it.
bool middleEastEnabled();

enum class ShowCommand { AsDefined, Maximized, Minimized };
// How the launcher asked the main window to be first shown. Linux launchers
// pass no such request, so: as the definition says, unless a test sets it.
ShowCommand startupShowCommand();

QColor qtColor(Color color);
// Name, font, geometry, enabled and visible state shared by every control.
void setUpControlWidget(QWidget* widget, const ControlDefinition& control, double scale);
// `scale` applies to pixel heights only; see TForm's scaling at creation.
// A family missing here is replaced by its stand-in.
QFont qtFont(const FontDefinition& font, double scale);
// A stored image, read as the format its name ends with. Qt's probing of the
// format is off: it would load every image-format plugin (GIF, ICO, JPEG,
// with libjpeg) to ask each about two small XPM pictures.
QImage storedImage(const QString& path);
// The images of a stored icon (e.g. MAINICON); with `size`, only that size.
QIcon storedIcon(const QString& name, int size = 0);

// A widget whose focus may not be taken away while it objects: the
// application core asks it before delivering an event that would move the
// focus elsewhere (a click on another control, Tab, a mnemonic).
class FocusLeaveCheck {
 public:
  virtual ~FocusLeaveCheck() = default;
  // Throws (after beeping and showing the fault) when the focus must stay.
  virtual void checkFocusLeave() = 0;
};

class TooltipController;

class ApplicationCore final : public QApplication {
 public:
  ApplicationCore(int& argc, char** argv);
  ~ApplicationCore() override;

  // The running core, or null when the application is not ours.
  static ApplicationCore* instance() {
    return dynamic_cast<ApplicationCore*>(QCoreApplication::instance());
  }

  bool notify(QObject* receiver, QEvent* event) override;

  TooltipController& tooltips() { return *tooltips_; }

 private:
  FocusLeaveCheck* focusLeaveCheckFor(QObject* receiver, QEvent* event) const;

  std::unique_ptr<TooltipController> tooltips_;
};

// Shows a control's hint as a tooltip: after the pointer has rested on it for
// the wait time, only while it is enabled and its window active, for the
// display time, and once per visit of the pointer.
class TooltipController final : public QObject {
 public:
  static constexpr int kWaitMs = 500;
  static constexpr int kWaitWhileShownMs = 0;
  static constexpr int kDisplayMs = 2500;

  TooltipController();
  void attach(QWidget* widget, const QString& text);
  // A click or a key anywhere removes the tooltip at once.
  void dismiss();

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void wake();
  void restartWait(QWidget* widget, int ms);

  QTimer wait_;
  QPointer<QWidget> over_;  // the hint control the pointer is on, if any
  bool shownThisVisit_ = false;
};

// The form's top-level window: the caption, the frame, the colour and font,
// and the scroll area its controls sit on.
class FormWindow final : public QWidget {
 public:
  FormWindow(TForm& form, const FormDefinition& definition, double scale);

  QWidget* client() const { return client_; }
  // Sets the first control of the tab order; it takes the focus, with its
  // whole text selected, when the window is first activated.
  void setFirstFocus(QWidget* widget) { firstFocus_ = widget; }
  // The window itself takes the focus, so that no control has it.
  void takeFocus();
  // Fits the scroll area's content to the area the controls cover.
  void updateScrollArea();

 protected:
  bool event(QEvent* event) override;
  void closeEvent(QCloseEvent* event) override;

 private:
  void fitOuterSize();

  TForm& form_;
  QScrollArea* scroll_;
  QWidget* client_;
  QPointer<QWidget> firstFocus_;
  QSize outerSize_;
  bool activated_ = false;
  bool frameFitted_ = false;
};

class ButtonWidget final : public QPushButton {
 public:
  ButtonWidget(TButton& button, QWidget* parent);

 protected:
  void keyPressEvent(QKeyEvent* event) override;

 private:
  TButton& button_;
};

// The masked edit box. Every way text can enter (keys, the clipboard, the
// X selection, input methods) goes through the model; Qt's own editing, undo,
// input mask and drops are never used. Qt still draws, moves the caret
// between positions and serves assistive technology from text(), which is
// always the whole text.
class MaskEditWidget final : public QLineEdit, public FocusLeaveCheck {
 public:
  MaskEditWidget(MaskModel model, bool autoSelect, QWidget* parent);

  MaskModel& model() { return model_; }
  // Shows what the model holds: text and highlight.
  void showModel();

  void checkFocusLeave() override;

 protected:
  void keyPressEvent(QKeyEvent* event) override;
  void inputMethodEvent(QInputMethodEvent* event) override;
  void focusInEvent(QFocusEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void mouseDoubleClickEvent(QMouseEvent* event) override;
  void contextMenuEvent(QContextMenuEvent* event) override;

 private:
  void typeText(const QString& text);
  void pasteText(const QString& text);
  void copyToClipboard();
  void cutToClipboard();
  int positionAt(const QPoint& point);
  int unitsBefore(int position) const;

  MaskModel model_;
  bool autoSelect_;
  bool afterFailedCheck_ = false;
  int dragAnchor_ = -1;
};

}  // namespace toolkit
