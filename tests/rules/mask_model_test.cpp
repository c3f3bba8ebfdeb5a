/*
 * Checks the rules of an edit mask and the behaviour of a masked text box, on the model alone and
 * without a widget. A mask text is parsed into positions and a blank character, and a MaskModel
 * built on it holds the text, the selection, a modified flag and the saved text that Escape
 * returns to. The first tables cover parsing and which characters a position takes. The editing
 * tables then run a list of actions on a fresh model and compare the text, flag and highlight at
 * the end. Last come texts written as raw bytes and a blank other than the space.
 */
#include "toolkit/core/mask_model.h"

#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "toolkit/core/exceptions.h"

namespace {

using toolkit::EditMask;
using toolkit::MaskModel;
using toolkit::MaskPosition;
using toolkit::MaskSlot;

// Twelve digits that may be left out: a blank among them passes the exit check even after an edit.
constexpr const char* kBinary = "999999999999;1; ";
// Four required digits: once the user has changed the text, a blank left in it fails the exit
// check.
constexpr const char* kTetrad = "0000;1; ";
// Three required letters or digits, with typed and pasted letters turned to upper case.
constexpr const char* kCode = ">AAA;1; ";

// Names a table's test after its row.
constexpr auto caseName = [](const auto& row) { return std::string(row.param.name); };

// ---------------------------------------------------------------------------
// Parsing the mask

struct MaskCase {
  const char* mask;
  // Holds the positions that take a character; ">" is a rule and adds none, so "9>0A" has three
  // entries.
  std::vector<MaskPosition> positions;
  char32_t blank;
};
// GoogleTest calls this to show the row in its messages, here by the mask itself.
void PrintTo(const MaskCase& c, std::ostream* os) { *os << c.mask; }

class ValidMask : public testing::TestWithParam<MaskCase> {};

TEST_P(ValidMask, Parses) {
  const MaskCase& c = GetParam();
  const EditMask mask(c.mask);
  // Must stop the test on a difference, because the loop runs to the mask's size and uses the same
  // index in the row's list.
  ASSERT_EQ(mask.size(), static_cast<int>(c.positions.size()));
  for (int i = 0; i < mask.size(); ++i) {
    EXPECT_EQ(mask.position(i), c.positions[static_cast<std::size_t>(i)]) << "position " << i;
  }
  EXPECT_EQ(mask.blank(), c.blank);
}

// The second member says whether a letter is turned to upper case; it is true for positions that
// follow ">".
constexpr MaskPosition kOptional{MaskSlot::OptionalDigit, false};
constexpr MaskPosition kDigit{MaskSlot::RequiredDigit, false};
constexpr MaskPosition kUpperAlnum{MaskSlot::RequiredAlnum, true};

INSTANTIATE_TEST_SUITE_P(
    Masks, ValidMask,
    testing::Values(
        MaskCase{"0000;1; ", {kDigit, kDigit, kDigit, kDigit}, U' '},
        MaskCase{">AAA;1; ", {kUpperAlnum, kUpperAlnum, kUpperAlnum}, U' '},
        // ">" holds for every position after it, not just the next.
        MaskCase{"9>0A;1;_", {kOptional, {MaskSlot::RequiredDigit, true}, kUpperAlnum}, U'_'},
        // Only the first two ";" separate fields, so ";" can be the blank.
        MaskCase{"9;1;;", {kOptional}, U';'},
        MaskCase{"99;1;\u2022", {kOptional, kOptional}, U'\u2022'},
        // No letter of the code page, so nothing typed can read as it.
        MaskCase{"A;1;\u03B1", {{MaskSlot::RequiredAlnum, false}}, U'\u03B1'}));

struct BadMaskCase {
  const char* name;
  std::string mask;
  std::string complaint;  // a part of the message
};
void PrintTo(const BadMaskCase& c, std::ostream* os) { *os << c.mask; }

class BadMask : public testing::TestWithParam<BadMaskCase> {};

TEST_P(BadMask, ThrowsSayingWhy) {
  const BadMaskCase& c = GetParam();
  // Written out instead of using EXPECT_THROW because the message has to be looked at as well, not
  // just the type of the exception.
  try {
    EditMask mask(c.mask);
    FAIL() << "no exception, " << mask.size() << " positions";
  } catch (const Exception& e) {
    // The complaint may stand anywhere in the message, so a row can quote as much or as little of
    // it as matters.
    EXPECT_NE(e.message().find(c.complaint), std::string::npos) << e.message();
  }
}

// The first field must hold at least one position, the second must be exactly "1", and the third
// exactly one character that is neither a letter nor a digit. ">;1; " fails the first rule because
// it has a rule but no position, and "9999;1;  " fails the last with two spaces.
INSTANTIATE_TEST_SUITE_P(
    Masks, BadMask,
    testing::Values(
        BadMaskCase{"Empty", "", "three fields separated by \";\""},
        BadMaskCase{"OneField", "9999", "three fields"},
        BadMaskCase{"TwoFields", "9999;1", "three fields"},
        BadMaskCase{"UnknownCharacter", "99x9;1; ",
                    "\"x\" is not a mask character (9, 0, A or >) in the mask \"99x9;1; \""},
        BadMaskCase{"LowerCaseRule", "<AAA;1; ", "\"<\" is not a mask character"},
        BadMaskCase{"CyrillicCharacter", "99ж9;1; ", "\"ж\" is not a mask character"},
        BadMaskCase{"NoPositions", ";1; ", "no positions"},
        BadMaskCase{"OnlyUpperCaseRule", ">;1; ", "no positions"},
        BadMaskCase{"SecondFieldNotOne", "9999;0; ", "the second field must be 1, not \"0\""},
        BadMaskCase{"SecondFieldEmpty", "9999;;_", "the second field must be 1, not \"\""},
        BadMaskCase{"NoBlank", "9999;1;", "the blank must be one character, not \"\""},
        BadMaskCase{"TwoBlanks", "9999;1;  ", "the blank must be one character"},
        // The message quotes the mask; it must stay readable UTF-8.
        BadMaskCase{"UndecodableBlank", "9999;1;\xFF",
                    "the blank must be one character, not \"\uFFFD\" in the mask "
                    "\"9999;1;\uFFFD\""},
        BadMaskCase{"DigitBlank", "9999;1;0", "the blank must not be a letter or a digit"},
        BadMaskCase{"LetterBlank", "AAAA;1;ж", "the blank must not be a letter or a digit"}),
    caseName);

// ---------------------------------------------------------------------------
// Which characters a position takes, and how it stores them

struct AcceptCase {
  const char* mask;
  char32_t typed;
  // The character as it is kept, which differs from the typed one where ">" applies: 'a' is stored
  // as 'A'.
  std::optional<char32_t> stored;  // nothing: refused
};
void PrintTo(const AcceptCase& c, std::ostream* os) {
  *os << c.mask << " U+" << std::hex << static_cast<unsigned>(c.typed);
}

class Accepts : public testing::TestWithParam<AcceptCase> {};

TEST_P(Accepts, Position0) {
  const AcceptCase& c = GetParam();
  const EditMask mask(c.mask);
  // Stops on a wrong answer, so that entered() is asked only about a character the mask has
  // accepted.
  ASSERT_EQ(mask.accepts(0, c.typed), c.stored.has_value());
  if (c.stored) {
    EXPECT_EQ(mask.entered(0, c.typed), *c.stored);
  }
}

// The blank cannot be typed, be it a space or "_". The values 0xD800 and 0x110000 are given as
// numbers because neither is a Unicode character that a literal could name: one is a surrogate,
// the other lies just past the last code point.
INSTANTIATE_TEST_SUITE_P(
    Characters, Accepts,
    testing::Values(
        AcceptCase{"9;1; ", U'0', U'0'}, AcceptCase{"9;1; ", U'9', U'9'},
        AcceptCase{"0;1; ", U'7', U'7'}, AcceptCase{"0;1; ", U'a', std::nullopt},
        AcceptCase{"9;1; ", U' ', std::nullopt}, AcceptCase{"9;1;_", U'_', std::nullopt},
        // Decimal digits of other scripts are not ASCII digits.
        AcceptCase{"9;1; ", U'\u0663', std::nullopt}, AcceptCase{"A;1; ", U'\u0663', std::nullopt},
        AcceptCase{"0;1; ", U'\uFF11', std::nullopt}, AcceptCase{"A;1; ", U'a', U'a'},
        // Without ">" a letter keeps its case.
        AcceptCase{"A;1; ", U'ж', U'ж'}, AcceptCase{"A;1; ", U'ў', U'ў'},
        AcceptCase{"A;1; ", U'5', U'5'}, AcceptCase{"A;1; ", U'-', std::nullopt},
        AcceptCase{"A;1; ", U'_', std::nullopt}, AcceptCase{"A;1; ", U'\uFFFD', std::nullopt},
        AcceptCase{"A;1; ", U'α', std::nullopt},
        AcceptCase{"A;1; ", char32_t{0xD800}, std::nullopt},
        AcceptCase{"A;1; ", char32_t{0x110000}, std::nullopt}, AcceptCase{">A;1; ", U'a', U'A'},
        AcceptCase{">A;1; ", U'7', U'7'}));

// Typing one character into the result box's mask, at its middle position:
// what the box then shows, or nothing when the character is refused. The
// letters are those of Windows-1251, upper-cased; a digit is an ASCII digit.
struct ResultBoxCase {
  char32_t typed;
  // The whole text of the box, so the digits on both sides of the typed character are checked too.
  std::optional<std::string> shows;  // nothing: refused, the text stays "1 0"
};
void PrintTo(const ResultBoxCase& c, std::ostream* os) {
  *os << "U+" << std::hex << static_cast<unsigned>(c.typed);
}

class ResultBox : public testing::TestWithParam<ResultBoxCase> {};

TEST_P(ResultBox, TakesTheCodePagesLettersOnly) {
  const ResultBoxCase& c = GetParam();
  // The middle position starts out blank between two digits, so a refused character leaves "1 0"
  // and an accepted one changes that place alone.
  MaskModel model(EditMask(kCode), "1 0");
  model.setPosition(1);
  // The return value, the text and the flag must agree: a refused character returns false, changes
  // nothing and does not mark the box as modified.
  EXPECT_EQ(model.type(c.typed), c.shows.has_value());
  EXPECT_EQ(model.text(), c.shows.value_or("1 0"));
  EXPECT_EQ(model.modified(), c.shows.has_value());
}

// These two keep the table readable: a taken character comes with the text it leads to, a refused
// one without any.
ResultBoxCase taken(char32_t typed, const char* shows) { return {typed, shows}; }
ResultBoxCase refused(char32_t typed) { return {typed, std::nullopt}; }

INSTANTIATE_TEST_SUITE_P(
    Characters, ResultBox,
    testing::Values(
        // Latin, at the ends of the alphabet and just past them.
        taken(U'A', "1A0"), taken(U'Z', "1Z0"), taken(U'a', "1A0"), taken(U'z', "1Z0"),
        refused(U'@'), refused(U'['), refused(U'`'), refused(U'{'),
        // Russian, at the ends of both cases, and Ё ё outside that run.
        taken(U'А', "1А0"), taken(U'Я', "1Я0"), taken(U'а', "1А0"), taken(U'я', "1Я0"),
        taken(U'ё', "1Ё0"), taken(U'Ё', "1Ё0"),
        // The page's other Cyrillic letters, each with its own upper case; the
        // ones that look Latin stay Cyrillic.
        taken(U'ђ', "1Ђ0"), taken(U'ѓ', "1Ѓ0"), taken(U'є', "1Є0"), taken(U'ѕ', "1Ѕ0"),
        taken(U'і', "1І0"), taken(U'ї', "1Ї0"), taken(U'ј', "1Ј0"), taken(U'љ', "1Љ0"),
        taken(U'њ', "1Њ0"), taken(U'ћ', "1Ћ0"), taken(U'ќ', "1Ќ0"), taken(U'ў', "1Ў0"),
        taken(U'џ', "1Џ0"), taken(U'ґ', "1Ґ0"), taken(U'Ґ', "1Ґ0"), taken(U'Џ', "1Џ0"),
        // Cyrillic letters between those that the page lacks: Ѐ ѐ Ѝ ѝ, and
        // beyond: Ѣ, Ӂ, ә.
        refused(U'Ѐ'), refused(U'ѐ'), refused(U'Ѝ'), refused(U'ѝ'), refused(U'Ѣ'), refused(U'Ӂ'),
        refused(U'ә'),
        // The page's micro sign and numero sign, and its other signs.
        refused(U'µ'), refused(U'№'), refused(U'§'), refused(U'«'), refused(U'\u00A0'),
        // Letters the page does not have: Latin with diacritics, Greek, CJK,
        // full-width, title case, modifier, mathematical.
        refused(U'é'), refused(U'ß'), refused(U'ÿ'), refused(U'İ'), refused(U'α'), refused(U'Ω'),
        refused(U'中'), refused(U'ａ'), refused(U'ǅ'), refused(U'ʼ'), refused(U'\U0001D400'),
        // Digits are '0'..'9', which the page has; no other script's, nor
        // superscripts or Roman numerals.
        taken(U'0', "100"), taken(U'9', "190"), refused(U'٣'), refused(U'０'), refused(U'²'),
        refused(U'Ⅻ')));

// ---------------------------------------------------------------------------
// Editing: a box, what the user and the program do to it, and what it shows

// One thing done to the box; it checks what the call returns itself.
struct Action {
  // Shown as a trace when a check inside the action fails, so that the failing step of a row can
  // be told from the others.
  std::string what;
  std::function<void(MaskModel&)> run;
};

// The position may lie outside the text; the model brings it to the nearest end, so 40 becomes 12
// in a mask of twelve and -3 becomes 0.
Action at(int p) {
  return {"at " + std::to_string(p), [p](MaskModel& m) { m.setPosition(p); }};
}
// The anchor stays where it is and the focus is the end that Shift moves later, so an anchor
// greater than the focus stands for a drag to the left. Shift+Left after selected(8, 3) gives
// 2..8.
Action selected(int anchor, int focus) {
  return {"select " + std::to_string(anchor) + ".." + std::to_string(focus),
          [=](MaskModel& m) { m.select(anchor, focus); }};
}
// These objects and the tables that copy them are built at program start in the order they are
// written in, so the actions must stay above the tables.
const Action kSelectAll{"select all", [](MaskModel& m) { m.selectAll(); }};
const Action kLeft{"Left", [](MaskModel& m) { m.moveLeft(); }};
const Action kRight{"Right", [](MaskModel& m) { m.moveRight(); }};
const Action kHome{"Home", [](MaskModel& m) { m.moveHome(); }};
const Action kEnd{"End", [](MaskModel& m) { m.moveEnd(); }};
// Passing true extends the selection from its anchor; without it the same call gives up the
// selection and leaves a caret.
const Action kShiftLeft{"Shift+Left", [](MaskModel& m) { m.moveLeft(true); }};
const Action kShiftRight{"Shift+Right", [](MaskModel& m) { m.moveRight(true); }};
const Action kShiftHome{"Shift+Home", [](MaskModel& m) { m.moveHome(true); }};
const Action kShiftEnd{"Shift+End", [](MaskModel& m) { m.moveEnd(true); }};

// Whether the character is taken is checked while the action runs, so a row that expects a refusal
// has to pass false.
Action typed(char32_t c, bool accepted = true) {
  return {"type U+" + std::to_string(static_cast<unsigned>(c)),
          [=](MaskModel& m) { EXPECT_EQ(m.type(c), accepted); }};
}
// False stands for a deletion that found nothing to blank: a blank position or the end of the
// text.
Action deleted(bool changed = true) {
  return {"Delete", [=](MaskModel& m) { EXPECT_EQ(m.deleteForward(), changed); }};
}
// False does not mean that nothing happened: over a blank the caret still moves one position to
// the left.
Action backspaced(bool changed = true) {
  return {"Backspace", [=](MaskModel& m) { EXPECT_EQ(m.deleteBackward(), changed); }};
}
// Pasting goes through the mask's rules, unlike written() below: a refused character leaves a
// blank in its position.
Action pasted(const std::string& text) {
  return {"paste \"" + text + "\"", [=](MaskModel& m) { m.paste(text); }};
}
// Stands for the program setting the text, not the user. A text that differs from the current one
// is taken without checks, clears the modified flag and becomes the saved text.
Action written(const std::string& text) {
  return {"write \"" + text + "\"", [=](MaskModel& m) { m.setText(text); }};
}
// True means that there was an edit to undo and the saved text came back; on an unmodified box
// Escape returns false.
Action escaped(bool didSomething) {
  return {"Escape", [=](MaskModel& m) { EXPECT_EQ(m.escape(), didSomething); }};
}
// With false the current text becomes the saved one. With true, when the focus returns because the
// exit check failed, the earlier saved text stays, so Escape can still undo the whole edit.
Action focused(bool afterFailedCheck) {
  return {"focus", [=](MaskModel& m) { m.focusGained(afterFailedCheck); }};
}
// Gives the first position that must be filled and is not, or nothing when the box may be left.
Action checked(std::optional<int> failsAt) {
  return {"exit check", [=](MaskModel& m) { EXPECT_EQ(m.exitCheck(), failsAt); }};
}
// The text is what the selection held before it was blanked, with blanks given as spaces.
Action cutGives(const std::string& text) {
  return {"cut", [=](MaskModel& m) { EXPECT_EQ(m.cut(), text); }};
}
Action copyGives(const std::string& text) {
  return {"copy", [=](MaskModel& m) { EXPECT_EQ(m.copy(), text); }};
}

// What the box shows at the end.
struct Shown {
  std::string text;
  bool modified;
  // The highlight runs from the start up to but not including the end. A caret at position 5 shows
  // as 5..6, and one past the last position has both ends equal, as in 12..12.
  int highlightStart;
  int highlightEnd;
};

struct EditCase {
  const char* name;
  const char* mask;
  // Fitted to the mask, so an empty text starts as all blanks. The text put in here is also the
  // first saved text and leaves the box unmodified.
  std::string start;  // the initial text
  std::vector<Action> actions;
  Shown shown;
};

// Lets a row be written with plain braces for its actions and its result; the by-value arguments
// are moved into the case.
EditCase row(const char* name, const char* mask, std::string start, std::vector<Action> actions,
             Shown shown) {
  return {name, mask, std::move(start), std::move(actions), std::move(shown)};
}
void PrintTo(const EditCase& c, std::ostream* os) { *os << c.name; }

class Edit : public testing::TestWithParam<EditCase> {};

TEST_P(Edit, EndsAsExpected) {
  const EditCase& c = GetParam();
  // The caret starts at position 0, which rows that begin with typing or pasting rely on.
  MaskModel model(EditMask(c.mask), c.start);
  for (const Action& action : c.actions) {
    // Lasts for one turn of the loop, so the checks after it carry no action name and speak of the
    // row as a whole.
    SCOPED_TRACE(action.what);
    action.run(model);
  }
  EXPECT_EQ(model.text(), c.shown.text);
  EXPECT_EQ(model.modified(), c.shown.modified);
  EXPECT_EQ(model.selectionStart(), c.shown.highlightStart);
  EXPECT_EQ(model.selectionEnd(), c.shown.highlightEnd);
}

// A typed character replaces the highlighted one and the caret moves on. Over a selection
// everything selected is blanked first: "1" typed over all twelve positions leaves one digit and
// eleven blanks, with the highlight at 1..2. After the last position the caret stands at 12, where
// nothing more is taken. A digit equal to the old one still counts as an edit, while a refused
// character keeps the selection as well as the text.
const std::vector<EditCase> kTyping{
    row("OverSelectAllBlanksTheRest", kBinary, "101011110000", {kSelectAll, typed(U'1')},
        {"1           ", true, 1, 2}),
    row("DigitReplacesHighlighted", kBinary, "000000000000", {at(3), typed(U'7')},
        {"000700000000", true, 4, 5}),
    row("SameDigitStillSetsFlag", kBinary, "000000000000", {typed(U'0')},
        {"000000000000", true, 1, 2}),
    row("LetterRefused", kBinary, "000000000000", {at(3), typed(U'x', false)},
        {"000000000000", false, 3, 4}),
    row("MinusRefused", kBinary, "000000000000", {at(3), typed(U'-', false)},
        {"000000000000", false, 3, 4}),
    row("SpaceRefused", kBinary, "000000000000", {at(3), typed(U' ', false)},
        {"000000000000", false, 3, 4}),
    row("RefusedPastLastPosition", kBinary, "000000000000", {kEnd, typed(U'1', false)},
        {"000000000000", false, 12, 12}),
    row("RefusedKeepsSelection", kBinary, "000000000000", {selected(2, 6), typed(U'x', false)},
        {"000000000000", false, 2, 6}),
    row("LastPositionMovesToEnd", kBinary, "", {at(11), typed(U'5')},
        {"           5", true, 12, 12}),
    row("UpperCasesLetter", kCode, "", {typed(U'a')}, {"A  ", true, 1, 2}),
    row("UpperCasesCyrillic", kCode, "", {typed(U'ж'), typed(U'ё')}, {"ЖЁ ", true, 2, 3}),
    row("DigitInAlnumPosition", kCode, "", {at(2), typed(U'7')}, {"  7", true, 3, 3}),
    row("PunctuationRefusedInAlnum", kCode, "", {typed(U'-', false)}, {"   ", false, 0, 1}),
};
// The prefix is part of the test's full name, so row names must be unique within one table but may
// come back in another.
INSTANTIATE_TEST_SUITE_P(Typing, Edit, testing::ValuesIn(kTyping), caseName);

// Deleting leaves blanks and moves no other character. With 9 and 3 selected, positions 3 to 8 are
// blanked and the caret goes to the lower end, whichever way the selection was made. Backspace at
// 5 blanks position 4 and stays there. The modified flag is set only when a character was really
// removed, so cutting two blanks returns them and leaves the flag alone.
const std::vector<EditCase> kDeleting{
    row("DeleteLeavesBlankAndOptionalPasses", kBinary, "111111111111",
        {at(5), deleted(), checked(std::nullopt)}, {"11111 111111", true, 5, 6}),
    row("DeleteOnBlankChangesNothing", kBinary, "11111 111111", {at(5), deleted(false)},
        {"11111 111111", false, 5, 6}),
    row("DeleteAtEndChangesNothing", kBinary, "111111111111", {kEnd, deleted(false)},
        {"111111111111", false, 12, 12}),
    row("DeleteBlanksSelection", kBinary, "111111111111", {selected(9, 3), deleted()},
        {"111      111", true, 3, 4}),
    row("BackspaceBlanksPrevious", kBinary, "111111111111", {at(5), backspaced()},
        {"1111 1111111", true, 4, 5}),
    row("BackspaceAtEndBlanksLast", kTetrad, "1111", {kEnd, backspaced()}, {"111 ", true, 3, 4}),
    row("BackspaceAtStartDoesNothing", kBinary, "111111111111", {at(0), backspaced(false)},
        {"111111111111", false, 0, 1}),
    row("BackspaceOverBlankOnlyMoves", kBinary, "1111 1111111", {at(5), backspaced(false)},
        {"1111 1111111", false, 4, 5}),
    row("BackspaceBlanksSelection", kBinary, "111111111111", {selected(3, 9), backspaced()},
        {"111      111", true, 3, 4}),
    row("CutBlanksSelection", kTetrad, "1010", {selected(1, 3), cutGives("01")},
        {"1  0", true, 1, 2}),
    row("CutOfBlanksLeavesFlag", kTetrad, "1  0", {selected(1, 3), cutGives("  ")},
        {"1  0", false, 1, 2}),
    row("CopyHighlightedCharacter", kTetrad, "1010", {at(2), copyGives("1")},
        {"1010", false, 2, 3}),
    row("CopyAtEndIsEmpty", kTetrad, "1010", {kEnd, copyGives("")}, {"1010", false, 4, 4}),
};
INSTANTIATE_TEST_SUITE_P(Deleting, Edit, testing::ValuesIn(kDeleting), caseName);

// A text is cut or padded to the size of the mask, and the caret stays where it was: after one
// typed digit it is still at 1. The mask's rules are not applied, so "abc" keeps its lower case
// even under ">".
const std::vector<EditCase> kWriting{
    row("LongerIsCut", kTetrad, "0000", {typed(U'1'), written("101011110000")},
        {"1010", false, 1, 2}),
    row("ShorterIsPadded", kTetrad, "0000", {written("1")}, {"1   ", false, 0, 1}),
    row("EmptyIsAllBlank", kTetrad, "0000", {written("")}, {"    ", false, 0, 1}),
    row("NothingIsChecked", kCode, "", {written("abc")}, {"abc", false, 0, 1}),
    // The saved text stays too: Escape still brings back the initial text.
    row("EqualTextChangesNothing", kTetrad, "1111", {typed(U'0'), written("0111"), escaped(true)},
        {"1111", false, 1, 2}),
};
INSTANTIATE_TEST_SUITE_P(Writing, Edit, testing::ValuesIn(kWriting), caseName);

// The selection is blanked first, then each pasted character takes one position, accepted or not.
// "0x01" and a line break pasted at 1 into "1111" put 0 at 1, a blank for the x at 2 and 0 at 3;
// the rest finds no room. A paste that changes the text clears the flag and becomes the saved
// text, so Escape has nothing to undo; one that ends in the same text leaves the flag as it was.
const std::vector<EditCase> kPasting{
    row("RefusedLeavesBlankAndOverflowDropped", kTetrad, "1111", {at(1), pasted("0x01\n9")},
        {"10 0", false, 4, 4}),
    row("ClearsFlagAndTakesSavedText", kBinary, "111111111111",
        {typed(U'0'), selected(2, 6), pasted("0a"), escaped(false)}, {"010   111111", false, 4, 5}),
    row("UnchangedTextKeepsFlag", kTetrad, "1111", {typed(U'1'), at(0), pasted("11")},
        {"1111", true, 2, 3}),
    row("SameTextOverSelectionKeepsFlag", kTetrad, "1111",
        {typed(U'1'), kSelectAll, pasted("1111")}, {"1111", true, 4, 4}),
    row("EmptyOverSelectionBlanksIt", kTetrad, "1111", {kSelectAll, pasted("")},
        {"    ", false, 0, 1}),
    row("UpperCases", kCode, "", {pasted("ж1-")}, {"Ж1 ", false, 3, 3}),
    row("LettersOutsideCodePageRefused", kCode, "", {pasted("αї中")}, {" Ї ", false, 3, 3}),
    // A copied line's break still takes a position each.
    row("LineBreakTakesPositions", kBinary, "111111111111", {pasted("1010\r\n")},
        {"1010  111111", false, 6, 7}),
    row("UndecodableRefused", kTetrad, "1111", {pasted("01\xFF")}, {"01 1", false, 3, 4}),
};
INSTANTIATE_TEST_SUITE_P(Pasting, Edit, testing::ValuesIn(kPasting), caseName);

// The exit check concerns edited boxes: four blanks written by the program pass, while "0" typed
// over a selected "1111" leaves blanks and fails at position 1. Escape then brings back the saved
// "1111", clears the flag and leaves the caret in place, after which the check passes.
const std::vector<EditCase> kLeaving{
    row("TetradLesson", kTetrad, "",
        {written("1111"), kSelectAll, typed(U'0'), checked(1), escaped(true),
         checked(std::nullopt)},
        {"1111", false, 1, 2}),
    row("ProgramBlanksPassUnmodified", kTetrad, "1111", {written("    "), checked(std::nullopt)},
        {"    ", false, 0, 1}),
    row("FilledPasses", kTetrad, "1111", {at(2), typed(U'0'), checked(std::nullopt)},
        {"1101", true, 3, 4}),
    row("FirstBlankRequiredFails", kCode, "A", {typed(U'b'), checked(1)}, {"B  ", true, 1, 2}),
    row("EscapeUnmodifiedDoesNothing", kTetrad, "1111",
        {kEnd, backspaced(), written("1111"), escaped(false)}, {"1111", false, 3, 4}),
    row("FocusTakesSavedText", kTetrad, "1111",
        {typed(U'0'), focused(false), typed(U'0'), escaped(true)}, {"0111", false, 2, 3}),
    row("FocusAfterFailedCheckKeepsSavedText", kTetrad, "1111",
        {kSelectAll, typed(U'0'), checked(1), focused(true), escaped(true)}, {"1111", false, 1, 2}),
};
INSTANTIATE_TEST_SUITE_P(Leaving, Edit, testing::ValuesIn(kLeaving), caseName);

// Moving never changes the text; the highlight is the whole result.
Shown highlight(int start, int end) { return {std::string(12, ' '), false, start, end}; }

const std::vector<EditCase> kCaret{
    row("Right", kBinary, "", {at(5), kRight}, highlight(6, 7)),
    row("Left", kBinary, "", {at(5), kLeft}, highlight(4, 5)),
    row("Home", kBinary, "", {at(5), kHome}, highlight(0, 1)),
    row("EndIsPastLastPosition", kBinary, "", {at(5), kEnd}, highlight(12, 12)),
    row("RightStopsAtEnd", kBinary, "", {kEnd, kRight}, highlight(12, 12)),
    row("LeftStopsAtStart", kBinary, "", {kLeft}, highlight(0, 1)),
    row("ClickClamped", kBinary, "", {at(40)}, highlight(12, 12)),
    row("NegativeClickClamped", kBinary, "", {at(-3)}, highlight(0, 1)),
    row("ShiftRightTakesNext", kBinary, "", {at(5), kShiftRight}, highlight(5, 7)),
    row("ShiftRightTwice", kBinary, "", {at(5), kShiftRight, kShiftRight}, highlight(5, 8)),
    row("ShiftRightUndone", kBinary, "", {at(5), kShiftRight, kShiftLeft}, highlight(5, 6)),
    row("ShiftLeftTakesPrevious", kBinary, "", {at(5), kShiftLeft}, highlight(4, 6)),
    row("ShiftLeftThenBack", kBinary, "", {at(5), kShiftLeft, kShiftLeft, kShiftRight},
        highlight(4, 6)),
    // Turning round keeps the character that was highlighted.
    row("ShiftTurnsRound", kBinary, "", {at(5), kShiftRight, kShiftLeft, kShiftLeft},
        highlight(4, 6)),
    row("ShiftEnd", kBinary, "", {at(5), kShiftEnd}, highlight(5, 12)),
    row("ShiftHome", kBinary, "", {at(5), kShiftHome}, highlight(0, 6)),
    row("ShiftLeftFromEnd", kBinary, "", {kEnd, kShiftLeft}, highlight(11, 12)),
    row("ShiftRightAtLastPosition", kBinary, "", {at(11), kShiftRight}, highlight(11, 12)),
    row("LeftCollapsesToStart", kBinary, "", {kSelectAll, kLeft}, highlight(0, 1)),
    row("RightCollapsesPastEnd", kBinary, "", {selected(2, 6), kRight}, highlight(6, 7)),
    row("DragLeftwardsThenShiftLeft", kBinary, "", {selected(8, 3), kShiftLeft}, highlight(2, 8)),
    row("DragLeftwardsThenShiftEnd", kBinary, "", {selected(8, 3), kShiftEnd}, highlight(8, 12)),
    row("OnePositionSelectedIsCaret", kBinary, "", {selected(4, 3)}, highlight(3, 4)),
    row("SelectAllOfOnePosition", "9;1; ", "", {kSelectAll, kShiftRight}, {" ", false, 0, 1}),
};
INSTANTIATE_TEST_SUITE_P(Caret, Edit, testing::ValuesIn(kCaret), caseName);

// ---------------------------------------------------------------------------
// Texts the program writes, byte by byte

struct WriteCase {
  const char* name;
  // May hold bytes that are not valid UTF-8; the model has to turn them into replacement
  // characters and not refuse the text.
  std::string written;
  std::string text;
};

class Write : public testing::TestWithParam<WriteCase> {};

TEST_P(Write, DecodesAndFits) {
  // Four digit positions are enough, because a written text is not held to the mask: letters and
  // signs stay as they are.
  MaskModel model(EditMask("9999;1; "));
  model.setText(GetParam().written);
  EXPECT_EQ(model.text(), GetParam().text);
}

// A sequence that begins correctly and is cut short becomes one replacement character, while bytes
// that cannot belong together are replaced one by one. So E2 82 gives one, C0 AF two, an encoded
// surrogate three and a value past the last code point four. Positions count characters, not
// bytes, which is why the fifth emoji is dropped.
INSTANTIATE_TEST_SUITE_P(
    Utf8, Write,
    testing::Values(WriteCase{"Cyrillic", "жx", "жx  "},
                    WriteCase{"ThreeBytes", "\xE2\x82\xAC", "\u20AC   "},
                    WriteCase{"FourByteCharacters", "😀😀😀😀😀", "😀😀😀😀"},
                    WriteCase{"StrayByte", "\xFF", "\uFFFD   "},
                    WriteCase{"CutShortSequenceIsOne", "\xE2\x82", "\uFFFD   "},
                    WriteCase{"CutShortThenLetter", "\xE2\x82x", "\uFFFDx  "},
                    WriteCase{"OverlongIsTwo", "\xC0\xAF", "\uFFFD\uFFFD  "},
                    WriteCase{"SurrogateIsThree", "\xED\xA0\x80", "\uFFFD\uFFFD\uFFFD "},
                    WriteCase{"PastLastCodePointIsFour", "\xF4\x90\x80\x80",
                              "\uFFFD\uFFFD\uFFFD\uFFFD"}),
    caseName);

// Both "_" and a space in the starting text are read as blanks. text() and copy() give a blank as
// a space, and displayText() shows the mask's own character. The 3 typed at position 2 moves the
// caret to the end; Backspace then blanks it and returns to 2, so the copy at the end takes that
// one blank.
TEST(MaskModel, OtherBlankReadsAsSpace) {
  MaskModel model(EditMask("999;1;_"), "1_ ");
  EXPECT_EQ(model.text(), "1  ");
  EXPECT_EQ(model.displayText(), "1__");
  model.setPosition(2);
  EXPECT_TRUE(model.type(U'3'));
  EXPECT_TRUE(model.deleteBackward());
  EXPECT_EQ(model.displayText(), "1__");
  EXPECT_EQ(model.copy(), " ");
}

}  // namespace
