/*
 * Checks how a form definition is read, using the lesson window's own definition and a table of
 * broken ones. One test compares the definition with the designed window, control by control in
 * creation order; another pins down details such as click handlers, masks, fonts and what a screen
 * reader is told. The last one expects the reader to refuse faulty texts with a message that names
 * the place. They all read through the local readFormDefinition, which supplies the table of
 * control classes.
 */
#include "toolkit/core/form_definition.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <fstream>
#include <optional>
#include <sstream>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "definition_faults.h"
#include "designed_window.h"
#include "toolkit/button.h"
#include "toolkit/control_classes.h"
#include "toolkit/label.h"
#include "toolkit/mask_edit.h"

namespace {

// The reader knows the control classes it is given; these are the
// program's, each by the table of its own part, as forms are given them.
// Reading builds nothing: no display, no application.
toolkit::FormDefinition readFormDefinition(std::string_view json) {
  // The second argument finds a class's property table by the class name; a name it does not know,
  // such as TEdit below, makes the reading fail.
  return toolkit::readFormDefinition(json, toolkit::controlClassProperties);
}

// LESSON_DEFINITION is a macro that holds the file's path and has to come from the build. A file
// that cannot be opened gives an empty text and no error here.
std::string lessonDefinition() {
  std::ifstream file(LESSON_DEFINITION);
  std::stringstream text;
  text << file.rdbuf();
  return text.str();
}

// Returns a reference into the form, so the form must outlive it; calling this on a temporary form
// would leave the reference dangling.
const toolkit::ControlDefinition& controlNamed(const toolkit::FormDefinition& form,
                                               std::string_view name) {
  for (const toolkit::ControlDefinition& c : form.controls) {
    if (c.name == name) return c;
  }
  // GoogleTest reports the exception as a failure of the running test, so a wrong name cannot end
  // in a comparison with some other control.
  throw std::out_of_range("no control " + std::string(name));
}

// Knows the two colours the designed window uses; a design with a third one throws here until the
// colour is added.
toolkit::Color namedColor(const std::string& name) {
  if (name == "clWindowText") return toolkit::Color::WindowText;
  if (name == "clNavy") return toolkit::Color::Navy;
  throw std::out_of_range("no colour " + name + " in the designed window");
}

void expectFont(const toolkit::FontDefinition& font, const testsupport::DesignedFont& designed) {
  EXPECT_EQ(font.name, designed.name);
  EXPECT_EQ(font.height, designed.height);
  EXPECT_EQ(font.color, namedColor(designed.color));
  // The styles are expected off for every font, without asking the design, so a bold or italic
  // font in the window needs a change here too.
  EXPECT_FALSE(font.bold || font.italic || font.underline || font.strikeOut);
}

// The definition says what the window as designed says: its caption, place
// and outer size, and each control's class, rectangle, font, caption or
// text, Tab place and state at start, in the designed creation order.
TEST(FormDefinition, IsTheWindowAsDesigned) {
  const testsupport::DesignedWindow designed = testsupport::designedWindow();
  const toolkit::FormDefinition form = readFormDefinition(lessonDefinition());
  EXPECT_EQ(form.caption, designed.caption);
  EXPECT_EQ(form.left, designed.left);
  EXPECT_EQ(form.top, designed.top);
  EXPECT_EQ(form.width, designed.width);
  EXPECT_EQ(form.height, designed.height);
  expectFont(form.font, designed.font);
  // Stops the test on a difference, because the loop below uses one index for both lists.
  ASSERT_EQ(form.controls.size(), designed.controls.size());
  for (std::size_t i = 0; i < designed.controls.size(); ++i) {
    const testsupport::DesignedControl& want = designed.controls[i];
    const toolkit::ControlDefinition& c = form.controls[i];
    SCOPED_TRACE(want.name);
    // Also stops the test: once the order differs, the remaining checks would compare two
    // unrelated controls.
    ASSERT_EQ(c.name, want.name) << "creation order";
    EXPECT_EQ(c.className, want.className);
    EXPECT_EQ(c.left, want.left);
    EXPECT_EQ(c.top, want.top);
    EXPECT_EQ(c.width, want.width);
    EXPECT_EQ(c.height, want.height);
    // A control without a font in the design must take the window's, and one with its own font
    // must not.
    EXPECT_EQ(c.parentFont, !want.font.has_value());
    if (want.font) {
      expectFont(c.font, *want.font);
    }
    EXPECT_EQ(c.visible, want.visible);
    EXPECT_EQ(c.enabled, want.enabled);
    std::string text;
    // Stays empty for a label, which has no Tab place, so the comparison at the end also expects
    // none in the design.
    std::optional<int> tabOrder;
    // The text lives in the part that belongs to the class, so the class name decides which part
    // to ask for. The last branch takes every class but label and button for a mask edit; a
    // further class needs a branch of its own.
    if (c.className == "TLabel") {
      text = c.own<toolkit::LabelPart>().caption;
    } else if (c.className == "TButton") {
      text = c.own<toolkit::ButtonPart>().caption;
      tabOrder = c.own<toolkit::ButtonPart>().tabOrder;
    } else {
      text = c.own<toolkit::MaskEditPart>().text;
      tabOrder = c.own<toolkit::MaskEditPart>().tabOrder;
    }
    // A control for which the design states no text is not compared, whatever the definition says.
    if (want.text) {
      EXPECT_EQ(text, *want.text);
    }
    EXPECT_EQ(tabOrder, want.tabOrder);
  }
}

TEST(FormDefinition, ReadsTheLessonWindow) {
  const toolkit::FormDefinition form = readFormDefinition(lessonDefinition());
  EXPECT_EQ(form.className, "TForm1");
  EXPECT_EQ(form.biDiMode, toolkit::BiDiMode::RightToLeft);
  // Stops here on a wrong count, which also keeps front() below from being called on an empty
  // list.
  ASSERT_EQ(form.controls.size(), 16U);
  EXPECT_EQ(form.controls.front().name, "Label1");
  const toolkit::ControlDefinition& step2 = controlNamed(form, "step2");
  // Compared character for character, so the two spaces in a row count.
  EXPECT_EQ(step2.hint,
            "Вместо каждой тетрады записываем  соотвествующую шестнадцатеричную цифру.");
  EXPECT_FALSE(step2.enabled);
  // The handler is read as a plain name; nothing is called or connected.
  EXPECT_EQ(step2.own<toolkit::ButtonPart>().onClick, "step2Click");
  const toolkit::ControlDefinition& end = controlNamed(form, "end");
  EXPECT_EQ(end.own<toolkit::MaskEditPart>().editMask, ">AAA;1; ");
  EXPECT_EQ(end.font.name, "Courier New");
  EXPECT_FALSE(end.parentFont);
  EXPECT_TRUE(controlNamed(form, "Label6").parentFont);  // the window's font
  // Names for assistive technology: the tetrads by their own, the result by
  // both lines of its caption.
  EXPECT_EQ(controlNamed(form, "tetr2").accessibleName, "Первая тетрада");
  // Two labels lead to the same box, so a control may be the target of more than one.
  EXPECT_EQ(controlNamed(form, "Label5").own<toolkit::LabelPart>().focusControl, "end");
  EXPECT_EQ(controlNamed(form, "Label8").own<toolkit::LabelPart>().focusControl, "end");
  // What a screen reader hears when a step shows its caption.
  EXPECT_EQ(controlNamed(form, "Label4").accessibleAnnouncement,
            (std::vector<std::string>{"Label4", "Label3", "tetr2", "tetr1", "tetr0"}));
  // Vectors compare element by element, so the order of the names is checked as well.
  EXPECT_EQ(controlNamed(form, "Label5").accessibleAnnouncement,
            (std::vector<std::string>{"Label5", "Label8", "end"}));
  // And when «Заново» hides itself: the number the lesson starts again from.
  EXPECT_EQ(controlNamed(form, "renew").accessibleAnnouncementWhenHidden,
            (std::vector<std::string>{"Label1", "inDigit"}));
}

// Puts the text between the brackets as it is, so a caller can pass two controls with a comma
// between them, as the row with two controls named L does.
std::string withControl(const std::string& control) {
  return R"({"class": "TF", "name": "F", "controls": [)" + control + "]}";
}

// Each broken definition must fail when read, naming where the fault is.
TEST(FormDefinition, RejectsBrokenDefinitionsNamingTheControlAndProperty) {
  // The start of the message shows how far the reading got: "form definition" before the form's
  // name is known, then the form's name, then the control's. A control without a valid name is
  // reported under F.controls. Only the beginning is compared, so the first row leaves the JSON
  // parser's own wording open.
  const testsupport::DefinitionFaults cases{
      {"{", "form definition: "},
      {"[]", "form definition: expected an object"},
      {R"({"class": "TF"})", "form definition.name: missing"},
      {R"({"class": "TF", "name": "F", "colour": 1})", "F.colour: unknown key"},
      {R"({"class": "TF", "name": "F", "properties": {"Left": "x"}})",
       "F.Left: expected an integer"},
      {R"({"class": "TF", "name": "F", "properties": {"Width": 1.5}})",
       "F.Width: expected an integer"},
      {R"({"class": "TF", "name": "F", "properties": {"Height": -3}})",
       "F.Height: expected a size"},
      {R"({"class": "TF", "name": "F", "properties": {"Colour": "clRed"}})",
       "F.Colour: unknown property"},
      {R"({"class": "TF", "name": "F", "properties": {"Color": "clPink"}})",
       "F.Color: unknown value \"clPink\""},
      {R"({"class": "TF", "name": "F", "properties": {"Font": {"Height": 0}}})",
       "F.Font.Height: expected a height"},
      {R"({"class": "TF", "name": "F", "properties": {"Font": {"Style": ["fsWide"]}}})",
       "F.Font.Style: unknown value \"fsWide\""},
      {withControl(R"({"class": "TEdit", "name": "box"})"), "box.class: unknown class \"TEdit\""},
      {withControl(R"({"class": "TLabel"})"), "F.controls.name: missing"},
      {withControl(R"({"class": "TLabel", "name": "1st"})"),
       "F.controls.name: \"1st\" is not a name"},
      {withControl(R"({"class": "TLabel", "name": "L", "properties": {"OnClick": "go"}})"),
       "L.OnClick: unknown property"},
      {withControl(R"({"class": "TButton", "name": "b", "properties": {"Visible": 1}})"),
       "b.Visible: expected true or false"},
      {withControl(R"({"class": "TMaskEdit", "name": "m", "properties": {"TabOrder": -1}})"),
       "m.TabOrder: expected a tab position"},
      {withControl(R"({"class": "TMaskEdit", "name": "m", "properties": {"AccessibleName": 1}})"),
       "m.AccessibleName: expected a text"},
      {withControl(
           R"({"class": "TLabel", "name": "L", "properties": {"AccessibleAnnouncement": "L"}})"),
       "L.AccessibleAnnouncement: expected a list of control names"},
      {withControl(
           R"({"class": "TLabel", "name": "L", "properties": {"AccessibleAnnouncement": [""]}})"),
       "L.AccessibleAnnouncement: expected a list of control names"},
      {withControl(R"({"class": "TLabel", "name": "L"}, {"class": "TButton", "name": "L"})"),
       "L: a component of this name exists already"},
  };
  // The form that is read is dropped, since the exception is what counts. An exception of another
  // type is not caught by expectFaults and fails the whole test at that row.
  testsupport::expectFaults(cases, [](const std::string& json) { readFormDefinition(json); });
}

}  // namespace
