// Drives the masked box's model with random edits for each mask the lesson
// uses and checks, after every step, what must hold whatever the user and the
// program do. A violation aborts, so libFuzzer keeps the input that led to it.
// The rules are checked against Qt's own UTF-8 decoding and character
// properties and the C library's Windows-1251 converter, not against the
// model's helpers.
#include <fuzzer/FuzzedDataProvider.h>
#include <iconv.h>

#include <QByteArrayView>
#include <QChar>
#include <QString>
#include <QStringDecoder>
#include <array>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "toolkit/core/exceptions.h"
#include "toolkit/core/mask_model.h"

namespace {

using toolkit::EditMask;
using toolkit::MaskModel;

void require(bool holds, const char* what) {
  if (holds) return;
  std::fprintf(stderr, "mask model: %s\n", what);
  std::abort();
}

// The code points of well-formed UTF-8; nothing for anything else.
std::optional<std::u32string> decoded(std::string_view utf8) {
  // Stateless: a sequence cut short at the end is an error, not pending input.
  QStringDecoder decoder(QStringDecoder::Utf8,
                         QStringDecoder::Flag::Stateless | QStringDecoder::Flag::ConvertInitialBom);
  const QString text = decoder(QByteArrayView(utf8.data(), static_cast<qsizetype>(utf8.size())));
  if (decoder.hasError()) return std::nullopt;
  return text.toStdU32String();
}

bool isDigit(char32_t c) { return c >= U'0' && c <= U'9'; }

// The characters of Windows-1251, the window's code page, as the C library
// decodes its 256 bytes (0x98 stands for nothing).
const std::u32string& codePage() {
  static const std::u32string page = [] {
    iconv_t converter = iconv_open("UTF-8", "WINDOWS-1251");
    // iconv_open() fails with (iconv_t)-1.
    require(reinterpret_cast<std::intptr_t>(converter) != -1, "no Windows-1251 converter");
    std::u32string chars;
    for (int byte = 0; byte < 256; ++byte) {
      char in = static_cast<char>(byte);
      std::array<char, 8> out{};
      char* from = &in;
      char* to = out.data();
      std::size_t inLeft = 1;
      std::size_t outLeft = out.size();
      if (iconv(converter, &from, &inLeft, &to, &outLeft) == static_cast<std::size_t>(-1)) {
        continue;
      }
      const std::optional<std::u32string> c =
          decoded(std::string_view(out.data(), static_cast<std::size_t>(to - out.data())));
      require(c && c->size() == 1, "Windows-1251 gave other than one character for a byte");
      chars += *c;
    }
    iconv_close(converter);
    return chars;
  }();
  return page;
}

bool inCodePage(char32_t c) { return codePage().find(c) != std::u32string::npos; }

bool isLetterCategory(char32_t c) {
  switch (QChar::category(c)) {
    case QChar::Letter_Uppercase:
    case QChar::Letter_Lowercase:
    case QChar::Letter_Titlecase:
    case QChar::Letter_Modifier:
    case QChar::Letter_Other:
      return true;
    default:
      return false;
  }
}

// The letters: characters of the code page that Qt classes as letters and
// whose upper case the page holds too, which leaves out the micro sign (its
// upper case is Greek). A table by code point, for a quick look-up.
const std::vector<bool>& letters() {
  static const std::vector<bool> table = [] {
    std::vector<bool> isOne;
    for (const char32_t c : codePage()) {
      if (!isLetterCategory(c) || !inCodePage(QChar::toUpper(c))) continue;
      if (c >= isOne.size()) isOne.resize(c + 1, false);
      isOne[c] = true;
    }
    return isOne;
  }();
  return table;
}

bool isLetter(char32_t c) { return c < letters().size() && letters()[c]; }

// A mask the lesson uses, with its rules spelled out for the checks.
struct Box {
  const char* mask;
  std::u32string_view kinds;  // '9', '0' or 'A' for each position
  bool upperCase;
};

constexpr std::array<Box, 3> kBoxes{{
    {"999999999999;1; ", U"999999999999", false},
    {"0000;1; ", U"0000", false},
    {">AAA;1; ", U"AAA", true},
}};

// Ten megabytes of what a clipboard may hold: digits, letters, Cyrillic,
// line breaks and bytes that are no UTF-8. Pastes and writes take slices of
// it, which may start or end inside a character.
const std::string& hugeText() {
  static const std::string text = [] {
    constexpr std::string_view kPiece = "0110x\xD0\xB6-7\r\n\xFF\xE2\x82 Z9\xF0\x9F\x98\x80";
    std::string t;
    t.reserve(10U << 20);
    while (t.size() < (10U << 20)) t += kPiece;
    return t;
  }();
  return text;
}

void requireBlank(const std::u32string& text, int from, int to, const char* what) {
  for (int i = from; i < to; ++i) require(text[static_cast<std::size_t>(i)] == U' ', what);
}

struct Snapshot {
  std::string text;
  std::string saved;
  bool modified;
  int anchor;
  int focus;

  bool operator==(const Snapshot&) const = default;
};

class Driver {
 public:
  Driver(const Box& box, FuzzedDataProvider& in)
      : box_(box),
        in_(in),
        model_(EditMask(box.mask)),
        fromProgram_(box.kinds.size(), false),
        savedFromProgram_(fromProgram_) {}

  void run() {
    check();
    while (in_.remaining_bytes() > 0) {
      step();
      check();
    }
  }

 private:
  int size() const { return static_cast<int>(box_.kinds.size()); }

  Snapshot snapshot() const {
    return {model_.text(), model_.savedText(), model_.modified(), model_.selectionAnchor(),
            model_.selectionFocus()};
  }

  std::u32string characters() const {
    const std::optional<std::u32string> text = decoded(model_.text());
    require(text.has_value(), "text() is not UTF-8");
    require(text->size() == box_.kinds.size(), "text() has not one character a position");
    return *text;
  }

  bool accepts(int i, char32_t c) const {
    if (i < 0 || i >= size()) return false;
    return isDigit(c) || (box_.kinds[static_cast<std::size_t>(i)] == U'A' && isLetter(c));
  }

  char32_t entered(char32_t c) const {
    return box_.upperCase && isLetter(c) ? QChar::toUpper(c) : c;
  }

  std::optional<int> firstBlankRequired(const std::u32string& text) const {
    for (int i = 0; i < size(); ++i) {
      const auto at = static_cast<std::size_t>(i);
      if (box_.kinds[at] != U'9' && text[at] == U' ') return i;
    }
    return std::nullopt;
  }

  char32_t someCharacter() {
    switch (in_.ConsumeIntegralInRange(0, 5)) {
      case 0:
        return static_cast<char32_t>(U'0' + in_.ConsumeIntegralInRange(0, 9));
      case 1:
        return static_cast<char32_t>(U'a' + in_.ConsumeIntegralInRange(0, 25));
      case 2:
        return static_cast<char32_t>(in_.ConsumeIntegralInRange(0x400, 0x4FF));
      case 3:
        return in_.PickValueInArray({U' ', U'-', U'\n', U'\r', U'\t', U'\0', U'_', U'\uFFFD'});
      case 4:
        return codePage()[in_.ConsumeIntegralInRange<std::size_t>(0, codePage().size() - 1)];
      default:
        return in_.ConsumeIntegral<char32_t>();
    }
  }

  // Random text to paste or write; it stays valid until the next call.
  std::string_view someText() {
    switch (in_.ConsumeIntegralInRange(0, 3)) {
      case 0:
        return {};
      case 1:
        scratch_ = in_.ConsumeRandomLengthString(40);
        return scratch_;
      case 2: {
        std::u32string chars(in_.ConsumeIntegralInRange<std::size_t>(0, 16), U' ');
        for (char32_t& c : chars) c = someCharacter();
        scratch_ = QString::fromStdU32String(chars).toStdString();
        return scratch_;
      }
      default: {
        const std::string_view huge = hugeText();
        const auto from = in_.ConsumeIntegralInRange<std::size_t>(0, huge.size());
        const auto length = in_.ConsumeIntegralInRange<std::size_t>(0, huge.size() - from);
        return huge.substr(from, length);
      }
    }
  }

  int someBoundary() { return in_.ConsumeIntegralInRange(-2, size() + 2); }

  // An edit may change only [from, to) and leaves the rest as it was.
  void requireOnlyChanged(const std::u32string& before, const std::u32string& after, int from,
                          int to) const {
    for (int i = 0; i < size(); ++i) {
      const auto at = static_cast<std::size_t>(i);
      if (i < from || i >= to) require(before[at] == after[at], "an edit changed another position");
    }
  }

  void typeOne() {
    const char32_t c = someCharacter();
    const Snapshot before = snapshot();
    const std::u32string chars = characters();
    const int start = model_.selectionStart();
    const int end = model_.selectionEnd();
    const bool accepted = model_.type(c);
    require(accepted == accepts(start, c),
            "typing took a character its position refuses, or "
            "refused one it takes");
    if (!accepted) {
      require(snapshot() == before, "a refused character changed something");
      return;
    }
    const std::u32string now = characters();
    require(now[static_cast<std::size_t>(start)] == entered(c), "the typed character is not there");
    requireOnlyChanged(chars, now, start, end);
    requireBlank(now, start + 1, end, "typing over a selection left part of it");
    require(model_.modified(), "typing did not set the flag");
    require(model_.selectionStart() == start + 1 && !model_.hasSelection(),
            "typing did not move on by one");
  }

  void erase(bool backward) {
    const Snapshot before = snapshot();
    const std::u32string chars = characters();
    int from = model_.selectionStart();
    int to = model_.selectionEnd();
    if (backward && !model_.hasSelection()) {
      to = from;
      from = std::max(from - 1, 0);
    }
    const bool changed = backward ? model_.deleteBackward() : model_.deleteForward();
    const std::u32string now = characters();
    requireOnlyChanged(chars, now, from, to);
    requireBlank(now, from, to, "Delete or Backspace left a character");
    require(changed == (now != chars), "Delete or Backspace misreported a change");
    require(model_.modified() == (before.modified || changed), "Delete or Backspace flag");
    require(model_.selectionStart() == from && !model_.hasSelection(),
            "Delete or Backspace left the caret elsewhere");
  }

  void paste() {
    const std::string_view text = someText();
    const Snapshot before = snapshot();
    const std::u32string chars = characters();
    const int start = model_.selectionStart();
    const int end = model_.selectionEnd();
    const bool selection = model_.hasSelection();
    model_.paste(text);
    const std::u32string now = characters();
    const int reached = model_.selectionStart();
    require(reached >= start && !model_.hasSelection(), "paste moved the caret back");
    requireOnlyChanged(chars, now, start, std::max(reached, selection ? end : start));
    if (selection) requireBlank(now, reached, end, "paste left part of the selection");
    if (now != chars) {
      require(!model_.modified() && model_.savedText() == model_.text(),
              "a paste that changed the text left the flag or the saved text");
    } else {
      require(model_.modified() == before.modified && model_.savedText() == before.saved,
              "a paste that changed nothing touched the flag or the saved text");
    }
  }

  void cut() {
    const std::string selected = model_.copy();
    const std::string got = model_.cut();
    require(got == selected, "cut gave other text than copy");
  }

  void copy() {
    const Snapshot before = snapshot();
    const std::u32string chars = characters();
    const std::optional<std::u32string> got = decoded(model_.copy());
    const auto start = static_cast<std::size_t>(model_.selectionStart());
    const auto length = static_cast<std::size_t>(model_.selectionEnd()) - start;
    require(got == chars.substr(start, length), "copy is not the highlighted text");
    require(snapshot() == before, "copy changed something");
  }

  void escape() {
    const Snapshot before = snapshot();
    const bool did = model_.escape();
    require(did == before.modified, "Escape did something without the flag, or nothing with it");
    if (did) {
      require(model_.text() == before.saved && !model_.modified(),
              "Escape did not bring the saved text back");
      fromProgram_ = savedFromProgram_;
    } else {
      require(snapshot() == before, "Escape without the flag changed something");
    }
  }

  void write() {
    const std::string_view text = someText();
    const Snapshot before = snapshot();
    model_.setText(text);
    const Snapshot after = snapshot();
    require(after.anchor == before.anchor && after.focus == before.focus,
            "a program write moved the highlight");
    if (after.text == before.text) {
      require(after == before, "a program write of the same text changed something");
    } else {
      require(!after.modified && after.saved == after.text,
              "a program write left the flag or the saved text");
      fromProgram_.assign(fromProgram_.size(), true);
      savedFromProgram_ = fromProgram_;
    }
    // Well-formed text must come back cut or padded to the box, unchanged.
    // (Decoding all of a huge slice here would only slow the fuzzing down.)
    if (std::optional<std::u32string> chars; text.size() < 4096 && (chars = decoded(text))) {
      chars->resize(box_.kinds.size(), U' ');
      require(characters() == *chars, "a program write stored other text");
    }
  }

  void focus() {
    const Snapshot before = snapshot();
    const bool afterFailedCheck = in_.ConsumeBool();
    model_.focusGained(afterFailedCheck);
    Snapshot expected = before;
    if (!afterFailedCheck) {
      expected.saved = before.text;
      savedFromProgram_ = fromProgram_;
    }
    require(snapshot() == expected, "gaining the focus did more than take the saved text");
  }

  void step() {
    const std::u32string before = characters();
    switch (in_.ConsumeIntegralInRange(0, 15)) {
      case 0:
      case 1:
        typeOne();
        break;
      case 2:
        model_.moveLeft(in_.ConsumeBool());
        break;
      case 3:
        model_.moveRight(in_.ConsumeBool());
        break;
      case 4:
        model_.moveHome(in_.ConsumeBool());
        break;
      case 5:
        model_.moveEnd(in_.ConsumeBool());
        break;
      case 6:
        model_.setPosition(someBoundary());
        break;
      case 7: {
        const int anchor = someBoundary();
        model_.select(anchor, someBoundary());
        break;
      }
      case 8:
        model_.selectAll();
        require(model_.selectionStart() == 0 && model_.selectionEnd() == size(), "select all");
        break;
      case 9:
        erase(in_.ConsumeBool());
        break;
      case 10:
        paste();
        break;
      case 11:
        in_.ConsumeBool() ? cut() : copy();
        break;
      case 12:
        escape();
        return;
      case 13:
        write();
        return;
      case 14:
        focus();
        break;
      default:
        model_.setModified(in_.ConsumeBool());
        break;
    }
    // Whatever the user changed is the user's and must obey the mask. A paste
    // that changed the text made it the saved text too.
    const std::u32string after = characters();
    for (std::size_t i = 0; i < after.size(); ++i) {
      if (after[i] != before[i]) fromProgram_[i] = false;
    }
    if (model_.savedText() == model_.text() && after != before) savedFromProgram_ = fromProgram_;
  }

  void check() const {
    const std::u32string chars = characters();
    require(model_.displayText() == model_.text(), "the blank is a space in these masks");
    const std::optional<std::u32string> saved = decoded(model_.savedText());
    require(saved && saved->size() == chars.size(), "the saved text does not fit the box");
    for (int i = 0; i < size(); ++i) {
      const auto at = static_cast<std::size_t>(i);
      const char32_t c = chars[at];
      if (c == U' ' || fromProgram_[at]) continue;
      require(accepts(i, c), "a position holds a character it refuses");
      require(c == entered(c), "a letter after > is not upper case");
    }
    const int anchor = model_.selectionAnchor();
    const int focus = model_.selectionFocus();
    require(anchor >= 0 && anchor <= size() && focus >= 0 && focus <= size(),
            "the highlight is outside the box");
    const int start = model_.selectionStart();
    const int end = model_.selectionEnd();
    require(model_.hasSelection() == (end - start > 1), "hasSelection");
    require(model_.hasSelection() || end == std::min(start + 1, size()),
            "the caret does not highlight its position");
    const std::optional<int> failing = model_.exitCheck();
    if (!model_.modified()) {
      require(!failing, "the exit check failed with the flag clear");
    } else {
      require(failing == firstBlankRequired(chars), "the exit check found another position");
    }
  }

  const Box& box_;
  FuzzedDataProvider& in_;
  MaskModel model_;
  // Positions whose character a program write put there: those are not
  // checked against the mask. The same for the saved text Escape restores.
  std::vector<bool> fromProgram_;
  std::vector<bool> savedFromProgram_;
  std::string scratch_;
};

// Any mask text either parses into at least one position or is refused
// with an Exception whose message is readable.
void parseMask(FuzzedDataProvider& in) {
  const std::string text = in.ConsumeRandomLengthString(24);
  try {
    const EditMask mask(text);
    require(mask.size() > 0, "a mask without positions parsed");
    require(!isDigit(mask.blank()) && !isLetter(mask.blank()), "a letter or digit blank parsed");
  } catch (const Exception& e) {
    require(decoded(e.message()).has_value(), "a mask message is not UTF-8");
  }
}

// The random edits meet only a few characters, so the result box's mask is
// checked once against every code point and one past the last; without ">"
// and in a digit position, against the characters of the code page.
void checkEveryCharacter() {
  const EditMask upper(">A;1; ");
  for (char32_t c = 0; c <= 0x110000; ++c) {
    const bool letter = isLetter(c);
    require(upper.accepts(0, c) == (isDigit(c) || letter),
            "a letter position is wrong about a character");
    if (letter) {
      require(upper.entered(0, c) == QChar::toUpper(c),
              "a letter after \">\" is not its upper case");
    } else if (isDigit(c)) {
      require(upper.entered(0, c) == c, "a digit after \">\" changed");
    }
  }
  require(!upper.accepts(0, 0xFFFFFFFF), "the largest char32_t was taken");
  const EditMask lower("A;1; ");
  const EditMask digit("0;1; ");
  for (const char32_t c : codePage()) {
    require(lower.accepts(0, c) == upper.accepts(0, c), "\">\" changed what a position takes");
    require(!lower.accepts(0, c) || lower.entered(0, c) == c, "a letter changed without \">\"");
    require(digit.accepts(0, c) == isDigit(c), "a digit position is wrong about a character");
  }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* /*argc*/, char*** /*argv*/) {
  checkEveryCharacter();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  for (const Box& box : kBoxes) {
    FuzzedDataProvider in(data, size);
    Driver(box, in).run();
  }
  FuzzedDataProvider in(data, size);
  parseMask(in);
  return 0;
}
