#include "toolkit/announcer.h"

#include <QAccessible>
#include <QEvent>
#include <QLabel>
#include <QMetaObject>
#include <QPointer>

#include "toolkit/accessible_control.h"
#include "toolkit/application_core.h"
#include "toolkit/platform.h"

namespace toolkit {

namespace {

class AccessibleAnnouncer final : public QAccessibleWidget {
 public:
  explicit AccessibleAnnouncer(Announcer* announcer)
      : QAccessibleWidget(announcer, QAccessible::Notification) {}
};

}  // namespace

// The platform's announcement, defined here beside its one caller: which way
// a text reaches the screen reader depends on Qt's version.
// What Qt 6.8 does: its bridge sends an announcement event as AT-SPI's
// announcement signal, which Orca 48 says as it stands, without a role word
// before it, and flashes on the braille line as a message of its own. Qt
// 6.4 has no such event: the platform declines, and the announcer shows its
// notification object anew instead (Announcer::say).
// Test: screen_reader_lesson and screen_reader_braille on Debian 13 (Orca
// 48); on Debian 12 the same tests hear the notification object.
bool Platform::announce(QWidget& source, const std::string& text) {
#if QT_VERSION >= QT_VERSION_CHECK(6, 8, 0)
  QAccessibleAnnouncementEvent event(&source, QString::fromStdString(text));
  QAccessible::updateAccessibility(&event);
  return true;
#else
  (void)source;
  (void)text;
  return false;
#endif
}

Announcer::Announcer(QWidget* parent) {
  installAccessibleInterface<Announcer, AccessibleAnnouncer>();
  setObjectName(QStringLiteral("announcer"));
  setFocusPolicy(Qt::NoFocus);
  setAttribute(Qt::WA_TransparentForMouseEvents);
  // Nothing to see: no size, nothing painted.
  setGeometry(0, 0, 0, 0);
  // The words are a label inside: Orca puts a notification's unrelated
  // labels on the braille line (its own name it only speaks), and speaks
  // them after its role.
  message_ = new QLabel(this);
  message_->setObjectName(QStringLiteral("announcement"));
  message_->setGeometry(0, 0, 0, 0);
  hide();
  // The parent only now: with assistive technology listening, the interface
  // is made when the widget gets its parent, and the factory must see an
  // Announcer then, not the QWidget under construction.
  setParent(parent);
}

void Announcer::say(const QString& text) {
  message_->setText(text);
  if (platform().announce(*this, text.toStdString())) return;
  // Where the desktop takes no announcement: shown anew, the object of role
  // notification is spoken with its name.
  hide();
  show();
}

void Announcer::sayWhen(QWidget* watched, Moment moment, std::function<QString()> compose) {
  composers_.insert(watched, Composer{moment, std::move(compose)});
  watched->installEventFilter(this);
}

bool Announcer::eventFilter(QObject* watched, QEvent* event) {
  const auto found = composers_.constFind(watched);
  if (found != composers_.constEnd() &&
      event->type() == (found->moment == Moment::Shown ? QEvent::Show : QEvent::Hide)) {
    QPointer<QWidget> widget = static_cast<QWidget*>(watched);
    const Moment moment = found->moment;
    QMetaObject::invokeMethod(
        this,
        [this, widget, moment] {
          if (!widget) return;
          // isHidden: hidden by the program, not along with its window.
          const bool still = moment == Moment::Shown
                                 ? widget->isVisible()
                                 : widget->isHidden() && widget->window()->isVisible();
          if (still) say(composers_.value(widget).compose());
        },
        Qt::QueuedConnection);
  }
  return QWidget::eventFilter(watched, event);
}

}  // namespace toolkit
