/*
 * Turns the JSON text of a form into a FormDefinition, or throws at the first thing it does not
 * know. Property names are looked up in tables that map each to a setter, which converts the
 * value, checks it and stores it in the target. The form's own name, class and properties are read
 * first, then its controls one by one in list order. A control tries the shared table first and
 * then the properties of its class, found through the caller's lookup. A Place travels along so
 * that a failure can name where it happened.
 */
#include "toolkit/core/form_definition.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonParseError>
#include <QJsonValue>
#include <QSet>
#include <algorithm>
#include <functional>
#include <map>
#include <utility>

#include "toolkit/core/exceptions.h"
#include "toolkit/core/properties.h"

namespace toolkit {

namespace {

// Every text in this program is Unicode, so the character set a font names
// selects nothing; the names are still checked so that a typo fails.
void charset(const QJsonValue& v, const Place& at) {
  oneOf<int>(v, at, {{"DEFAULT_CHARSET", 0}, {"ANSI_CHARSET", 0}, {"RUSSIAN_CHARSET", 0}});
}

// Applies each key of `object` through `table`; an unknown key fails.
template <typename Target>
void applyProperties(Target& target, const QJsonObject& object, const Place& at,
                     const PropertyTable<Target>& table) {
  // QJsonObject iterates in sorted key order, not in the order written in the definition. So Font
  // is applied before ParentFont, but ParentShowHint before ShowHint, however the author arranged
  // them.
  for (auto it = object.begin(); it != object.end(); ++it) {
    const std::string key = it.key().toStdString();
    const auto setter = table.find(key);
    // The setter is dereferenced right after this, so the code relies on fail() not returning.
    if (setter == table.end()) (at / key).fail("unknown property");
    setter->second(target, it.value(), at / key);
  }
}

// Built on the first call and shared by later ones. A new font property needs an entry here, or
// applyProperties rejects it as unknown.
const PropertyTable<FontDefinition>& fontProperties() {
  static const PropertyTable<FontDefinition> table{
      {"Name",
       [](FontDefinition& f, const QJsonValue& v, const Place& at) {
         f.name = text(v, at);
         if (f.name.empty()) at.fail("expected a font name");
       }},
      {"Height",
       [](FontDefinition& f, const QJsonValue& v, const Place& at) {
         f.height = integer(v, at);
         // The sign carries meaning, so both directions are allowed: -11 and 13 pass, while 0,
         // -1001 and 1001 fail.
         if (f.height == 0 || f.height < -1000 || f.height > 1000) {
           at.fail("expected a height from -1000 to 1000, not 0");
         }
       }},
      {"Charset", [](FontDefinition&, const QJsonValue& v, const Place& at) { charset(v, at); }},
      {"Color",
       [](FontDefinition& f, const QJsonValue& v, const Place& at) { f.color = color(v, at); }},
      {"Style",
       [](FontDefinition& f, const QJsonValue& v, const Place& at) {
         if (!v.isArray()) at.fail("expected a list of styles");
         // Each entry only switches a flag on, so order and repeats do not matter, and an empty
         // list leaves the font plain.
         for (const QJsonValue s : v.toArray()) {
           switch (oneOf<int>(
               s, at, {{"fsBold", 0}, {"fsItalic", 1}, {"fsUnderline", 2}, {"fsStrikeOut", 3}})) {
             case 0:
               f.bold = true;
               break;
             case 1:
               f.italic = true;
               break;
             case 2:
               f.underline = true;
               break;
             // Stands for 3, fsStrikeOut. A fifth style added to the list above needs its own
             // case, or it would strike the text out.
             default:
               f.strikeOut = true;
               break;
           }
         }
       }},
  };
  return table;
}

// Starts from the defaults of FontDefinition, not from the form's font: a control whose Font gives
// only a Style still gets "MS Sans Serif" at height -11.
FontDefinition font(const QJsonValue& v, const Place& at) {
  if (!v.isObject()) at.fail("expected a font object");
  FontDefinition f;
  applyProperties(f, v.toObject(), at, fontProperties());
  return f;
}

using C = ControlDefinition;

// Properties that controls of every class accept. Font and ShowHint are each tied to their parent
// flag, which also has an entry of its own.
const PropertyTable<C>& commonControlProperties() {
  static const PropertyTable<C> table{
      {"Left", intMember<C>(&C::left, coordinate)},
      {"Top", intMember<C>(&C::top, coordinate)},
      {"Width", intMember<C>(&C::width, extent)},
      {"Height", intMember<C>(&C::height, extent)},
      {"Visible", boolMember<C>(&C::visible)},
      {"Enabled", boolMember<C>(&C::enabled)},
      {"Font", ownMember<C>(&C::font, &C::parentFont, font)},
      {"ParentFont", boolMember<C>(&C::parentFont)},
      {"Hint", textMember<C>(&C::hint)},
      {"ShowHint", ownMember<C>(&C::showHint, &C::parentShowHint, boolean)},
      {"ParentShowHint", boolMember<C>(&C::parentShowHint)},
      {"AccessibleName", textMember<C>(&C::accessibleName)},
      {"AccessibleAnnouncement", namesMember<C>(&C::accessibleAnnouncement)},
      {"AccessibleAnnouncementWhenHidden", namesMember<C>(&C::accessibleAnnouncementWhenHidden)},
  };
  return table;
}

using F = FormDefinition;

const PropertyTable<F>& formProperties() {
  static const PropertyTable<F> table{
      {"Caption", textMember<F>(&F::caption)},
      {"Left", intMember<F>(&F::left, coordinate)},
      {"Top", intMember<F>(&F::top, coordinate)},
      {"Width", intMember<F>(&F::width, extent)},
      {"Height", intMember<F>(&F::height, extent)},
      {"Color", [](F& f, const QJsonValue& v, const Place& at) { f.color = color(v, at); }},
      {"Font", [](F& f, const QJsonValue& v, const Place& at) { f.font = font(v, at); }},
      {"BiDiMode",
       [](F& f, const QJsonValue& v, const Place& at) { f.biDiMode = biDiMode(v, at); }},
      // A form has no parent to take the reading order from: checked only.
      {"ParentBiDiMode", [](F&, const QJsonValue& v, const Place& at) { boolean(v, at); }},
      {"PixelsPerInch",
       [](F& f, const QJsonValue& v, const Place& at) {
         // Stored before it is checked, which does no harm: a failure leaves readFormDefinition by
         // exception and the half-filled form is dropped.
         f.pixelsPerInch = integer(v, at);
         if (f.pixelsPerInch < 1 || f.pixelsPerInch > 10000) at.fail("expected 1 to 10000");
       }},
      // The designed text height; scaling compares the font's own heights
      // instead (see creationScale), so it is checked only.
      {"TextHeight",
       [](F&, const QJsonValue& v, const Place& at) {
         const int height = integer(v, at);
         if (height < 1 || height > 1000) at.fail("expected 1 to 1000");
       }},
      {"Icon", textMember<F>(&F::icon)},
      {"ShowHint", boolMember<F>(&F::showHint)},
      {"AutoScroll", boolMember<F>(&F::autoScroll)},
      {"Scaled", boolMember<F>(&F::scaled)},
      {"BorderStyle",
       [](F& f, const QJsonValue& v, const Place& at) {
         f.borderStyle = oneOf<BorderStyle>(v, at,
                                            {{"bsSizeable", BorderStyle::Sizeable},
                                             {"bsSingle", BorderStyle::Single},
                                             {"bsDialog", BorderStyle::Dialog},
                                             {"bsNone", BorderStyle::None}});
       }},
      {"WindowState",
       [](F& f, const QJsonValue& v, const Place& at) {
         f.windowState = oneOf<WindowState>(v, at,
                                            {{"wsNormal", WindowState::Normal},
                                             {"wsMaximized", WindowState::Maximized},
                                             {"wsMinimized", WindowState::Minimized}});
       }},
      {"Position",
       [](F&, const QJsonValue& v, const Place& at) {
         oneOf<int>(v, at, {{"poDesigned", 0}});  // the stored position is used as it is
       }},
  };
  return table;
}

// A letter or underscore, then letters, digits and underscores. Checked by
// hand: a regular expression would load and compile PCRE2 at every start.
bool isIdentifier(const std::string& name) {
  // Plain ASCII ranges, independent of the locale. The bytes of a non-ASCII letter in UTF-8 match
  // none of them, so such a name is refused.
  const auto letter = [](char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_';
  };
  const auto digit = [](char c) { return c >= '0' && c <= '9'; };
  // The empty test must come first, since front() on an empty string is undefined. "Label1" and
  // "_x" pass, "1Label" does not.
  return !name.empty() && letter(name.front()) &&
         std::all_of(name.begin(), name.end(), [&](char c) { return letter(c) || digit(c); });
}

std::string identifier(const QJsonObject& object, const char* key, const Place& at) {
  const QJsonValue v = object.value(QLatin1String(key));
  // Only an absent key is undefined; a key written as null gets past this and is judged by text().
  if (v.isUndefined()) (at / key).fail("missing");
  std::string name = text(v, at / key);
  if (!isIdentifier(name)) (at / key).fail("\"" + name + "\" is not a name");
  return name;
}

// Checks that `object` holds only the structural keys and returns its
// properties object.
QJsonObject propertiesObject(const QJsonObject& object, const Place& at,
                             std::initializer_list<const char*> allowed) {
  // Catches a misspelt structural key, which would otherwise be ignored along with everything
  // under it.
  for (auto it = object.begin(); it != object.end(); ++it) {
    bool known = false;
    for (const char* key : allowed) known = known || it.key() == QLatin1String(key);
    if (!known) (at / it.key().toStdString()).fail("unknown key");
  }
  const QJsonValue props = object.value(QLatin1String("properties"));
  // Leaving out "properties" is allowed and keeps the defaults. An explicit null is not undefined
  // and fails on the next check.
  if (props.isUndefined()) return {};
  if (!props.isObject()) (at / "properties").fail("expected an object");
  return props.toObject();
}

ControlDefinition control(const QJsonValue& value, const Place& list,
                          const ControlClassLookup& classes) {
  if (!value.isObject()) list.fail("expected a control object");
  const QJsonObject object = value.toObject();
  ControlDefinition c;
  // Until the name is known, a failure can only point at the list; from here on it names the
  // control.
  c.name = identifier(object, "name", list);
  const Place at(c.name);
  c.className = identifier(object, "class", at);
  const ControlProperties* own = classes(c.className);
  if (!own) (at / "class").fail("unknown class \"" + c.className + "\"");
  // Must precede the loop: set() changes this part in place, and a control with no properties of
  // its own still needs one for own() to read.
  c.ownPart = own->defaults();
  const QJsonObject properties = propertiesObject(object, at, {"class", "name", "properties"});
  for (auto it = properties.begin(); it != properties.end(); ++it) {
    const std::string key = it.key().toStdString();
    // The shared table wins, so a class property with the same name as a shared one would never be
    // reached.
    const auto shared = commonControlProperties().find(key);
    if (shared != commonControlProperties().end()) {
      shared->second(c, it.value(), at / key);
    } else if (!own->set(c.ownPart, key, it.value(), at / key)) {
      (at / key).fail("unknown property");
    }
  }
  return c;
}

}  // namespace

FormDefinition readFormDefinition(std::string_view json, const ControlClassLookup& classes) {
  QJsonParseError error{};
  // The length is passed along, so the view need not end in a null character.
  const QJsonDocument doc =
      QJsonDocument::fromJson(QByteArray(json.data(), static_cast<qsizetype>(json.size())), &error);
  if (error.error != QJsonParseError::NoError) {
    throw Exception("form definition: " + error.errorString().toStdString() + " at offset " +
                    std::to_string(error.offset));
  }
  if (!doc.isObject()) throw Exception("form definition: expected an object");
  const QJsonObject object = doc.object();

  FormDefinition form;
  const Place top("form definition");
  // Read before anything else so that later failures can name the form.
  form.name = identifier(object, "name", top);
  const Place at(form.name);
  form.className = identifier(object, "class", at);
  // "controls" is allowed here but not in control(), so the list is flat: a control cannot hold
  // others.
  applyProperties(form, propertiesObject(object, at, {"class", "name", "properties", "controls"}),
                  at, formProperties());

  const QJsonValue controls = object.value(QLatin1String("controls"));
  // An absent list means a form without controls, as toArray() then gives an empty array. Null is
  // neither undefined nor an array, so it fails.
  if (!controls.isUndefined() && !controls.isArray()) (at / "controls").fail("expected a list");
  // Seeded with the form's own name, so a control cannot take that either. The comparison is
  // case-sensitive: "Label1" and "label1" may both exist.
  QSet<QString> names{QString::fromStdString(form.name)};
  for (const QJsonValue v : controls.toArray()) {
    ControlDefinition c = control(v, at / "controls", classes);
    if (names.contains(QString::fromStdString(c.name))) {
      Place(c.name).fail("a component of this name exists already");
    }
    // Has to come before the move below, which leaves the name in c unspecified.
    names.insert(QString::fromStdString(c.name));
    form.controls.push_back(std::move(c));
  }
  return form;
}

}  // namespace toolkit
