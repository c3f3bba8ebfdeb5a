// The base of every control on a form: its widget, set up from the part of
// the definition all controls share (name, font, place, state, hint), the
// focus rule for hiding and disabling, the one for Tab, and the reading
// direction. What a control shows and how it reacts is its own class's
// business; each class names itself to forms by a ControlClass.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "toolkit/component.h"
#include "toolkit/core/form_definition.h"

class QWidget;

namespace toolkit {

// What a control needs from its form while it builds itself.
struct ControlContext {
  QWidget* parent;            // the form's client area, on which every control sits
  double scale;               // scaling at creation: 1 where nothing scales
  bool rightToLeft;           // the desktop reads right to left (see Platform)
  bool formShowHint;          // the form's ShowHint, taken over with ParentShowHint
  const THandlers& handlers;  // the form's handlers, for the events a control binds
};

// Whether a control reads right to left: only where the desktop does, and
// then in the mode of its own where it has one (BiDiMode), else as its
// parent does.
bool readsRightToLeft(const ControlContext& context, std::optional<BiDiMode> own = std::nullopt);

// What a control says in an announcement that names it: a label its
// caption, a box its text. A box's text reads as an item of a list, set off
// by a comma from an item just before it; anything else by a space.
struct AnnouncedText {
  std::string text;
  bool listItem;
};

}  // namespace toolkit

// Hiding or disabling the control that has the keyboard focus leaves the
// focus with the form's window itself.
class TControl : public TComponent {
 public:
  ~TControl() override;

  bool visible() const;
  void setVisible(bool visible);
  bool enabled() const;
  void setEnabled(bool enabled);

  // Whether the control takes the keyboard focus, and so a place in the tab
  // order of its form.
  virtual bool takesFocus() const = 0;
  // That place (TabOrder); -1: after the controls that have one, in
  // creation order.
  int tabOrder() const { return tabOrder_; }

  // What the control says, now, in an announcement that names it; nothing
  // where it has no part in one.
  virtual std::optional<toolkit::AnnouncedText> announced() const { return std::nullopt; }

  // Sets the control's colours from its definition and the desktop's
  // palette: at creation, and again when the desktop's colours change while
  // the window is open (a dark scheme chosen), after its form's window.
  virtual void applyDesktopColours() {}

  // The toolkit's own sources reach the widget through this; programs do not.
  QWidget* widget() const { return widget_; }

 protected:
  // Takes `widget`, made on context.parent, and sets it up from `definition`.
  TControl(TComponent& owner, const toolkit::ControlDefinition& definition, QWidget* widget,
           const toolkit::ControlContext& context);

  // The widget as the Qt class this control made it.
  template <typename W>
  W* widgetAs() const {
    return static_cast<W*>(widget_);
  }
  // For a control that takes the focus: its place in the tab order; a click
  // gives it the focus always, Tab and Backtab only when `tabStop` is on.
  void setTabStop(int tabOrder, bool tabStop);

 private:
  void keepFocusOffThisControl();

  QWidget* widget_;
  int tabOrder_ = -1;
};

namespace toolkit {

class ControlProperties;

// A control class as a form's definition names it: the name written there
// (TLabel), the properties of its own part of a definition, and what builds
// a control of it, owned by `owner`. Each class's file pair defines its
// own; control_classes.cpp lists them.
struct ControlClass {
  std::string_view name;
  const ControlProperties& properties;
  TControl* (*build)(TComponent& owner, const ControlDefinition& definition,
                     const ControlContext& context);
};

// The builder of a ControlClass for the control class T.
template <typename T>
TControl* newControl(TComponent& owner, const ControlDefinition& definition,
                     const ControlContext& context) {
  // The control registers with its owner as it is constructed; the owner
  // destroys it. The analyser does not follow that hand-over.
  return new T(owner, definition, context);  // NOLINT(clang-analyzer-cplusplus.NewDeleteLeaks)
}

}  // namespace toolkit
