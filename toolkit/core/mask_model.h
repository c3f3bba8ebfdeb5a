// The rules of a masked edit box without the widget: the mask, a text of
// fixed positions edited in overwrite mode, the highlighted position or
// selection, the modified flag and the saved text that Escape brings back.
// The widget forwards keys, mouse and clipboard actions here and only shows
// what the model holds, so every rule can be tested and fuzzed without a
// display.
//
// Texts cross the interface as UTF-8; undecodable input never fails, each
// ill-formed sequence becomes one U+FFFD (toolkit/core/utf8.h).
#pragma once

#include <algorithm>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace toolkit {

// What one position takes. Required positions must not be left blank.
enum class MaskSlot {
  OptionalDigit,  // "9": a decimal digit or blank
  RequiredDigit,  // "0": a decimal digit
  RequiredAlnum,  // "A": a letter or a decimal digit
};

struct MaskPosition {
  MaskSlot slot = MaskSlot::OptionalDigit;
  bool upperCase = false;  // after ">": letters entered here become upper case

  bool operator==(const MaskPosition&) const = default;
};

// A parsed mask: "positions;1;blank", e.g. "0000;1; ". Decimal digits are
// '0'..'9' only, the digits of the window's code page, Windows-1251. Letters
// are the letters of that page: A-Z, a-z, А-я and the other Cyrillic
// letters it holds (Ё ё, Ђ ђ, Ѓ ѓ, Є є, Ѕ ѕ, І і, Ї ї, Ј ј, Љ љ, Њ њ, Ћ ћ,
// Ќ ќ, Ў ў, Џ џ, Ґ ґ), but not its micro sign µ. Any other character, a
// letter of another script or a Latin letter with a diacritic included, is
// neither.
class EditMask {
 public:
  // Throws Exception saying what is wrong with the mask: a field missing, a
  // pattern character other than 9, 0, A and >, no positions, a second field
  // other than 1, or a blank that is not one character or is itself a
  // letter or digit (a typed character would then read as a blank).
  explicit EditMask(std::string_view mask);

  int size() const { return static_cast<int>(positions_.size()); }
  const MaskPosition& position(int index) const { return positions_.at(index); }
  char32_t blank() const { return blank_; }
  bool required(int index) const { return position(index).slot != MaskSlot::OptionalDigit; }

  // Whether the user may enter c at the position. The blank is never
  // accepted: it is what Delete leaves, not something to type.
  bool accepts(int index, char32_t c) const;
  // c as the position stores it: after ">" a letter becomes its upper case,
  // which the code page holds as well.
  char32_t entered(int index, char32_t c) const;

 private:
  std::vector<MaskPosition> positions_;
  char32_t blank_ = U' ';
};

// The box's state and editing rules. Positions are 0-based; a boundary or
// caret position runs from 0 to size().
//
// Overwrite mode has no thin caret: at position p < size() the box highlights
// the character at p (a one-position selection), at size() nothing. A real
// selection covers two positions or more. The highlight is kept as an anchor
// and a focus boundary: the anchor stays put while Shift+arrows move the
// focus, and the highlighted range is [min, max) of the two.
class MaskModel {
 public:
  // The initial text is written as setText() would write it; the flag is
  // clear, the saved text is the initial text and position 0 is highlighted.
  explicit MaskModel(EditMask mask, std::string_view text = {});

  const EditMask& mask() const { return mask_; }
  int size() const { return mask_.size(); }

  // Exactly size() characters; a blank position reads as a space.
  std::string text() const;
  // The same with blank positions shown as the mask's blank character.
  std::string displayText() const;
  std::string savedText() const;
  bool modified() const { return modified_; }
  void setModified(bool modified) { modified_ = modified; }

  // The program writes: the first size() characters, padded with blanks; a
  // space or the blank character makes a blank position, anything else is
  // stored as it is, unchecked and without case rules. When that equals the
  // current text nothing happens; otherwise the flag clears and the saved
  // text becomes the new text. The highlight stays where it was.
  void setText(std::string_view text);

  // The highlight. selectionStart() is also "the position" that typing,
  // Delete and Paste start from.
  int selectionAnchor() const { return anchor_; }
  int selectionFocus() const { return focus_; }
  int selectionStart() const { return std::min(anchor_, focus_); }
  int selectionEnd() const { return std::max(anchor_, focus_); }
  bool hasSelection() const { return selectionEnd() - selectionStart() > 1; }

  // Highlights position p (clamped to 0..size()): a click, or the failing
  // position of the exit check.
  void setPosition(int p);
  // A selection from a mouse drag or the widget: positions between the two
  // boundaries (clamped). Less than two positions is the caret at the first.
  void select(int anchor, int focus);
  void selectAll();

  // Arrow keys, Home and End. Without extend a selection collapses: Left to
  // its first position, Right past its last. With extend (Shift) the
  // highlighted character stays in the selection and the far end moves:
  // from the caret at p, Shift+Right selects p and p+1, Shift+Left p-1 and p.
  void moveLeft(bool extend = false);
  void moveRight(bool extend = false);
  void moveHome(bool extend = false);
  void moveEnd(bool extend = false);

  // A typed character. Returns false when refused (the widget beeps); then
  // nothing at all has changed. Accepted: with a selection, its positions
  // are blanked and c goes into the first; otherwise c replaces the
  // character at the position. Either way the flag is set, even if the
  // character was already there, and the caret moves on by one.
  bool type(char32_t c);

  // Delete: blanks the selection or the highlighted position; the caret goes
  // to the selection's start. Backspace: with a selection the same, else
  // blanks position p-1 and moves there (nothing at 0). Neither shifts the
  // rest. The flag is set only when the text changed; returns whether it did.
  bool deleteForward();
  bool deleteBackward();

  // Blanks a selection, then enters the text position by position from the
  // selection's start: a character the position refuses leaves it blank,
  // text past the last position is dropped (and not even decoded). When the
  // text differs from the one before the paste, the flag clears and the saved
  // text becomes the new text. The caret ends after the last position the
  // pasted text reached.
  void paste(std::string_view text);

  // The highlighted characters, blanks as spaces; Cut also blanks them (and
  // sets the flag if that changed the text), leaving the caret at the start.
  std::string copy() const;
  std::string cut();

  // When the flag is set, brings the saved text back and clears the flag;
  // returns whether it did. The highlight stays where it was.
  bool escape();

  // The box got the focus: the saved text becomes the current text, unless
  // the focus comes back because the exit check failed.
  void focusGained(bool afterFailedCheck);

  // Leaving the box: with the flag set, the first required position that is
  // blank; nothing when the flag is clear or every required one is filled.
  std::optional<int> exitCheck() const;

 private:
  void setCaret(int p);
  void setRange(int anchor, int focus);
  bool blankRange(int start, int end);
  std::u32string fitted(std::string_view text) const;
  std::string encoded(std::u32string_view text, char32_t blankAs) const;

  EditMask mask_;
  std::u32string text_;  // size() code points, blank positions hold mask_.blank()
  std::u32string saved_;
  bool modified_ = false;
  int anchor_ = 0;
  int focus_ = 0;
};

}  // namespace toolkit
