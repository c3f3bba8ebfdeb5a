// What a form says to assistive technology when something appears, with
// nothing shown on the screen. A screen reader speaks the changes of the
// control that holds the focus; a lesson's step shows its result elsewhere
// and leaves the focus with no control, so the result would go unheard, and
// unseen on a braille display.
//
// How it reaches the screen reader, as measured with Orca 43 on Qt 6.4's
// bridge to AT-SPI: an object of role notification that becomes showing is
// spoken, whatever holds the focus (its role, then its name and the labels
// inside it), and the labels inside it, not its name, are flashed on the
// braille line for Orca's flash-message time. The other ways readers
// document do not get through: an accessible description change arrives
// with the object in place of the text and is dropped, Orca 43 has no
// handler for the newer announcement signal, and its live regions are for
// web documents only. So the announcer is an empty widget of that role with
// one label inside: to say a text it puts the text into the label and is
// shown anew.
//
// From Qt 6.8 on the bridge sends AT-SPI's announcement signal, which Orca
// 48 says as it stands and flashes on the braille line as a message of its
// own: there the platform announces it (Platform::announce, defined in
// announcer.cpp), and the widget is never shown.
#pragma once

#include <QHash>
#include <QString>
#include <QWidget>
#include <functional>

class QLabel;

namespace toolkit {

class Announcer final : public QWidget {
 public:
  explicit Announcer(QWidget* parent);

  enum class Moment { Shown, Hidden };

  // Says the text now.
  void say(const QString& text);
  // Each time `watched` is shown (or hidden by the program), says what
  // `compose` returns once the event that showed it has been handled: a step
  // that shows a caption before it fills the boxes is heard with the boxes
  // filled. Nothing is said if `watched` has changed back by then, nor for a
  // control hidden only because its window was.
  void sayWhen(QWidget* watched, Moment moment, std::function<QString()> compose);

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  struct Composer {
    Moment moment;
    std::function<QString()> compose;
  };
  QHash<QObject*, Composer> composers_;
  QLabel* message_ = nullptr;
};

}  // namespace toolkit
