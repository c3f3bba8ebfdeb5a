// Reading the values of a stored definition's properties: where a value sits
// (for messages), the readers of each kind of value, and the property tables
// that set them. A control class reads its own part of a definition through
// a table of its own (ControlProperties); the definition reader applies it.
// Only the toolkit's sources include this: it speaks Qt's JSON.
#pragma once

#include <QJsonArray>
#include <QJsonValue>
#include <any>
#include <functional>
#include <initializer_list>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "toolkit/core/definition_values.h"
#include "toolkit/core/exceptions.h"

namespace toolkit {

// Where a value sits, for messages: "Label1.Font.Height".
class Place {
 public:
  explicit Place(std::string path) : path_(std::move(path)) {}
  Place operator/(std::string_view key) const { return Place(path_ + "." + std::string(key)); }
  [[noreturn]] void fail(std::string_view what) const {
    throw Exception(path_ + ": " + std::string(what));
  }

 private:
  std::string path_;
};

// Each reader fails naming the place where the value is not of its kind.
std::string text(const QJsonValue& v, const Place& at);
int integer(const QJsonValue& v, const Place& at);
int extent(const QJsonValue& v, const Place& at);      // a size, 0 to 32767
int coordinate(const QJsonValue& v, const Place& at);  // a position, -32768 to 32767
bool boolean(const QJsonValue& v, const Place& at);
Color color(const QJsonValue& v, const Place& at);
BiDiMode biDiMode(const QJsonValue& v, const Place& at);

// One of the names given, as the value that name stands for.
template <typename E>
E oneOf(const QJsonValue& v, const Place& at,
        std::initializer_list<std::pair<const char*, E>> names) {
  const std::string given = text(v, at);
  std::string known;
  for (const auto& [name, value] : names) {
    if (given == name) return value;
    known += (known.empty() ? "" : ", ") + std::string(name);
  }
  at.fail("unknown value \"" + given + "\" (expected one of " + known + ")");
}

template <typename Target>
using Setter = std::function<void(Target&, const QJsonValue&, const Place&)>;

// Property name to setter, as a definition writes the names.
template <typename Target>
using PropertyTable = std::map<std::string, Setter<Target>, std::less<>>;

// Setters of one member, so that each table lists its own names only once.
template <typename Target>
Setter<Target> intMember(int Target::*member, int (*read)(const QJsonValue&, const Place&)) {
  return
      [member, read](Target& t, const QJsonValue& v, const Place& at) { t.*member = read(v, at); };
}
template <typename Target>
Setter<Target> boolMember(bool Target::*member) {
  return [member](Target& t, const QJsonValue& v, const Place& at) { t.*member = boolean(v, at); };
}
template <typename Target>
Setter<Target> textMember(std::string Target::*member) {
  return [member](Target& t, const QJsonValue& v, const Place& at) { t.*member = text(v, at); };
}
// A list of control names, none of them empty.
template <typename Target>
Setter<Target> namesMember(std::vector<std::string> Target::*member) {
  return [member](Target& t, const QJsonValue& v, const Place& at) {
    if (!v.isArray()) at.fail("expected a list of control names");
    for (const QJsonValue name : v.toArray()) {
      if (!name.isString() || name.toString().isEmpty())
        at.fail("expected a list of control names");
      (t.*member).push_back(name.toString().toStdString());
    }
  };
}
// A value of the control's own, so no longer its parent's: Color and
// ParentColor, Font and ParentFont, ShowHint and ParentShowHint, ...
template <typename Target, typename Member, typename Value>
Setter<Target> ownMember(Member Target::*member, bool Target::*parent,
                         Value (*read)(const QJsonValue&, const Place&)) {
  return [member, parent, read](Target& t, const QJsonValue& v, const Place& at) {
    t.*member = read(v, at);
    t.*parent = false;
  };
}
// TabOrder: a place from 0 to 32767.
template <typename Target>
Setter<Target> tabOrderMember(int Target::*member) {
  return [member](Target& t, const QJsonValue& v, const Place& at) {
    t.*member = integer(v, at);
    if (t.*member < 0 || t.*member > 32767) at.fail("expected a tab position from 0 to 32767");
  };
}

// The properties a control class reads into its own part of a definition,
// besides those every control has.
class ControlProperties {
 public:
  virtual ~ControlProperties() = default;
  // A part with the class's defaults, for the definition to hold.
  virtual std::any defaults() const = 0;
  // Sets the property `key` of `part`, one that defaults() made, from
  // `value`; false where the class has no property of that name.
  virtual bool set(std::any& part, std::string_view key, const QJsonValue& value,
                   const Place& at) const = 0;
};

// The properties of a class whose own part is `Part`, by its table.
template <typename Part>
class OwnProperties final : public ControlProperties {
 public:
  explicit OwnProperties(PropertyTable<Part> table) : table_(std::move(table)) {}

  std::any defaults() const override { return Part{}; }
  bool set(std::any& part, std::string_view key, const QJsonValue& value,
           const Place& at) const override {
    const auto setter = table_.find(key);
    if (setter == table_.end()) return false;
    setter->second(std::any_cast<Part&>(part), value, at);
    return true;
  }

 private:
  const PropertyTable<Part> table_;
};

}  // namespace toolkit
