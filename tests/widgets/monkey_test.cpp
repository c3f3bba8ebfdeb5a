// Drives the real lesson window with a long run of random input events, as a
// careless learner (or a cat on the keyboard) would, and checks after every
// event that the window is in exactly one of its three lesson states, that
// every box holds a text of exactly its length, the same on the model's side
// and on Qt's, and that the focus went nowhere it may not go. At the end the
// program must own the same Qt objects as after the warm-up, and its memory
// must have stayed flat.
//
// On Qt's X platform (under run_on_xvfb.py --openbox) half of the clicks go
// through the X server and the window manager, and now and then another
// program's window takes the activation before a click: what offscreen cannot
// show of activation, focus and the window manager.
//
// The run is reproducible: MONKEY_SEED and MONKEY_EVENTS, when set, choose the
// seed and the number of events; the seed is printed. A failure names the
// event it happened at, so MONKEY_EVENTS=<that number> replays up to it (on X
// the same events, though not always the same timing).
#include <gtest/gtest.h>
#include <malloc.h>

#include <QApplication>
#include <QClipboard>
#include <QGuiApplication>
#include <QLineEdit>
#include <QMessageBox>
#include <QPixmapCache>
#include <QPointer>
#include <QTest>
#include <QTimer>
#include <array>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <deque>
#include <map>
#include <memory>
#include <optional>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "lesson_state.h"
#include "lesson_window/form1.h"
#include "memory_probe.h"
#include "toolkit/application.h"
#include "toolkit/core/utf8.h"
#include "toolkit/mask_edit_widget.h"
#include "widget_support.h"
#include "x_server_input.h"

#ifndef MONKEY_DEFAULT_EVENTS
#define MONKEY_DEFAULT_EVENTS 100000
#endif

namespace {

using namespace std::string_view_literals;

constexpr std::uint64_t kDefaultSeed = 20231216;
constexpr const char* kExitCheckText = "Invalid input value.  Use escape key to abandon changes.";
// How long the window manager may take to activate an error box.
constexpr int kBoxActivationMs = 5000;
// Memory must stay flat. After the first events (fonts, caches and the first
// boxes all loaded by then) the program's live heap may grow by at most this
// much over the whole run, and by far less over its second half: caches
// fill early and then hold, while a leak grows with the events, so a slope
// shows even where a cache's size hides it. (The same seed's run keeps
// about 0.8 MiB more after the warm-up on Qt 6.4 and 6.8 alike, 0.2 MiB of
// it in the second half; a leak of 250 bytes an error box would double that.)
constexpr std::uint64_t kWarmUpEvents = 1000;
constexpr long kHeapGrowthLimit = 1024L * 1024;
constexpr long kLateHeapGrowthLimit = 512L * 1024;
// The anonymous pages as the kernel counts them, whatever the allocator
// keeps around what was freed. On Qt 6.4 they stay within the heap's limit.
// Qt 6.8 frees as much (its live heap stays within the limits above, and
// heaptrack finds nothing of the run kept), but the allocator keeps more
// pages around what its pixmaps and boxes freed, by 2.8 to 4.1 MiB over the
// run depending on the machine's load: there only the second half counts.
constexpr bool kPagesGrowWithQt = QT_VERSION >= QT_VERSION_CHECK(6, 8, 0);
constexpr long kResidentGrowthLimit = 1024L * 1024;

// What the process holds, read after emptying what Qt keeps on purpose up to
// a fixed size: its pixmap cache (QPixmapCache::cacheLimit(), 10 MiB), which
// from Qt 6.8 on takes one scaled stop icon for each error box until it is
// full (the program's application object keeps none, which this reading
// does not rely on). The heap that frees is given back to the system before
// the reading.
testsupport::Resident heldNow() {
  QPixmapCache::clear();
  malloc_trim(0);
  return testsupport::resident();
}

// What the program owns in Qt objects: its top-level widgets and windows,
// every widget, and every object reachable as a child of the application or
// of a top-level widget, by class. Read where nothing of the run is meant to
// be pending: every object already given up (an error box's deleteLater)
// deleted. An error box or a menu kept, a timer or a connection object left
// under the window per event, grows one of these. Qt's tooltip label is left
// out: Qt makes it when a hint shows and drops it when the hint hides, which
// the tooltip controller's own timers decide.
struct Owned {
  qsizetype topLevelWidgets = 0;
  qsizetype topLevelWindows = 0;
  qsizetype widgets = 0;
  std::map<std::string, qsizetype> objects;

  bool operator==(const Owned&) const = default;
};

bool isTooltip(const QObject& object) { return object.inherits("QTipLabel"); }

void countTree(const QObject& root, std::map<std::string, qsizetype>& objects) {
  ++objects[root.metaObject()->className()];
  for (const QObject* child : root.findChildren<QObject*>()) {
    ++objects[child->metaObject()->className()];
  }
}

Owned ownedNow() {
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  Owned owned;
  owned.topLevelWindows = QGuiApplication::topLevelWindows().size();
  for (const QWidget* top : QApplication::topLevelWidgets()) {
    if (isTooltip(*top)) {
      if (top->windowHandle() != nullptr) --owned.topLevelWindows;
      continue;
    }
    ++owned.topLevelWidgets;
    countTree(*top, owned.objects);
  }
  for (const QWidget* widget : QApplication::allWidgets()) {
    if (!isTooltip(*widget)) ++owned.widgets;
  }
  countTree(*QCoreApplication::instance(), owned.objects);
  return owned;
}

qsizetype objectCount(const Owned& owned) {
  qsizetype all = 0;
  for (const auto& [name, count] : owned.objects) all += count;
  return all;
}

// How two readings differ: the counts that are not the same, as "was -> is".
std::string ownedChanges(const Owned& was, const Owned& is) {
  std::ostringstream out;
  const auto change = [&out](const std::string& what, qsizetype before, qsizetype after) {
    if (before != after) out << "\n  " << what << ": " << before << " -> " << after;
  };
  change("top-level widgets", was.topLevelWidgets, is.topLevelWidgets);
  change("top-level windows", was.topLevelWindows, is.topLevelWindows);
  change("widgets", was.widgets, is.widgets);
  std::map<std::string, std::pair<qsizetype, qsizetype>> both;
  for (const auto& [name, count] : was.objects) both[name].first = count;
  for (const auto& [name, count] : is.objects) both[name].second = count;
  for (const auto& [name, counts] : both) change(name + " objects", counts.first, counts.second);
  return out.str();
}

// A whole decimal number from the environment, or the fallback when unset.
// Garbage fails the test rather than silently running something else.
std::optional<std::uint64_t> setting(const char* name, std::uint64_t fallback) {
  const char* value = std::getenv(name);
  if (!value || !*value) return fallback;
  char* rest = nullptr;
  const unsigned long long parsed = std::strtoull(value, &rest, 10);
  if (*rest != '\0') return std::nullopt;
  return parsed;
}

// The number of code points of a UTF-8 text; none if it is not well-formed.
std::optional<int> codePoints(const std::string& text) {
  int count = 0;
  for (std::size_t at = 0; at < text.size(); ++count) {
    if (!toolkit::nextCodePoint(text, at)) return std::nullopt;
  }
  return count;
}

// A text fit for one line of a report: control characters and long runs
// shown escaped and cut.
std::string printable(const QString& text) {
  std::string out;
  const std::u32string all = text.toStdU32String();
  for (std::size_t i = 0; i < all.size() && i < 24; ++i) {
    const char32_t c = all[i];
    if (c < 0x20 || c == 0x7F || (c >= 0x80 && c < 0xA0) || c == 0x2028 || c == 0x200B ||
        c == 0x200F || c == 0xFEFF) {
      char hex[16];
      std::snprintf(hex, sizeof hex, "\\u%04X", static_cast<unsigned>(c));
      out += hex;
    } else {
      out += QString::fromUcs4(&c, 1).toStdString();
    }
  }
  if (all.size() > 24) out += "…(" + std::to_string(all.size()) + " chars)";
  return out;
}

// Answers every message box as soon as it is the active window, as a learner
// who reads it and presses OK, keeping its text. The box's exec() runs a
// nested event loop inside the event that raised it; a zero-interval timer
// queued at its Show event fires inside that loop and waits there. On the
// offscreen platform a shown box is active at once; on X the window manager
// maps it and gives it the focus, and a box it never activates is counted.
//
// On a desktop the rest of the gesture that raised the box (the release of
// the press, the second click of a double click) reaches the window while
// the box blocks it, and is dropped. Answered at once, the box is gone by
// then; so input to the window is dropped here instead, until the next
// gesture begins.
class InstantBoxCloser final : public QObject {
 public:
  explicit InstantBoxCloser(const QWindow* blocked) : blocked_(blocked) {
    QCoreApplication::instance()->installEventFilter(this);
  }
  ~InstantBoxCloser() override { QCoreApplication::instance()->removeEventFilter(this); }

  void nextGesture() { blocking_ = false; }

  // Boxes answered, and the texts of those that were not the exit check's:
  // only the unexpected are kept, so that the run's memory stays the
  // program's.
  std::size_t answered = 0;
  std::vector<std::string> unexpected;
  std::uint64_t neverActive = 0;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    switch (event->type()) {
      case QEvent::Show:
        if (auto* box = qobject_cast<QMessageBox*>(watched)) {
          blocking_ = true;
          QTimer::singleShot(0, box, [this, box] {
            if (!QTest::qWaitForWindowActive(box, kBoxActivationMs)) ++neverActive;
            ++answered;
            if (box->text() != QLatin1String(kExitCheckText)) {
              unexpected.push_back(box->text().toStdString());
            }
            box->accept();
          });
        }
        return false;
      case QEvent::MouseButtonPress:
      case QEvent::MouseButtonRelease:
      case QEvent::MouseButtonDblClick:
      case QEvent::MouseMove:
      case QEvent::KeyPress:
      case QEvent::KeyRelease:
        return blocking_ && watched == blocked_;
      default:
        return false;
    }
  }

 private:
  const QWindow* blocked_;
  bool blocking_ = false;
};

// The offscreen platform warns twice about every error box it shows (it has
// no window manager to raise it or to size it); thousands of boxes would bury
// the report. Everything else still goes to the previous handler.
class QuietPlatformWarnings {
 public:
  QuietPlatformWarnings() { previous_ = qInstallMessageHandler(&QuietPlatformWarnings::handle); }
  ~QuietPlatformWarnings() { qInstallMessageHandler(previous_); }

 private:
  static void handle(QtMsgType type, const QMessageLogContext& context, const QString& message) {
    if (type == QtWarningMsg && message.startsWith(QLatin1String("This plugin does not support"))) {
      return;
    }
    previous_(type, context, message);
  }
  static inline QtMessageHandler previous_ = nullptr;
};

using testsupport::kConverted;
using testsupport::kEntry;
using testsupport::kSplit;
using State = testsupport::LessonState;
constexpr int kStateCount = testsupport::kLessonStateCount;
constexpr const auto& kStateNames = testsupport::kLessonStateNames;

using testsupport::kResidentSizeMeans;
using testsupport::lineEdit;
using testsupport::mebibytes;
using testsupport::Resident;
using testsupport::XServerInput;

// Which lesson state the controls show, or a description of them when they
// show none.
std::optional<State> lessonState(const TForm1& f, std::string& why) {
  if (const std::optional<State> state = testsupport::lessonState(f)) return state;
  std::ostringstream out;
  out << "the controls show no single lesson state:";
  for (const char* name :
       {"Label1", "Label2", "Label3", "Label4", "Label5", "Label6", "Label7", "Label8", "inDigit",
        "step1", "step2", "tetr2", "tetr1", "tetr0", "end", "renew"}) {
    const auto* c = dynamic_cast<const TControl*>(f.findComponent(name));
    out << ' ' << name << (c->visible() ? "+" : "-") << (c->enabled() ? "" : "(off)");
  }
  why = out.str();
  return std::nullopt;
}

// The box that has the focus if the learner has edited it and left a
// required position blank: the exit check must keep the focus there.
QWidget* heldByExitCheck(const TForm1& f) {
  auto* box = dynamic_cast<toolkit::MaskEditWidget*>(f.window().focusWidget());
  return box && box->model().exitCheck() ? box : nullptr;
}

// Every box holds exactly its length of code points, and Qt's line edit
// shows the very same text; the focus sits on the window or on a control the
// learner can see and use, and stayed on a box the exit check holds; no box
// is left open, and every one that came up was the exit check's.
// The lesson's arithmetic worked out here, apart from the program's own:
// each of the first four characters weighs its code less that of '0' (a
// blank -16; a character past ASCII by the first byte of its UTF-8 form,
// taken as signed), by 8, 4, 2 and 1; a sum from 0 to 15 has its digit, any
// other the program's '?'. The boxes' texts are well-formed UTF-8.
char expectedDigit(std::string_view tetrad) {
  std::vector<int> weights;
  for (const char c : tetrad) {
    if ((static_cast<unsigned char>(c) & 0xC0) != 0x80) weights.push_back(c - '0');
  }
  weights.resize(4, ' ' - '0');
  const int value = 8 * weights[0] + 4 * weights[1] + 2 * weights[2] + weights[3];
  return value >= 0 && value <= 15 ? "0123456789ABCDEF"[value] : '?';
}

// What a step must have shown, from the boxes as it left them: the split
// puts the number's characters 1-4, 5-8 and 9-12 into the high, middle and
// low tetrad; the conversion writes the tetrads' digits, high first;
// «Заново» puts the default number back.
std::string stepFaults(const TForm1& f, State before, State after) {
  std::ostringstream out;
  if (before == kEntry && after == kSplit) {
    const std::string number = f.inDigit->text();
    const std::string tetrads = f.tetr2->text() + f.tetr1->text() + f.tetr0->text();
    if (tetrads != number) {
      out << "step 1 split \"" << number << "\" into \"" << f.tetr2->text() << "\", \""
          << f.tetr1->text() << "\", \"" << f.tetr0->text() << "\". ";
    }
  }
  if (before == kSplit && after == kConverted) {
    const std::string expected{expectedDigit(f.tetr2->text()), expectedDigit(f.tetr1->text()),
                               expectedDigit(f.tetr0->text())};
    if (f.end->text() != expected) {
      out << "step 2 gave \"" << f.end->text() << "\" for the tetrads \"" << f.tetr2->text()
          << "\", \"" << f.tetr1->text() << "\", \"" << f.tetr0->text() << "\", not \"" << expected
          << "\". ";
    }
  }
  if (before != kEntry && after == kEntry && f.inDigit->text() != "111111111111") {
    out << "«Заново» left \"" << f.inDigit->text() << "\" in the number box. ";
  }
  return out.str();
}

std::string faults(const TForm1& f, const InstantBoxCloser& closer, std::size_t unexpectedSeen,
                   std::uint64_t inactiveSeen, const QWidget* held) {
  std::ostringstream out;
  const std::array<std::pair<const TMaskEdit*, int>, 5> boxes{
      {{f.inDigit, 12}, {f.tetr2, 4}, {f.tetr1, 4}, {f.tetr0, 4}, {f.end, 3}}};
  for (const auto& [box, length] : boxes) {
    const std::string text = box->text();
    const std::optional<int> count = codePoints(text);
    if (count != length) {
      out << box->name() << ": text \"" << text << "\" has "
          << (count ? std::to_string(*count) + " code points" : "ill-formed UTF-8") << ", not "
          << length << ". ";
    }
    const QString shown = lineEdit(box)->text();
    if (shown != QString::fromStdString(text)) {
      out << box->name() << ": the line edit shows \"" << printable(shown) << "\" (" << shown.size()
          << " UTF-16 units) but the box holds \"" << printable(QString::fromStdString(text))
          << "\". ";
    }
  }
  const QWidget* focus = f.window().focusWidget();
  if (focus && focus != &f.window() && (!focus->isVisible() || !focus->isEnabled())) {
    out << "the focus is on " << focus->objectName().toStdString() << ", which is "
        << (focus->isVisible() ? "disabled" : "hidden") << ". ";
  }
  if (held && focus != held) {
    out << "the focus left " << held->objectName().toStdString() << " for "
        << (focus ? focus->objectName().toStdString() : std::string("nothing"))
        << " although its exit check fails. ";
  }
  if (QApplication::activeModalWidget()) out << "a modal window is still open. ";
  if (closer.neverActive > inactiveSeen) {
    out << "an error box never became the active window within " << kBoxActivationMs << " ms. ";
  }
  for (std::size_t i = unexpectedSeen; i < closer.unexpected.size(); ++i) {
    out << "an unexpected error box: \"" << closer.unexpected[i] << "\". ";
  }
  return out.str();
}

// Chooses and sends one random input event at a time. Each draw is its own
// statement: the order in which a compiler evaluates function arguments must
// not change the run, so that a seed replays the same under every build.
class Monkey {
 public:
  Monkey(TForm1& form, std::uint64_t seed, XServerInput* x) : f_(form), rng_(seed), x_(x) {}

  // Input that went through the X server and never reached the program.
  std::uint64_t lost = 0;
  std::uint64_t clicksThroughX = 0;
  std::uint64_t deactivations = 0;

  // Sends one event and says what it was.
  std::string act() {
    if (x_ && pick(50) == 0) return pressOnInactiveWindow();
    const int roll = pick(1000);
    if (roll < 200) return typeChar(digit());
    if (roll < 300) return typeChar(anyChar(false));
    if (roll < 420) return navigate();
    if (roll < 470) return press(pick(2) ? Qt::Key_Delete : Qt::Key_Backspace);
    if (roll < 480) return press(Qt::Key_Delete, Qt::ShiftModifier);
    if (roll < 510) return press(Qt::Key_Escape);
    if (roll < 535) return press(pick(4) ? Qt::Key_Return : Qt::Key_Enter);
    if (roll < 585) return pick(2) ? press(Qt::Key_Tab) : press(Qt::Key_Backtab, Qt::ShiftModifier);
    if (roll < 635) return command();
    if (roll < 675) return paste();
    if (roll < 795) return clickControl(buttons()[pick(3)]);
    if (roll < 855) return clickControl(boxes()[pick(5)]);
    if (roll < 935) return clickAt(randomPoint());
    if (roll < 965) return doubleClick();
    if (roll < 985) return drag();
    return programWrite();
  }

 private:
  int pick(int n) { return static_cast<int>(rng_() % static_cast<std::uint64_t>(n)); }
  char32_t pickFrom(std::u32string_view pool) {
    return pool[static_cast<std::size_t>(pick(static_cast<int>(pool.size())))];
  }

  QWindow* window() const { return f_.window().windowHandle(); }

  std::array<TButton*, 3> buttons() const { return {f_.step1, f_.step2, f_.renew}; }
  std::array<TMaskEdit*, 5> boxes() const {
    return {f_.inDigit, f_.tetr2, f_.tetr1, f_.tetr0, f_.end};
  }

  char32_t digit() { return pick(4) ? U'0' + static_cast<char32_t>(pick(2)) : U'2' + pick(8); }

  // Any character a keyboard, an input method or a clipboard might bring:
  // digits most of all, letters Latin and Cyrillic, blanks, punctuation,
  // other scripts and look-alike digits, characters outside the Basic
  // Multilingual Plane and (only when `controls`) control and format
  // characters.
  char32_t anyChar(bool controls) {
    static constexpr std::u32string_view kPunctuation = U"!\"#$%&'()*+,-./:;<=>?@[\\]^_`{|}~";
    static constexpr std::u32string_view kOther = U"éßÿΩλ中٣０Ⅻǅİŉ№«»";
    static constexpr std::u32string_view kAstral = U"\U0001F600\U0001D400\U00010428\U0001D7D8";
    static constexpr std::u32string_view kControl =
        U"\u0000\t\n\r\u001B\u007F\u0085\u2028\u200B\uFEFF\u200F\u0301"sv;
    const int roll = pick(100);
    if (roll < 40) return digit();
    if (roll < 55) {
      const char32_t first = pick(2) ? U'a' : U'A';
      return first + static_cast<char32_t>(pick(26));
    }
    if (roll < 65) {
      const int k = pick(66);
      return k < 64 ? U'А' + static_cast<char32_t>(k) : (k == 64 ? U'Ё' : U'ё');
    }
    if (roll < 72) return U' ';
    if (roll < 82) return pickFrom(kPunctuation);
    if (roll < 92 || (!controls && roll < 96)) {
      return pickFrom(kOther);
    }
    if (!controls || roll < 96) return pickFrom(kAstral);
    return pickFrom(kControl);
  }

  // Empty, a box's length or so, or long.
  QString randomText() {
    const int roll = pick(10);
    const int length = roll == 0 ? 0 : roll < 8 ? 1 + pick(16) : 100 + pick(3000);
    std::u32string text;
    for (int i = 0; i < length; ++i) text += anyChar(true);
    return QString::fromStdU32String(text);
  }

  // A key that types `c`, with the key code the platform gives it: the
  // character itself for ASCII, the upper-case code point for other letters
  // of the Basic Multilingual Plane, none beyond.
  std::string typeChar(char32_t c) {
    const QString text = QString::fromUcs4(&c, 1);
    if (c < 0x80) {
      QTest::keyClick(window(), static_cast<char>(c));
    } else {
      const QString upper = text.toUpper();
      const auto code = c < 0x10000 && upper.size() == 1
                            ? static_cast<Qt::Key>(upper.at(0).unicode())
                            : Qt::Key_unknown;
      QTest::sendKeyEvent(QTest::Click, window(), code, text, Qt::NoModifier);
    }
    return "type '" + printable(text) + "'";
  }

  std::string press(Qt::Key k, Qt::KeyboardModifiers mods = Qt::NoModifier) {
    QTest::keyClick(window(), k, mods);
    return "key " + QKeySequence(k | mods).toString().toStdString();
  }

  std::string navigate() {
    static constexpr std::array<Qt::Key, 4> kKeys{Qt::Key_Home, Qt::Key_End, Qt::Key_Left,
                                                  Qt::Key_Right};
    const Qt::Key k = kKeys[static_cast<std::size_t>(pick(4))];
    return press(k, pick(3) ? Qt::NoModifier : Qt::ShiftModifier);
  }

  std::string command() {
    static constexpr std::array<Qt::Key, 5> kKeys{Qt::Key_A, Qt::Key_C, Qt::Key_X, Qt::Key_V,
                                                  Qt::Key_Z};
    return press(kKeys[static_cast<std::size_t>(pick(5))], Qt::ControlModifier);
  }

  std::string paste() {
    const QString text = randomText();
    QGuiApplication::clipboard()->setText(text);
    QTest::keyClick(window(), Qt::Key_V, Qt::ControlModifier);
    return "paste \"" + printable(text) + "\"";
  }

  QPoint centreOf(const TControl* c) const {
    const QWidget* w = c->widget();
    return w->mapTo(&f_.window(), w->rect().center());
  }

  QPoint randomPoint() {
    const QRect r = f_.window().rect();
    const int x = r.left() + pick(r.width());
    const int y = r.top() + pick(r.height());
    return {x, y};
  }

  // Any point on the control.
  QPoint pointOn(const TControl* c) {
    const QWidget* w = c->widget();
    const int x = pick(w->width());
    const int y = pick(w->height());
    return w->mapTo(&f_.window(), QPoint(x, y));
  }

  std::string clickAt(QPoint p) {
    const std::string where = std::to_string(p.x()) + "," + std::to_string(p.y());
    if (x_ && pick(2) == 0) {
      ++clicksThroughX;
      if (!x_->click(window(), p)) ++lost;
      return "click through the X server at " + where;
    }
    QTest::mouseClick(window(), Qt::LeftButton, Qt::NoModifier, p);
    return "click at " + where;
  }

  // Another program takes the activation, then the learner clicks anywhere
  // in the lesson window: a press on an inactive window, which must meet the
  // same exit check as any other.
  std::string pressOnInactiveWindow() {
    ++deactivations;
    if (!x_->activateAnother(f_.window())) ++lost;
    const QPoint p = randomPoint();
    ++clicksThroughX;
    if (!x_->click(window(), p)) ++lost;
    return "another window activated, then a click through the X server at " +
           std::to_string(p.x()) + "," + std::to_string(p.y());
  }

  std::string clickControl(const TControl* c) {
    return clickAt(pick(2) ? centreOf(c) : pointOn(c)) + " (" + c->name() + ")";
  }

  std::string doubleClick() {
    const QPoint p = pick(2) ? randomPoint() : pointOn(boxes()[pick(5)]);
    QTest::mouseDClick(window(), Qt::LeftButton, Qt::NoModifier, p);
    return "double click at " + std::to_string(p.x()) + "," + std::to_string(p.y());
  }

  // A press in a box, a move across it and a release: a mouse selection.
  std::string drag() {
    const TMaskEdit* box = boxes()[pick(5)];
    const QPoint from = pointOn(box);
    const QPoint to = pointOn(box);
    const QPoint past = to + QPoint(pick(41) - 20, 0);
    QTest::mousePress(window(), Qt::LeftButton, Qt::NoModifier, from);
    QTest::mouseMove(window(), past);
    QTest::mouseRelease(window(), Qt::LeftButton, Qt::NoModifier, past);
    return "drag in " + box->name() + " from " + std::to_string(from.x()) + " to " +
           std::to_string(past.x());
  }

  // The program writes a box: any text, sometimes with bytes that are not
  // UTF-8 at all.
  std::string programWrite() {
    TMaskEdit* box = boxes()[pick(5)];
    std::string text = randomText().toStdString();
    if (pick(4) == 0) {
      const auto at = static_cast<std::size_t>(pick(static_cast<int>(text.size()) + 1));
      text.insert(at, pick(2) ? "\xFF" : "\xE2\x82");
    }
    box->setText(text);
    return box->name() + "->setText(\"" + printable(QString::fromStdString(text)) + "\")";
  }

  TForm1& f_;
  std::mt19937_64 rng_;
  XServerInput* x_;
};

TEST(Monkey, RandomInputKeepsTheLessonInOneOfItsStates) {
  const std::optional<std::uint64_t> seed = setting("MONKEY_SEED", kDefaultSeed);
  const std::optional<std::uint64_t> events = setting("MONKEY_EVENTS", MONKEY_DEFAULT_EVENTS);
  ASSERT_TRUE(seed && events) << "MONKEY_SEED and MONKEY_EVENTS take whole numbers";
  std::printf("monkey: MONKEY_SEED=%llu MONKEY_EVENTS=%llu\n",
              static_cast<unsigned long long>(*seed), static_cast<unsigned long long>(*events));
  std::fflush(stdout);

  Application->createForm(Form1);
  struct Release {
    ~Release() {
      delete Form1;
      Form1 = nullptr;
    }
  } release;
  TForm1& f = *Form1;
  QWidget& window = f.window();
  ASSERT_TRUE(testsupport::showActive(f));

  InstantBoxCloser closer(window.windowHandle());
  const QuietPlatformWarnings quiet;
  const std::unique_ptr<XServerInput> x = XServerInput::onThisPlatform();
  Monkey monkey(f, *seed, x.get());
  std::array<std::uint64_t, kStateCount> reached{};
  std::array<std::uint64_t, kStateCount> eventsIn{};
  std::uint64_t reactivations = 0;
  std::deque<std::string> recent;
  std::string why;
  std::optional<State> state = lessonState(f, why);
  ASSERT_EQ(state, kEntry) << why;
  ++reached[kEntry];

  Resident warm;
  Resident middle;
  Owned ownedWarm;
  const auto started = std::chrono::steady_clock::now();
  for (std::uint64_t i = 1; i <= *events; ++i) {
    const std::size_t unexpectedBefore = closer.unexpected.size();
    const std::uint64_t inactiveBefore = closer.neverActive;
    const std::uint64_t lostBefore = monkey.lost;
    const QPointer<QWidget> held = heldByExitCheck(f);
    closer.nextGesture();
    recent.push_back(monkey.act());
    if (recent.size() > 12) recent.pop_front();
    // The event loop runs between inputs, and the window manager gives the
    // activation back to the window after an error box closed.
    QCoreApplication::processEvents();
    if (!window.isActiveWindow()) {
      ++reactivations;
      window.activateWindow();
      ASSERT_TRUE(QTest::qWaitForWindowActive(&window)) << "event " << i;
    }

    const std::optional<State> now = lessonState(f, why);
    std::string problem = now ? faults(f, closer, unexpectedBefore, inactiveBefore, held) +
                                    stepFaults(f, *state, *now)
                              : why;
    if (monkey.lost > lostBefore) {
      problem +=
          "input through the X server did not arrive, or another window did not take "
          "the activation. ";
    }
    if (!problem.empty()) {
      std::string history;
      for (const std::string& line : recent) history += "\n  " + line;
      FAIL() << "after event " << i << " (replay: MONKEY_SEED=" << *seed << " MONKEY_EVENTS=" << i
             << "): " << problem << "\nthe last events:" << history;
      return;
    }
    if (*now != *state) ++reached[*now];
    ++eventsIn[*now];
    state = now;
    if (i == kWarmUpEvents) {
      warm = heldNow();
      ownedWarm = ownedNow();
    }
    if (i == (kWarmUpEvents + *events) / 2) middle = heldNow();
  }
  const Resident after = heldNow();
  const Owned ownedAfter = *events >= kWarmUpEvents ? ownedNow() : Owned{};
  const double seconds =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();

  std::printf(
      "monkey: %llu events in %.1f s (%.0f per second), %zu error boxes, %llu "
      "reactivations\n",
      static_cast<unsigned long long>(*events), seconds, static_cast<double>(*events) / seconds,
      closer.answered, static_cast<unsigned long long>(reactivations));
  if (x) {
    std::printf(
        "monkey: %llu clicks through the X server, %llu times another window took the "
        "activation\n",
        static_cast<unsigned long long>(monkey.clicksThroughX),
        static_cast<unsigned long long>(monkey.deactivations));
  }
  if (warm.total > 0) {
    std::printf(
        "monkey: resident size %.2f MiB after %llu events, %.2f MiB after the run (%+.0f KiB); "
        "anonymous %.2f MiB, then %.2f MiB (%+.0f KiB)%s\n",
        mebibytes(warm.total), static_cast<unsigned long long>(kWarmUpEvents),
        mebibytes(after.total), static_cast<double>(after.total - warm.total) / 1024,
        mebibytes(warm.anonymous), mebibytes(after.anonymous),
        static_cast<double>(after.anonymous - warm.anonymous) / 1024,
        kResidentSizeMeans ? "" : ", not checked under AddressSanitizer");
    std::printf(
        "monkey: heap in use %.2f MiB, halfway %.2f MiB, then %.2f MiB (%+.0f KiB, %+.0f KiB in "
        "the second half); anonymous %+.0f KiB in the second half\n",
        mebibytes(warm.heapInUse), mebibytes(middle.heapInUse), mebibytes(after.heapInUse),
        static_cast<double>(after.heapInUse - warm.heapInUse) / 1024,
        static_cast<double>(after.heapInUse - middle.heapInUse) / 1024,
        static_cast<double>(after.anonymous - middle.anonymous) / 1024);
  }
  if (*events >= kWarmUpEvents) {
    std::printf(
        "monkey: Qt objects after %llu events and after the run: %lld and %lld, of them %lld "
        "and %lld widgets, %lld and %lld top-level\n",
        static_cast<unsigned long long>(kWarmUpEvents),
        static_cast<long long>(objectCount(ownedWarm)),
        static_cast<long long>(objectCount(ownedAfter)), static_cast<long long>(ownedWarm.widgets),
        static_cast<long long>(ownedAfter.widgets),
        static_cast<long long>(ownedWarm.topLevelWidgets),
        static_cast<long long>(ownedAfter.topLevelWidgets));
  }
  for (int s = 0; s < kStateCount; ++s) {
    std::printf("monkey: %-9s reached %6llu times, %7llu events in it\n", kStateNames[s],
                static_cast<unsigned long long>(reached[s]),
                static_cast<unsigned long long>(eventsIn[s]));
  }
  std::fflush(stdout);
  // A run long enough to go round the lesson must have gone round it often;
  // otherwise the events are not exercising the lesson.
  if (*events >= 2000) {
    for (int s = 0; s < kStateCount; ++s) {
      EXPECT_GE(reached[s], 5U) << kStateNames[s] << " was hardly reached";
    }
    EXPECT_GT(closer.answered, 0U) << "the exit check never failed";
  }
  if (*events >= kWarmUpEvents) {
    EXPECT_TRUE(ownedAfter == ownedWarm)
        << "the program owns other Qt objects after the run than after the warm-up:"
        << ownedChanges(ownedWarm, ownedAfter);
  }
  if (kResidentSizeMeans) {
    ASSERT_GT(warm.anonymous, 0) << "the kernel gave no anonymous resident size";
    ASSERT_GT(warm.heapInUse, 0) << "the allocator gave no size of its heap";
    EXPECT_LE(after.heapInUse - warm.heapInUse, kHeapGrowthLimit)
        << "the heap in use grew from " << warm.heapInUse << " to " << after.heapInUse
        << " bytes: something is kept per event";
    EXPECT_LE(after.heapInUse - middle.heapInUse, kLateHeapGrowthLimit)
        << "the heap in use still grew from " << middle.heapInUse << " to " << after.heapInUse
        << " bytes over the second half: something is kept per event";
    const Resident& pagesFrom = kPagesGrowWithQt ? middle : warm;
    EXPECT_LE(after.anonymous - pagesFrom.anonymous, kResidentGrowthLimit)
        << "the anonymous resident size grew from " << pagesFrom.anonymous << " to "
        << after.anonymous << " bytes: something is kept per event";
  }
}

}  // namespace
