// The base of every control on a form: its widget, set up from the part of
// the definition all controls share (name, font, place, state, hint), the
// focus rule for hiding and disabling, the one for Tab, and the reading
// direction. What a control shows and how it reacts is its own class's
// business.
#pragma once

#include <string>

#include "toolkit/component.h"

class QWidget;

namespace toolkit {
struct ControlDefinition;

// What a control needs from its form while it builds itself.
struct ControlContext {
  QWidget* parent;            // the form's client area, on which every control sits
  double scale;               // scaling at creation: 1 where nothing scales
  bool rightToLeft;           // the desktop reads right to left (see Platform)
  bool formShowHint;          // the form's ShowHint, taken over with ParentShowHint
  const THandlers& handlers;  // the form's handlers, for the events a control binds
};

// Whether a control set up by `d` reads right to left: only where the
// desktop does, and then as its parent does unless it sets its own mode.
bool readsRightToLeft(const ControlDefinition& d, const ControlContext& context);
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
  // For a control that takes the focus: a click gives it the focus always,
  // Tab and Backtab only when its definition's TabStop is on.
  void setTabStop(bool tabStop);

 private:
  void keepFocusOffThisControl();

  QWidget* widget_;
};
