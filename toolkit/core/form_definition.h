// Reads a stored form definition (JSON) into plain data and checks it: every
// class, property and value must be known, so that a broken definition fails
// when the form is created, naming the control and the property, instead of
// misbehaving later. Building widgets from the data is the form's business.
#pragma once

#include <any>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "toolkit/core/definition_values.h"

namespace toolkit {

struct FontDefinition {
  std::string name = "MS Sans Serif";
  int height = -11;  // negative: character height in pixels; positive: cell height
  Color color = Color::WindowText;
  bool bold = false;
  bool italic = false;
  bool underline = false;
  bool strikeOut = false;

  bool operator==(const FontDefinition&) const = default;
};

// What every control's definition holds, and the part its own class reads
// (a label's caption, a box's mask: see that class's file pair).
struct ControlDefinition {
  std::string className;  // the control class that builds it, one the reader knew
  std::string name;
  int left = 0;
  int top = 0;
  int width = 0;
  int height = 0;
  bool visible = true;
  bool enabled = true;
  FontDefinition font;
  bool parentFont = true;
  // The control's name to assistive technology where no label names it
  // (FocusControl); empty: the labels' captions, or none.
  std::string accessibleName;
  // What assistive technology hears each time the control is shown, once
  // the event that showed it is handled: what the controls named here say
  // in an announcement, in this order. Empty: nothing.
  std::vector<std::string> accessibleAnnouncement;
  // The same, each time the program hides the control.
  std::vector<std::string> accessibleAnnouncementWhenHidden;
  std::string hint;
  bool showHint = false;
  bool parentShowHint = true;
  // The class's own part, as its class's properties made it.
  std::any ownPart;

  // That part, read by its class, which knows its type.
  template <typename Part>
  const Part& own() const {
    return std::any_cast<const Part&>(ownPart);
  }
};

enum class BorderStyle { Sizeable, Single, Dialog, None };
enum class WindowState { Normal, Maximized, Minimized };

struct FormDefinition {
  std::string className;
  std::string name;
  std::string caption;
  int left = 0;
  int top = 0;
  int width = 0;
  int height = 0;
  Color color = Color::BtnFace;
  FontDefinition font;
  BiDiMode biDiMode = BiDiMode::LeftToRight;
  int pixelsPerInch = 96;
  std::string icon;  // name of a stored icon; empty: the application's
  bool showHint = false;
  bool autoScroll = true;
  bool scaled = true;
  BorderStyle borderStyle = BorderStyle::Sizeable;
  WindowState windowState = WindowState::Normal;
  std::vector<ControlDefinition> controls;  // in creation order
};

// What a control class reads into its own part of a definition
// (toolkit/core/properties.h).
class ControlProperties;

// The control classes a definition may name: the properties of the class
// written `className`, or null where no such class is known.
using ControlClassLookup = std::function<const ControlProperties*(std::string_view className)>;

// Parses and checks a definition. Throws Exception whose message names the
// form or control and the property at fault, e.g. "Label1.Left: expected an
// integer"; a control's class must be one `classes` knows. Handler names are
// checked later, against the form's handlers.
FormDefinition readFormDefinition(std::string_view json, const ControlClassLookup& classes);

}  // namespace toolkit
