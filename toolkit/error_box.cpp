#include "toolkit/error_box.h"

#include <QAccessibleWidget>
#include <QApplication>
#include <QLabel>
#include <QMessageBox>
#include <QPointer>
#include <QTimer>

#include "toolkit/accessible_control.h"
#include "toolkit/application_core.h"

namespace toolkit {

namespace {

// Known to Qt by a class name of its own: Qt 6.8's widget factory makes its
// own interface for every QMessageBox before any other factory is asked.
class ErrorBox final : public QMessageBox {
  Q_OBJECT

 public:
  ErrorBox(const QString& text, QWidget* parent)
      : QMessageBox(QMessageBox::Critical, QString(), text, QMessageBox::Ok) {
    installAccessibleInterface<ErrorBox, AccessibleErrorBox>();
    // The parent only now, with the window flags QMessageBox chose: with
    // assistive technology listening, the interface is made when the box
    // gets its parent, and the factory must see an ErrorBox then.
    setParent(parent, windowFlags());
  }

  QLabel* message() const { return findChild<QLabel*>(QStringLiteral("qt_msgbox_label")); }

 private:
  // The box is an alert labelled by its message. Screen readers show an
  // alert on the braille line by its label and name only: Orca 43 and 48
  // both put an alert's other texts into speech alone, so a braille reader
  // would never meet the message. Labelled by it, the alert shows it; the
  // message, labelling the box, is no longer read a second time on its own.
  class AccessibleErrorBox final : public QAccessibleWidget {
   public:
    explicit AccessibleErrorBox(ErrorBox* box)
        : QAccessibleWidget(box, QAccessible::AlertMessage) {}

    QList<QPair<QAccessibleInterface*, QAccessible::Relation>> relations(
        QAccessible::Relation match) const override {
      auto found = QAccessibleWidget::relations(match);
      QLabel* message = static_cast<ErrorBox*>(widget())->message();
      if ((match & QAccessible::Label) && message && !message->text().isEmpty()) {
        found.append({QAccessible::queryAccessibleInterface(message), QAccessible::Label});
      }
      return found;
    }
  };
};

}  // namespace

void showErrorBox(const std::string& caption, const std::string& text) {
  const QPointer<QWidget> previous = QApplication::activeWindow();
  ErrorBox box(QString::fromStdString(text), previous);
  // The message's side of the relation: it labels the box.
  if (QLabel* message = box.message()) message->setBuddy(&box);
  // An empty caption would be filled with the program's name by the window
  // system; a blank shows nothing.
  box.setWindowTitle(caption.empty() ? QStringLiteral(" ") : QString::fromStdString(caption));
  // The legacy title once the box is on the screen: making its native
  // window any earlier would change how the window manager takes the box.
  QTimer::singleShot(0, &box, [&box] { platform().setLegacyTitle(box); });
  box.setTextFormat(Qt::PlainText);
  box.setWindowModality(Qt::ApplicationModal);
  box.setLayoutDirection(Qt::LeftToRight);
  box.exec();
  if (previous) {
    previous->activateWindow();
    previous->raise();
  }
}

}  // namespace toolkit

#include "error_box.moc"
