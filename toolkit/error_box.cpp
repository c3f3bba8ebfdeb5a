#include "toolkit/error_box.h"

#include <QApplication>
#include <QMessageBox>
#include <QPointer>
#include <QTimer>

#include "toolkit/application_core.h"

namespace toolkit {

void showErrorBox(const std::string& caption, const std::string& text) {
  const QPointer<QWidget> previous = QApplication::activeWindow();
  QMessageBox box(QMessageBox::Critical, QString(), QString::fromStdString(text), QMessageBox::Ok,
                  previous);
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
