#include "toolkit/core/mask_model.h"

#include <array>
#include <cstddef>
#include <cstdlib>
#include <utility>

#include "toolkit/core/exceptions.h"
#include "toolkit/core/utf8.h"

namespace toolkit {

namespace {

bool isDecimalDigit(char32_t c) { return c >= U'0' && c <= U'9'; }

// A letter is what the window's code page, Windows-1251, holds as one: Latin
// A-Z and a-z, the Russian alphabet А-я, and the letters of the other
// Cyrillic alphabets that the page has room for. Every letter's upper case
// is in the page too. The page's other characters (punctuation, signs, and
// the micro sign µ, which is Greek mu by origin and has its upper case
// outside the page) are no letters; neither is any character outside it.
//
// Windows-1251 puts А-я (U+0410..U+044F) at 0xC0..0xFF and A-Z, a-z where
// ASCII has them; the rest of its letters are these upper/lower-case pairs,
// in the order of their code points.
struct CasePair {
  char32_t upper;
  char32_t lower;
};
constexpr std::array<CasePair, 15> kOtherCyrillic{{
    {U'\u0401', U'\u0451'},  // Ё ё  0xA8 0xB8
    {U'\u0402', U'\u0452'},  // Ђ ђ  0x80 0x90
    {U'\u0403', U'\u0453'},  // Ѓ ѓ  0x81 0x83
    {U'\u0404', U'\u0454'},  // Є є  0xAA 0xBA
    {U'\u0405', U'\u0455'},  // Ѕ ѕ  0xBD 0xBE
    {U'\u0406', U'\u0456'},  // І і  0xB2 0xB3
    {U'\u0407', U'\u0457'},  // Ї ї  0xAF 0xBF
    {U'\u0408', U'\u0458'},  // Ј ј  0xA3 0xBC
    {U'\u0409', U'\u0459'},  // Љ љ  0x8A 0x9A
    {U'\u040A', U'\u045A'},  // Њ њ  0x8C 0x9C
    {U'\u040B', U'\u045B'},  // Ћ ћ  0x8E 0x9E
    {U'\u040C', U'\u045C'},  // Ќ ќ  0x8D 0x9D
    {U'\u040E', U'\u045E'},  // Ў ў  0xA1 0xA2
    {U'\u040F', U'\u045F'},  // Џ џ  0x8F 0x9F
    {U'\u0490', U'\u0491'},  // Ґ ґ  0xA5 0xB4
}};

// The upper case of c when c is a letter; nothing when it is not.
std::optional<char32_t> upperLetter(char32_t c) {
  if (c >= U'A' && c <= U'Z') return c;
  if (c >= U'a' && c <= U'z') return c - (U'a' - U'A');
  if (c >= U'\u0410' && c <= U'\u042F') return c;                            // А-Я
  if (c >= U'\u0430' && c <= U'\u044F') return c - (U'\u0430' - U'\u0410');  // а-я
  // Most characters are none of the pairs: keep them out of the loop.
  if (c < kOtherCyrillic.front().upper || c > kOtherCyrillic.back().lower) return std::nullopt;
  for (const CasePair& pair : kOtherCyrillic) {
    if (c == pair.upper || c == pair.lower) return pair.upper;
  }
  return std::nullopt;
}

bool isLetter(char32_t c) { return upperLetter(c).has_value(); }

[[noreturn]] void badMask(std::string_view mask, const std::string& what) {
  throw Exception(what + " in the mask \"" + wellFormedUtf8(mask) + "\"");
}

}  // namespace

EditMask::EditMask(std::string_view mask) {
  const std::size_t first = mask.find(';');
  const std::size_t second = first == std::string_view::npos ? first : mask.find(';', first + 1);
  if (second == std::string_view::npos) {
    badMask(mask, "three fields separated by \";\" (positions;1;blank) expected");
  }
  const std::string_view pattern = mask.substr(0, first);
  const std::string_view keep = mask.substr(first + 1, second - first - 1);
  const std::string_view blank = mask.substr(second + 1);

  bool upperCase = false;
  for (std::size_t at = 0; at < pattern.size();) {
    const std::size_t from = at;
    const std::optional<char32_t> c = nextCodePoint(pattern, at);
    if (c == U'>') {
      upperCase = true;
      continue;
    }
    MaskSlot slot{};
    if (c == U'9') {
      slot = MaskSlot::OptionalDigit;
    } else if (c == U'0') {
      slot = MaskSlot::RequiredDigit;
    } else if (c == U'A') {
      slot = MaskSlot::RequiredAlnum;
    } else {
      badMask(mask, "\"" + wellFormedUtf8(pattern.substr(from, at - from)) +
                        "\" is not a mask character (9, 0, A or >)");
    }
    positions_.push_back({slot, upperCase});
  }
  if (positions_.empty()) badMask(mask, "no positions");
  if (keep != "1")
    badMask(mask, "the second field must be 1, not \"" + wellFormedUtf8(keep) + "\"");

  std::size_t at = 0;
  const std::optional<char32_t> c = blank.empty() ? std::nullopt : nextCodePoint(blank, at);
  if (!c || at != blank.size()) {
    badMask(mask, "the blank must be one character, not \"" + wellFormedUtf8(blank) + "\"");
  }
  if (isDecimalDigit(*c) || isLetter(*c)) {
    badMask(mask, "the blank must not be a letter or a digit");
  }
  blank_ = *c;
}

bool EditMask::accepts(int index, char32_t c) const {
  if (index < 0 || index >= size()) return false;
  if (position(index).slot == MaskSlot::RequiredAlnum) return isDecimalDigit(c) || isLetter(c);
  return isDecimalDigit(c);
}

char32_t EditMask::entered(int index, char32_t c) const {
  if (!position(index).upperCase) return c;
  return upperLetter(c).value_or(c);
}

MaskModel::MaskModel(EditMask mask, std::string_view text)
    : mask_(std::move(mask)), text_(fitted(text)), saved_(text_) {
  setCaret(0);
}

std::string MaskModel::text() const { return encoded(text_, U' '); }

std::string MaskModel::displayText() const { return encoded(text_, mask_.blank()); }

std::string MaskModel::savedText() const { return encoded(saved_, U' '); }

void MaskModel::setText(std::string_view text) {
  std::u32string written = fitted(text);
  if (written == text_) return;
  text_ = std::move(written);
  saved_ = text_;
  modified_ = false;
}

void MaskModel::setPosition(int p) { setCaret(p); }

void MaskModel::select(int anchor, int focus) { setRange(anchor, focus); }

void MaskModel::selectAll() { setRange(0, size()); }

void MaskModel::moveLeft(bool extend) {
  if (!extend) {
    setCaret(hasSelection() ? selectionStart() : selectionStart() - 1);
  } else if (hasSelection()) {
    setRange(anchor_, focus_ - 1);
  } else {
    setRange(selectionEnd(), selectionStart() - 1);
  }
}

void MaskModel::moveRight(bool extend) {
  if (!extend) {
    setCaret(hasSelection() ? selectionEnd() : selectionStart() + 1);
  } else if (hasSelection()) {
    setRange(anchor_, focus_ + 1);
  } else {
    setRange(selectionStart(), selectionEnd() + 1);
  }
}

void MaskModel::moveHome(bool extend) {
  if (!extend) {
    setCaret(0);
  } else {
    setRange(hasSelection() ? anchor_ : selectionEnd(), 0);
  }
}

void MaskModel::moveEnd(bool extend) {
  if (!extend) {
    setCaret(size());
  } else {
    setRange(hasSelection() ? anchor_ : selectionStart(), size());
  }
}

bool MaskModel::type(char32_t c) {
  const int start = selectionStart();
  if (!mask_.accepts(start, c)) return false;
  blankRange(start, selectionEnd());
  text_[static_cast<std::size_t>(start)] = mask_.entered(start, c);
  modified_ = true;
  setCaret(start + 1);
  return true;
}

bool MaskModel::deleteForward() {
  const int start = selectionStart();
  const bool changed = blankRange(start, selectionEnd());
  setCaret(start);
  if (changed) modified_ = true;
  return changed;
}

bool MaskModel::deleteBackward() {
  if (hasSelection()) return deleteForward();
  const int start = selectionStart();
  if (start == 0) return false;
  const bool changed = blankRange(start - 1, start);
  setCaret(start - 1);
  if (changed) modified_ = true;
  return changed;
}

void MaskModel::paste(std::string_view text) {
  // Only the net change counts: blanking a selection and pasting the same
  // characters back is no change.
  const std::u32string before = text_;
  const int start = selectionStart();
  if (hasSelection()) blankRange(start, selectionEnd());
  int p = start;
  for (std::size_t at = 0; p < size() && at < text.size(); ++p) {
    const char32_t c = nextCodePoint(text, at).value_or(kReplacementCharacter);
    text_[static_cast<std::size_t>(p)] = mask_.accepts(p, c) ? mask_.entered(p, c) : mask_.blank();
  }
  setCaret(p);
  if (text_ != before) {
    modified_ = false;
    saved_ = text_;
  }
}

std::string MaskModel::copy() const {
  const auto start = static_cast<std::size_t>(selectionStart());
  const auto length = static_cast<std::size_t>(selectionEnd() - selectionStart());
  return encoded(std::u32string_view(text_).substr(start, length), U' ');
}

std::string MaskModel::cut() {
  std::string copied = copy();
  deleteForward();
  return copied;
}

bool MaskModel::escape() {
  if (!modified_) return false;
  text_ = saved_;
  modified_ = false;
  return true;
}

void MaskModel::focusGained(bool afterFailedCheck) {
  if (!afterFailedCheck) saved_ = text_;
}

std::optional<int> MaskModel::exitCheck() const {
  if (!modified_) return std::nullopt;
  for (int i = 0; i < size(); ++i) {
    if (mask_.required(i) && text_[static_cast<std::size_t>(i)] == mask_.blank()) return i;
  }
  return std::nullopt;
}

void MaskModel::setCaret(int p) {
  p = std::clamp(p, 0, size());
  anchor_ = p;
  focus_ = std::min(p + 1, size());
}

void MaskModel::setRange(int anchor, int focus) {
  anchor = std::clamp(anchor, 0, size());
  focus = std::clamp(focus, 0, size());
  if (std::abs(focus - anchor) <= 1) {
    setCaret(std::min(anchor, focus));
  } else {
    anchor_ = anchor;
    focus_ = focus;
  }
}

bool MaskModel::blankRange(int start, int end) {
  bool changed = false;
  for (int i = start; i < end; ++i) {
    char32_t& c = text_[static_cast<std::size_t>(i)];
    if (c != mask_.blank()) {
      c = mask_.blank();
      changed = true;
    }
  }
  return changed;
}

std::u32string MaskModel::fitted(std::string_view text) const {
  const auto length = static_cast<std::size_t>(size());
  std::u32string result;
  result.reserve(length);
  for (std::size_t at = 0; result.size() < length && at < text.size();) {
    const char32_t c = nextCodePoint(text, at).value_or(kReplacementCharacter);
    result += c == U' ' ? mask_.blank() : c;
  }
  result.resize(length, mask_.blank());
  return result;
}

std::string MaskModel::encoded(std::u32string_view text, char32_t blankAs) const {
  std::string out;
  out.reserve(text.size());
  for (const char32_t c : text) appendUtf8(out, c == mask_.blank() ? blankAs : c);
  return out;
}

}  // namespace toolkit
