#include "toolkit/announcer.h"

#include <QEvent>
#include <QMetaObject>
#include <QPointer>

#include "toolkit/accessible_control.h"
#include "toolkit/application_core.h"

namespace toolkit {

namespace {

class AccessibleAnnouncer final : public QAccessibleWidget {
 public:
  explicit AccessibleAnnouncer(Announcer* announcer)
      : QAccessibleWidget(announcer, QAccessible::Notification) {}
};

}  // namespace

Announcer::Announcer(QWidget* parent) {
  installAccessibleInterface<Announcer, AccessibleAnnouncer>();
  setObjectName(QStringLiteral("announcer"));
  setFocusPolicy(Qt::NoFocus);
  setAttribute(Qt::WA_TransparentForMouseEvents);
  // Nothing to see: no size, nothing painted.
  setGeometry(0, 0, 0, 0);
  hide();
  // The parent only now: with assistive technology listening, the interface
  // is made when the widget gets its parent, and the factory must see an
  // Announcer then, not the QWidget under construction.
  setParent(parent);
}

void Announcer::say(const QString& text) {
  setAccessibleName(text);
  if (platform().announce(*this, text.toStdString())) return;
  // Where the desktop takes no announcement: shown anew, the object of role
  // notification is spoken with its name.
  hide();
  show();
}

void Announcer::sayWhenShown(QWidget* shown, std::function<QString()> compose) {
  composers_.insert(shown, std::move(compose));
  shown->installEventFilter(this);
}

bool Announcer::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::Show && composers_.contains(watched)) {
    QPointer<QWidget> shown = static_cast<QWidget*>(watched);
    QMetaObject::invokeMethod(
        this,
        [this, shown] {
          if (shown && shown->isVisible()) say(composers_.value(shown)());
        },
        Qt::QueuedConnection);
  }
  return QWidget::eventFilter(watched, event);
}

}  // namespace toolkit
