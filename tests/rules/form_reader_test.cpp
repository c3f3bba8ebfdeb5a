// The definition reader alone, with the toolkit's core and no widgets: a
// control class of the test's own, as a new class brings one, gets its own
// part read through its own table, beside what every control has.
#include <gtest/gtest.h>

#include <QJsonValue>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "definition_faults.h"
#include "toolkit/core/form_definition.h"
#include "toolkit/core/properties.h"

namespace {

struct GaugePart {
  int level = 50;
  bool marked = false;
};

using P = GaugePart;

const toolkit::OwnProperties<P>& gaugeProperties() {
  static const toolkit::OwnProperties<P> properties({
      {"Level",
       [](P& p, const QJsonValue& v, const toolkit::Place& at) {
         p.level = toolkit::integer(v, at);
         if (p.level > 100) at.fail("expected at most 100");
       }},
      {"Marked", toolkit::boolMember<P>(&P::marked)},
  });
  return properties;
}

toolkit::FormDefinition withGauges(const std::string& controls) {
  return toolkit::readFormDefinition(
      R"({"class": "TF", "name": "F", "controls": [)" + controls + "]}",
      [](std::string_view name) -> const toolkit::ControlProperties* {
        return name == "TGauge" ? &gaugeProperties() : nullptr;
      });
}

TEST(FormReader, ReadsAClassOwnPartThroughItsTableAndTheSharedPartItself) {
  const toolkit::FormDefinition form = withGauges(
      R"({"class": "TGauge", "name": "g", "properties": {"Left": 7, "Level": 80, "Hint": "h"}},
         {"class": "TGauge", "name": "plain"})");
  ASSERT_EQ(form.controls.size(), 2U);
  const toolkit::ControlDefinition& g = form.controls.front();
  EXPECT_EQ(g.left, 7);
  EXPECT_EQ(g.hint, "h");
  EXPECT_EQ(g.own<GaugePart>().level, 80);
  EXPECT_FALSE(g.own<GaugePart>().marked);
  // A control that sets nothing of its own has its class's defaults.
  EXPECT_EQ(form.controls.back().own<GaugePart>().level, 50);
}

TEST(FormReader, TheClassTableFaultsNameTheControlAndProperty) {
  const testsupport::DefinitionFaults cases{
      {R"({"class": "TGauge", "name": "g", "properties": {"Level": 101}})",
       "g.Level: expected at most 100"},
      {R"({"class": "TGauge", "name": "g", "properties": {"Marked": "yes"}})",
       "g.Marked: expected true or false"},
      // Another class's property is none of this one's.
      {R"({"class": "TGauge", "name": "g", "properties": {"Caption": "x"}})",
       "g.Caption: unknown property"},
      // A shared property keeps its own check, whatever the class.
      {R"({"class": "TGauge", "name": "g", "properties": {"Width": -1}})",
       "g.Width: expected a size"},
  };
  testsupport::expectFaults(cases, [](const std::string& control) { withGauges(control); });
}

}  // namespace
