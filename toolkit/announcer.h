// What a form says to assistive technology when something appears, with
// nothing shown on the screen. A screen reader speaks the changes of the
// control that holds the focus; a lesson's step shows its result elsewhere
// and leaves the focus with no control, so the result would go unheard.
//
// How it reaches the screen reader, as measured with Orca 43 on Qt 6.4's
// bridge to AT-SPI: an object of role notification that becomes showing is
// spoken, whatever holds the focus ("уведомление", then its name). The other
// ways readers document do not get through: an accessible description change
// arrives with the object in place of the text and is dropped, Orca 43 has
// no handler for the newer announcement signal, and its live regions are
// for web documents only. So the announcer is an empty widget of that role:
// to say a text it takes the text as its name and is shown anew.
//
// From Qt 6.8 on the bridge sends AT-SPI's announcement signal, and Orca 48
// says its text as it stands: there the platform announces it
// (Platform::announce), and the widget is never shown.
#pragma once

#include <QHash>
#include <QString>
#include <QWidget>
#include <functional>

namespace toolkit {

class Announcer final : public QWidget {
 public:
  explicit Announcer(QWidget* parent);

  // Says the text now.
  void say(const QString& text);
  // Each time `shown` is shown, says what `compose` returns once the event
  // that showed it has been handled: a step that shows a caption before it
  // fills the boxes is heard with the boxes filled. Nothing is said if
  // `shown` is hidden again by then.
  void sayWhenShown(QWidget* shown, std::function<QString()> compose);

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  QHash<QObject*, std::function<QString()>> composers_;
};

}  // namespace toolkit
