#include <gtest/gtest.h>

#include <QAccessible>
#include <QAccessibleTextInterface>
#include <QApplication>
#include <QClipboard>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QImage>
#include <QInputMethodEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QStringList>
#include <QTimer>
#include <QToolTip>
#include <QWindow>
#include <cstdlib>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "designed_window.h"
#include "lesson_state.h"
#include "lesson_window/form1.h"
#include "toolkit/application.h"
#include "toolkit/core/contrast.h"
#include "widget_support.h"

namespace {

using testsupport::BoxCloser;
using testsupport::key;
using testsupport::leftClick;
using testsupport::typeText;

using testsupport::lineEdit;

class Lesson : public testing::Test {
 protected:
  void SetUp() override {
    Application->createForm(Form1);
    f = Form1;
    ASSERT_TRUE(testsupport::showActive(*f));
  }
  void TearDown() override {
    delete Form1;
    Form1 = nullptr;
  }

  // Which of the three lesson states the controls show, or "mixed".
  std::string state() const {
    const std::optional<testsupport::LessonState> now = testsupport::lessonState(*f);
    return now ? testsupport::kLessonStateNames[*now] : "mixed";
  }

  std::vector<std::string> tetrads() const {
    return {f->tetr2->text(), f->tetr1->text(), f->tetr0->text()};
  }

  bool noControlHasFocus() const { return testsupport::focusWidget() == &f->window(); }

  TForm1* f = nullptr;
};

// The window as designed, which the tests write down themselves
// (designed_window.json): never the definition the program reads.
const testsupport::DesignedWindow& designed() {
  static const testsupport::DesignedWindow window = testsupport::designedWindow();
  return window;
}

QPoint designedPlace(const char* name) {
  const testsupport::DesignedControl& c = designed().control(name);
  return {c.left, c.top};
}

TEST_F(Lesson, EveryControlStartsWhereAndAsDesigned) {
  EXPECT_EQ(f->caption(), designed().caption);
  // The outer size and position, frame included.
  EXPECT_EQ(f->window().frameGeometry(),
            QRect(designed().left, designed().top, designed().width, designed().height));
  for (const testsupport::DesignedControl& row : designed().controls) {
    SCOPED_TRACE(row.name);
    const auto* control = dynamic_cast<TControl*>(f->findComponent(row.name));
    ASSERT_NE(control, nullptr);
    const QRect g = control->widget()->geometry();
    EXPECT_EQ(g.topLeft(), QPoint(row.left, row.top));
    if (!row.sizedToCaption()) {
      EXPECT_EQ(g.size(), QSize(row.width, row.height));
    }
    // Fonts in pixels of the designed 96 dpi, which a denser screen scales
    // as a whole (its pixel ratio).
    const int fontHeight = row.font ? row.font->height : designed().font.height;
    EXPECT_EQ(control->widget()->font().pixelSize(), -fontHeight);
    EXPECT_EQ(control->visible(), row.visible);
    EXPECT_EQ(control->enabled(), row.enabled);
    std::string shown;
    if (auto* label = dynamic_cast<const TLabel*>(control)) shown = label->caption();
    if (auto* button = dynamic_cast<const TButton*>(control)) shown = button->caption();
    if (auto* box = dynamic_cast<const TMaskEdit*>(control)) shown = box->text();
    if (row.text) {
      EXPECT_EQ(shown, *row.text);
    } else {
      EXPECT_FALSE(shown.empty());
    }
  }
  EXPECT_TRUE(f->step1->enabled());
  EXPECT_FALSE(f->step2->enabled());
  EXPECT_EQ(state(), "Entry");
}

// Every expectation above is in device-independent pixels, which a screen
// of any density gives alike: this one holds the density itself. The run on
// a denser screen names its pixel ratio (TETRAD_TEST_PIXEL_RATIO); the
// window must draw at that ratio and fill that many device pixels on the
// screen. Unnamed, the screen is an ordinary one at ratio 1.
TEST_F(Lesson, TheWindowFillsTheDevicePixelsOfTheScreensDensity) {
  const char* named = std::getenv("TETRAD_TEST_PIXEL_RATIO");
  const double ratio = named ? std::strtod(named, nullptr) : 1.0;
  ASSERT_GT(ratio, 0.0) << "TETRAD_TEST_PIXEL_RATIO=" << named;
  QWindow* window = f->window().windowHandle();
  ASSERT_NE(window, nullptr);
  EXPECT_EQ(window->screen()->devicePixelRatio(), ratio);
  EXPECT_EQ(window->devicePixelRatio(), ratio);
  // The window as drawn, in device pixels: its client area at that ratio.
  const QSize client = window->geometry().size();
  EXPECT_EQ(f->window().grab().size(),
            QSize(qRound(client.width() * ratio), qRound(client.height() * ratio)))
      << "client area " << client.width() << "x" << client.height();
}

TEST_F(Lesson, NothingIsCutOffOrOverlapsWithTheProjectFonts) {
  // The widest texts each box can hold must fit inside its frame.
  const std::vector<std::pair<TMaskEdit*, const char*>> widest{
      {f->inDigit, "000000000000"}, {f->tetr2, "0000"}, {f->tetr0, "0000"}, {f->end, "WWW"}};
  for (const auto& [box, text] : widest) {
    QLineEdit* edit = lineEdit(box);
    const int room = edit->contentsRect().width() - 4;  // Qt keeps 2 pixels each side
    EXPECT_LE(QFontMetrics(edit->font()).horizontalAdvance(QString::fromUtf8(text)), room)
        << box->name();
  }
  const int buttons = f->step1->widget()->geometry().left();
  for (TLabel* label : {f->Label1, f->Label4, f->Label5, f->Label8}) {
    EXPECT_LT(label->widget()->geometry().right(), buttons) << label->name();
  }
  EXPECT_LT(f->Label2->widget()->geometry().right(), designed().width);
}

TEST_F(Lesson, TheNumberBoxStartsFocusedWithItsWholeTextSelected) {
  EXPECT_EQ(testsupport::focusWidget(), f->inDigit->widget());
  EXPECT_EQ(lineEdit(f->inDigit)->selectedText(), "111111111111");
  typeText(*f, "1");
  EXPECT_EQ(f->inDigit->text(), "1           ");
}

TEST_F(Lesson, TheNumberBoxRefusesAllButDigitsWithABeep) {
  key(*f, Qt::Key_Home);
  const int beeps = testsupport::platform().beeps;
  typeText(*f, "x- ж");
  EXPECT_EQ(testsupport::platform().beeps, beeps + 4);
  EXPECT_EQ(f->inDigit->text(), "111111111111");
  EXPECT_FALSE(f->inDigit->modified());
  typeText(*f, "7");
  EXPECT_EQ(f->inDigit->text(), "711111111111");
}

TEST_F(Lesson, ABlankedPositionReadsAsASpaceAndLeavingIsAllowed) {
  key(*f, Qt::Key_Home);
  for (int i = 0; i < 4; ++i) key(*f, Qt::Key_Right);
  key(*f, Qt::Key_Delete);
  EXPECT_EQ(f->inDigit->text(), "1111 1111111");
  BoxCloser closer;
  key(*f, Qt::Key_Tab);
  EXPECT_EQ(testsupport::focusWidget(), f->step1->widget());
  EXPECT_TRUE(closer.boxes.empty());
}

TEST_F(Lesson, TheDefaultNumberGivesFFF) {
  leftClick(*f->step1);
  EXPECT_EQ(state(), "Split");
  EXPECT_EQ(tetrads(), (std::vector<std::string>{"1111", "1111", "1111"}));
  EXPECT_TRUE(noControlHasFocus());
  leftClick(*f->step2);
  EXPECT_EQ(state(), "Converted");
  EXPECT_EQ(f->end->text(), "FFF");
  EXPECT_TRUE(noControlHasFocus());
}

TEST_F(Lesson, ATypedNumberIsSplitHighTetradLeftAndConverted) {
  typeText(*f, "101011110000");
  leftClick(*f->step1);
  EXPECT_EQ(tetrads(), (std::vector<std::string>{"1010", "1111", "0000"}));
  leftClick(*f->step2);
  EXPECT_EQ(f->end->text(), "AF0");
}

TEST_F(Lesson, StepTwoReadsTheTetradBoxesAsTheLearnerLeftThem) {
  leftClick(*f->step1);
  leftClick(*f->tetr0);
  key(*f, Qt::Key_Home);
  typeText(*f, "0000");
  leftClick(*f->step2);
  EXPECT_EQ(f->end->text(), "FF0");
}

TEST_F(Lesson, TheNumberChangedAfterStepOneChangesNothingAndRenewRestoresIt) {
  leftClick(*f->step1);
  leftClick(*f->inDigit);
  key(*f, Qt::Key_Home);
  typeText(*f, "000");
  leftClick(*f->step2);
  EXPECT_EQ(f->end->text(), "FFF");
  EXPECT_EQ(tetrads(), (std::vector<std::string>{"1111", "1111", "1111"}));
  leftClick(*f->renew);
  EXPECT_EQ(state(), "Entry");
  EXPECT_EQ(f->inDigit->text(), "111111111111");
  EXPECT_TRUE(noControlHasFocus());
  // The next lesson rewrites the boxes from the number.
  leftClick(*f->inDigit);
  key(*f, Qt::Key_Home);
  typeText(*f, "0001");
  leftClick(*f->step1);
  EXPECT_EQ(tetrads(), (std::vector<std::string>{"0001", "1111", "1111"}));
  leftClick(*f->step2);
  EXPECT_EQ(f->end->text(), "1FF");
}

TEST_F(Lesson, BlanksAndDigitsAboveOneGiveAQuestionMarkInTheirPositionOnly) {
  struct Case {
    const char* typed;
    std::vector<std::string> tetrads;
    const char* result;
  };
  const std::vector<Case> cases{
      {"1", {"1   ", "    ", "    "}, "???"},
      {"200000010001", {"2000", "0001", "0001"}, "?11"},
      {"000000190009", {"0000", "0019", "0009"}, "0B9"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.typed);
    leftClick(*f->inDigit);
    key(*f, Qt::Key_A, Qt::ControlModifier);
    typeText(*f, c.typed);
    leftClick(*f->step1);
    EXPECT_EQ(tetrads(), c.tetrads);
    leftClick(*f->step2);
    EXPECT_EQ(f->end->text(), c.result);
    leftClick(*f->renew);
  }
}

TEST_F(Lesson, AfterStepTwoOnlyRenewLeadsOn) {
  leftClick(*f->step1);
  leftClick(*f->step2);
  leftClick(*f->step1);
  leftClick(*f->step2);
  EXPECT_EQ(state(), "Converted");
  EXPECT_FALSE(f->step1->enabled());
  EXPECT_FALSE(f->step2->enabled());
  EXPECT_TRUE(f->renew->enabled());
}

TEST_F(Lesson, TheWholeLessonRunsFromTheKeyboard) {
  key(*f, Qt::Key_Tab);  // inDigit -> step1
  key(*f, Qt::Key_Space);
  EXPECT_EQ(state(), "Split");
  EXPECT_TRUE(noControlHasFocus());
  key(*f, Qt::Key_Tab);  // the window -> inDigit
  key(*f, Qt::Key_Tab);  // step1 is disabled -> step2
  EXPECT_EQ(testsupport::focusWidget(), f->step2->widget());
  key(*f, Qt::Key_Return);
  EXPECT_EQ(state(), "Converted");
  EXPECT_EQ(f->end->text(), "FFF");
  for (int i = 0; i < 6; ++i) key(*f, Qt::Key_Tab);  // inDigit, tetr2, tetr1, tetr0, end, renew
  EXPECT_EQ(testsupport::focusWidget(), f->renew->widget());
  key(*f, Qt::Key_Space);
  EXPECT_EQ(state(), "Entry");
}

TEST_F(Lesson, LeavingAnEditedTetradWithABlankFailsUntilEscape) {
  leftClick(*f->step1);
  for (int i = 0; i < 4; ++i) key(*f, Qt::Key_Tab);  // inDigit, step2, tetr2, tetr1
  ASSERT_EQ(testsupport::focusWidget(), f->tetr1->widget());
  EXPECT_EQ(lineEdit(f->tetr1)->selectedText(), "1111");
  typeText(*f, "0");
  EXPECT_EQ(f->tetr1->text(), "0   ");

  const int beeps = testsupport::platform().beeps;
  BoxCloser closer;
  leftClick(*f->step2);
  ASSERT_EQ(closer.boxes.size(), 1U);
  EXPECT_EQ(closer.boxes[0].text, "Invalid input value.  Use escape key to abandon changes.");
  EXPECT_EQ(testsupport::platform().beeps, beeps + 1);
  EXPECT_EQ(state(), "Split") << "step 2 ran";
  f->window().activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&f->window()));
  EXPECT_EQ(testsupport::focusWidget(), f->tetr1->widget());
  EXPECT_EQ(lineEdit(f->tetr1)->selectionStart(), 1);
  EXPECT_EQ(lineEdit(f->tetr1)->selectedText(), " ");

  // Tab fails the same way; the text and the flag stay.
  key(*f, Qt::Key_Tab);
  EXPECT_EQ(closer.boxes.size(), 2U);
  f->window().activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&f->window()));
  EXPECT_EQ(testsupport::focusWidget(), f->tetr1->widget());
  EXPECT_EQ(f->tetr1->text(), "0   ");

  // And Shift+Tab, as the X server gives it (Backtab with Shift).
  key(*f, Qt::Key_Backtab, Qt::ShiftModifier);
  EXPECT_EQ(closer.boxes.size(), 3U) << "Shift+Tab left without the check";
  f->window().activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&f->window()));
  EXPECT_EQ(testsupport::focusWidget(), f->tetr1->widget());
  EXPECT_EQ(f->tetr1->text(), "0   ");

  key(*f, Qt::Key_Escape);
  EXPECT_EQ(f->tetr1->text(), "1111");
  leftClick(*f->step2);
  EXPECT_EQ(closer.boxes.size(), 3U);
  EXPECT_EQ(state(), "Converted");
}

TEST_F(Lesson, APressFromAnotherWindowStillRunsTheExitCheck) {
  leftClick(*f->step1);
  leftClick(*f->tetr1);
  key(*f, Qt::Key_A, Qt::ControlModifier);
  typeText(*f, "0");
  QWidget other;
  other.show();
  other.activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&other));
  BoxCloser closer;
  leftClick(*f->tetr0);
  EXPECT_EQ(closer.boxes.size(), 1U);
  EXPECT_EQ(f->window().focusWidget(), f->tetr1->widget());
  EXPECT_EQ(f->tetr1->text(), "0   ");
}

TEST_F(Lesson, CharactersBeyondTheBasicPlaneTakeOnePositionEach) {
  leftClick(*f->step1);
  leftClick(*f->step2);
  f->end->setText("𝐀𝐀𝐀");
  EXPECT_EQ(lineEdit(f->end)->text(), QStringLiteral("𝐀𝐀𝐀"));
  leftClick(*f->end);
  key(*f, Qt::Key_Home);
  EXPECT_EQ(lineEdit(f->end)->selectedText(), QStringLiteral("𝐀"));
  // Pasted, each takes one position too, and the box refuses it there.
  QGuiApplication::clipboard()->setText(QStringLiteral("𝐀1𝐀"));
  key(*f, Qt::Key_V, Qt::ControlModifier);
  EXPECT_EQ(f->end->text(), " 1 ");
  EXPECT_EQ(lineEdit(f->end)->text(), QStringLiteral(" 1 "));
  f->inDigit->setText("𝟘𝟘𝟘𝟘𝟘𝟘𝟘𝟘𝟘𝟘𝟘𝟘");
  EXPECT_EQ(lineEdit(f->inDigit)->text(), QString::fromStdString(f->inDigit->text()));
  // Typed where it does not belong, it is refused with a beep like any other.
  leftClick(*f->inDigit);
  const int beeps = testsupport::platform().beeps;
  typeText(*f, "𝐀");
  EXPECT_EQ(testsupport::platform().beeps, beeps + 1);
}

TEST_F(Lesson, EnterRunsTheExitCheckInPlace) {
  leftClick(*f->step1);
  leftClick(*f->tetr2);
  key(*f, Qt::Key_Delete);
  BoxCloser closer;
  key(*f, Qt::Key_Return);
  ASSERT_EQ(closer.boxes.size(), 1U);
  // A box the program filled and the learner did not touch leaves freely.
  f->window().activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&f->window()));
  key(*f, Qt::Key_Escape);
  leftClick(*f->tetr0);
  EXPECT_EQ(testsupport::focusWidget(), f->tetr0->widget());
  EXPECT_EQ(closer.boxes.size(), 1U);
}

TEST_F(Lesson, TheResultBoxUpperCasesTypedLettersButNotWrittenText) {
  leftClick(*f->step1);
  leftClick(*f->step2);
  f->end->setText("abc");
  EXPECT_EQ(f->end->text(), "abc");
  leftClick(*f->end);
  key(*f, Qt::Key_Home);
  typeText(*f, "aж");
  EXPECT_EQ(f->end->text(), "AЖc");
}

TEST_F(Lesson, TheResultBoxTakesOnlyTheLettersOfTheCodePage) {
  leftClick(*f->step1);
  leftClick(*f->step2);
  leftClick(*f->end);
  struct Typed {
    const char* key;
    const char* shows;  // nullptr: refused with a beep
  };
  for (const Typed& t :
       {Typed{"ё", "ЁFF"}, Typed{"ў", "ЎFF"}, Typed{"ј", "ЈFF"}, Typed{"µ", nullptr},
        Typed{"é", nullptr}, Typed{"α", nullptr}, Typed{"中", nullptr}}) {
    SCOPED_TRACE(t.key);
    f->end->setText("FFF");
    key(*f, Qt::Key_Home);
    const int beeps = testsupport::platform().beeps;
    typeText(*f, t.key);
    EXPECT_EQ(testsupport::platform().beeps, beeps + (t.shows ? 0 : 1));
    EXPECT_EQ(f->end->text(), t.shows ? t.shows : "FFF");
  }
}

TEST_F(Lesson, PasteEntersTheClipboardPositionByPosition) {
  QGuiApplication::clipboard()->setText(QStringLiteral("10x1\n0"));
  key(*f, Qt::Key_Home);
  key(*f, Qt::Key_V, Qt::ControlModifier);
  EXPECT_EQ(f->inDigit->text(), "10 1 0111111");
  EXPECT_FALSE(f->inDigit->modified());
  // The context menu and undo never bypass the rules.
  key(*f, Qt::Key_Z, Qt::ControlModifier);
  EXPECT_EQ(f->inDigit->text(), "10 1 0111111");
}

TEST_F(Lesson, TheTextReadByAssistiveTechnologyIsTheWholeText) {
  key(*f, Qt::Key_Home);
  key(*f, Qt::Key_Delete);
  EXPECT_EQ(lineEdit(f->inDigit)->text(), " 11111111111");
  EXPECT_EQ(f->step1->widget()->accessibleDescription(), "Разбиваем двоичное число на тетрады.");
}

TEST_F(Lesson, EveryControlThatTakesTheFocusHasANameForAScreenReader) {
  // The number and the result are named by the captions before them (the
  // result's has two lines), the tetrads by their place; nothing shows it.
  const std::vector<std::pair<const TControl*, const char*>> names{
      {f->inDigit, "Исходное двоичное число:"},
      {f->step1, "Шаг №1"},
      {f->step2, "Шаг №2"},
      {f->tetr2, "Первая тетрада"},
      {f->tetr1, "Вторая тетрада"},
      {f->tetr0, "Третья тетрада"},
      {f->end, "Заменив терады шестнадцатеричными цифрами, получаем результат:"},
      {f->renew, "Заново"},
  };
  for (const auto& [control, name] : names) {
    SCOPED_TRACE(control->name());
    QAccessibleInterface* node = QAccessible::queryAccessibleInterface(control->widget());
    ASSERT_NE(node, nullptr);
    EXPECT_EQ(node->text(QAccessible::Name), QString::fromUtf8(name));
  }
  EXPECT_EQ(f->Label5->caption(), "Заменив терады шестнадцатеричными");
  EXPECT_EQ(f->Label8->caption(), "цифрами, получаем результат:");
}

// Does `action` (one of QAccessibleActionInterface's names) on the control,
// as an assistive technology would.
void actOn(const TControl* control, const QString& action) {
  QAccessibleInterface* node = QAccessible::queryAccessibleInterface(control->widget());
  ASSERT_NE(node, nullptr);
  ASSERT_NE(node->actionInterface(), nullptr);
  ASSERT_TRUE(node->actionInterface()->actionNames().contains(action)) << action.toStdString();
  node->actionInterface()->doAction(action);
}

// An action of an assistive technology (a screen reader, a switch device)
// runs the box's exit check as a click or Tab does, with the same outcome.
struct AssistiveAction {
  const char* name;
  bool converted;  // after step 2, where «Заново» is there
  const char* control;
  const QString& (*action)();
};
void PrintTo(const AssistiveAction& c, std::ostream* os) { *os << c.name; }

class LessonAssistiveAction : public Lesson, public testing::WithParamInterface<AssistiveAction> {};

TEST_P(LessonAssistiveAction, RunsTheExitCheckFirst) {
  const AssistiveAction& c = GetParam();
  const QString action = c.action();
  leftClick(*f->step1);
  if (c.converted) leftClick(*f->step2);
  leftClick(*f->tetr1);
  key(*f, Qt::Key_A, Qt::ControlModifier);
  typeText(*f, "0");
  const auto* target = dynamic_cast<TControl*>(f->findComponent(c.control));
  const std::string before = state();
  const int beeps = testsupport::platform().beeps;
  BoxCloser closer;
  actOn(target, action);
  ASSERT_TRUE(QTest::qWaitFor([&] { return !closer.boxes.empty(); }, 1000));
  EXPECT_EQ(closer.boxes[0].text, "Invalid input value.  Use escape key to abandon changes.");
  EXPECT_EQ(testsupport::platform().beeps, beeps + 1);
  EXPECT_EQ(state(), before) << "the handler ran";
  EXPECT_EQ(f->window().focusWidget(), f->tetr1->widget());
  EXPECT_EQ(f->tetr1->text(), "0   ");
  EXPECT_EQ(lineEdit(f->tetr1)->selectedText(), " ");
  f->window().activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&f->window()));
  // Once the edit is abandoned, the action goes ahead.
  key(*f, Qt::Key_Escape);
  actOn(target, action);
  if (action == QAccessibleActionInterface::setFocusAction()) {
    EXPECT_TRUE(
        QTest::qWaitFor([&] { return testsupport::focusWidget() == target->widget(); }, 1000));
  } else {
    EXPECT_TRUE(QTest::qWaitFor([&] { return state() != before; }, 1000));
  }
  EXPECT_EQ(closer.boxes.size(), 1U);
}

INSTANTIATE_TEST_SUITE_P(
    Table, LessonAssistiveAction,
    testing::Values(
        AssistiveAction{"PressOnStep2", false, "step2", &QAccessibleActionInterface::pressAction},
        AssistiveAction{"PressOnRenew", true, "renew", &QAccessibleActionInterface::pressAction},
        AssistiveAction{"SetFocusOnStep2", false, "step2",
                        &QAccessibleActionInterface::setFocusAction},
        AssistiveAction{"SetFocusOnTheNextTetrad", false, "tetr0",
                        &QAccessibleActionInterface::setFocusAction}),
    [](const auto& row) { return std::string(row.param.name); });

TEST_F(Lesson, ScrollBarsAppearWhenTheWindowIsSmallerThanItsControlsAndNothingMoves) {
  auto* scroll = f->window().findChild<QScrollArea*>();
  ASSERT_NE(scroll, nullptr);
  EXPECT_FALSE(scroll->horizontalScrollBar()->isVisible());
  f->window().resize(300, 200);
  EXPECT_TRUE(QTest::qWaitFor([&] { return scroll->horizontalScrollBar()->isVisible(); }, 1000));
  EXPECT_TRUE(scroll->verticalScrollBar()->isVisible());
  EXPECT_EQ(f->step1->widget()->geometry().topLeft(), designedPlace("step1"));
}

// The texts of the context menu `widget` opens at its centre, read while it
// is up; the menu is then closed unchosen.
std::vector<std::string> contextMenuTexts(QWidget* widget) {
  std::vector<std::string> texts;
  QTimer reader;
  QObject::connect(&reader, &QTimer::timeout, [&texts] {
    auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
    if (!menu || !menu->isVisible()) return;
    for (const QAction* action : menu->actions()) {
      if (!action->isSeparator()) texts.push_back(action->text().toStdString());
    }
    menu->close();
  });
  reader.start(5);
  const QPoint centre = widget->rect().center();
  QContextMenuEvent event(QContextMenuEvent::Mouse, centre, widget->mapToGlobal(centre));
  QApplication::sendEvent(widget, &event);
  return texts;
}

// Qt's own words in the window read in Russian, as the lesson's do.
TEST_F(Lesson, TheMenusQtDrawsAreInRussian) {
  const std::vector<std::string> box = contextMenuTexts(f->inDigit->widget());
  ASSERT_EQ(box.size(), 5U);
  EXPECT_EQ(box[0].substr(0, box[0].find('\t')), "&Вырезать");
  EXPECT_EQ(box[1].substr(0, box[1].find('\t')), "&Копировать");
  EXPECT_EQ(box[2].substr(0, box[2].find('\t')), "В&ставить");
  EXPECT_EQ(box[3], "Удалить");
  EXPECT_EQ(box[4].substr(0, box[4].find('\t')), "Выделить всё");
  // Each with its shortcut, as Qt's own edit menus have them.
  EXPECT_EQ(box[2].substr(box[2].find('\t') + 1), "Ctrl+V");

  f->window().resize(300, 200);
  auto* scroll = f->window().findChild<QScrollArea*>();
  ASSERT_TRUE(QTest::qWaitFor([&] { return scroll->verticalScrollBar()->isVisible(); }, 1000));
  const std::vector<std::string> bar = contextMenuTexts(scroll->verticalScrollBar());
  ASSERT_FALSE(bar.empty());
  EXPECT_EQ(bar[0], "Прокрутить сюда");
}

TEST_F(Lesson, AFailedExitCheckScrollsTheBoxIntoView) {
  auto* scroll = f->window().findChild<QScrollArea*>();
  ASSERT_NE(scroll, nullptr);
  leftClick(*f->step1);
  leftClick(*f->tetr1);
  key(*f, Qt::Key_A, Qt::ControlModifier);
  typeText(*f, "0");
  // Small enough that the box is out of view once the area scrolls away.
  f->window().resize(150, 120);
  ASSERT_TRUE(QTest::qWaitFor([&] { return scroll->verticalScrollBar()->isVisible(); }, 1000));
  scroll->horizontalScrollBar()->setValue(scroll->horizontalScrollBar()->maximum());
  scroll->verticalScrollBar()->setValue(0);
  const auto inView = [&] {
    const QWidget* box = f->tetr1->widget();
    const QRect shown(box->mapTo(scroll->viewport(), QPoint(0, 0)), box->size());
    return scroll->viewport()->rect().contains(shown);
  };
  ASSERT_FALSE(inView());
  BoxCloser closer;
  key(*f, Qt::Key_Return);
  ASSERT_EQ(closer.boxes.size(), 1U);
  EXPECT_TRUE(inView());
}

TEST_F(Lesson, InputMethodTextFollowsTheMaskRules) {
  key(*f, Qt::Key_Home);
  const int beeps = testsupport::platform().beeps;
  QInputMethodEvent commit;
  commit.setCommitString(QStringLiteral("10ю1"));
  QApplication::sendEvent(f->inDigit->widget(), &commit);
  EXPECT_EQ(f->inDigit->text(), "101111111111");
  EXPECT_EQ(testsupport::platform().beeps, beeps + 1);
}

// What the window says to assistive technology: each time its object of
// role notification is shown, the label inside it then. (On Qt's offscreen platform no
// accessibility update reaches a handler, so the showing is watched as
// the widget's own show events, which are what Qt's bridge announces.)
class Announcements : public QObject {
 public:
  explicit Announcements(const TForm& form) {
    for (QWidget* w : form.window().findChildren<QWidget*>()) {
      QAccessibleInterface* node = QAccessible::queryAccessibleInterface(w);
      if (node && node->role() == QAccessible::Notification) {
        announcers.push_back(w);
        w->installEventFilter(this);
      }
    }
  }
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == QEvent::Show) {
      const auto* words = watched->findChild<QLabel*>();
      said.push_back(words ? words->text().toStdString() : std::string());
    }
    return false;
  }

  std::vector<QWidget*> announcers;
  std::vector<std::string> said;
};

QAccessibleTextInterface* textOf(const TControl* control) {
  QAccessibleInterface* node = QAccessible::queryAccessibleInterface(control->widget());
  return node ? node->textInterface() : nullptr;
}

std::pair<int, int> selectionOf(QAccessibleTextInterface* text) {
  int start = -1;
  int end = -1;
  text->selection(0, &start, &end);
  return {start, end};
}

// The box shows the position the next key overwrites as a highlighted
// character: to assistive technology that is the caret, and only a
// selection the learner made is a selection.
TEST_F(Lesson, TheHighlightedPositionIsTheCaretAndOnlyTheLearnersSelectionIsASelection) {
  QAccessibleTextInterface* number = textOf(f->inDigit);
  ASSERT_NE(number, nullptr);
  // Entering from the keyboard (here: the window's first activation) selects all.
  EXPECT_EQ(number->selectionCount(), 1);
  EXPECT_EQ(selectionOf(number), std::make_pair(0, 12));

  typeText(*f, "101");
  EXPECT_EQ(number->selectionCount(), 0);
  EXPECT_EQ(selectionOf(number), std::make_pair(0, 0));
  EXPECT_EQ(number->cursorPosition(), 3) << "where the next digit goes";
  EXPECT_EQ(number->text(0, number->characterCount()), "101         ");
  EXPECT_EQ(lineEdit(f->inDigit)->selectedText(), " ") << "the screen still highlights it";
  for (const char* digit : {"0", "1", "1", "1"}) {
    typeText(*f, digit);
    EXPECT_EQ(number->selectionCount(), 0) << "a selection reported while typing";
  }
  EXPECT_EQ(number->cursorPosition(), 7);

  // Shift and the arrows select; an arrow alone takes the selection away.
  key(*f, Qt::Key_Right, Qt::ShiftModifier);
  EXPECT_EQ(number->selectionCount(), 1);
  EXPECT_EQ(selectionOf(number), std::make_pair(7, 9));
  key(*f, Qt::Key_Left);
  EXPECT_EQ(number->selectionCount(), 0);
  EXPECT_EQ(number->cursorPosition(), 7);
  EXPECT_EQ(number->text(0, 12), "1010111     ");

  // Tab into a tetrad box: its whole text, selected.
  key(*f, Qt::Key_Tab);
  key(*f, Qt::Key_Space);  // «Шаг №1»
  key(*f, Qt::Key_Tab);
  key(*f, Qt::Key_Tab);
  key(*f, Qt::Key_Tab);
  ASSERT_EQ(testsupport::focusWidget(), f->tetr2->widget());
  QAccessibleTextInterface* tetrad = textOf(f->tetr2);
  EXPECT_EQ(selectionOf(tetrad), std::make_pair(0, 4));
  EXPECT_EQ(tetrad->text(0, tetrad->characterCount()), "1010");
}

// A step leaves the focus with the window, where a screen reader hears
// nothing of what the step showed; the window says it, in its own words,
// through an object of role notification that becomes showing.
TEST_F(Lesson, EachStepSaysWhatItShowedWithoutMovingTheFocusOrShowingAnything) {
  typeText(*f, "101011110000");
  key(*f, Qt::Key_Tab);
  Announcements heard(*f);
  ASSERT_EQ(heard.announcers.size(), 1U);
  testsupport::platform().announced.clear();
  key(*f, Qt::Key_Space);  // «Шаг №1»
  ASSERT_TRUE(QTest::qWaitFor([&] { return !heard.said.empty(); }, 1000));
  EXPECT_EQ(heard.said, std::vector<std::string>{"Разбиваем двоичное число на тетрады: 1010, "
                                                 "1111, 0000"});
  // The desktop was asked first, with the same words.
  EXPECT_EQ(testsupport::platform().announced, heard.said);
  EXPECT_TRUE(noControlHasFocus());

  heard.said.clear();
  key(*f, Qt::Key_Tab);
  key(*f, Qt::Key_Tab);
  key(*f, Qt::Key_Space);  // «Шаг №2»
  ASSERT_TRUE(QTest::qWaitFor([&] { return !heard.said.empty(); }, 1000));
  EXPECT_EQ(heard.said,
            std::vector<std::string>{"Заменив терады шестнадцатеричными цифрами, получаем "
                                     "результат: AF0"});
  EXPECT_TRUE(noControlHasFocus());
  // No size, no input: nothing on the screen.
  EXPECT_TRUE(heard.announcers[0]->geometry().isEmpty());
  EXPECT_EQ(heard.announcers[0]->focusPolicy(), Qt::NoFocus);

  // «Заново» hides what the steps showed and says the number the lesson
  // starts again from; the next lesson is heard as the first.
  for (int i = 0; i < 10 && testsupport::focusWidget() != f->renew->widget(); ++i) {
    key(*f, Qt::Key_Tab);
  }
  heard.said.clear();
  key(*f, Qt::Key_Space);  // «Заново»
  ASSERT_TRUE(QTest::qWaitFor([&] { return !heard.said.empty(); }, 1000));
  EXPECT_EQ(heard.said, std::vector<std::string>{"Исходное двоичное число: 111111111111"});
  EXPECT_TRUE(noControlHasFocus());
  heard.said.clear();
  key(*f, Qt::Key_Tab);
  key(*f, Qt::Key_Tab);
  key(*f, Qt::Key_Space);  // «Шаг №1»
  ASSERT_TRUE(QTest::qWaitFor([&] { return !heard.said.empty(); }, 1000));
  EXPECT_EQ(heard.said, std::vector<std::string>{"Разбиваем двоичное число на тетрады: 1111, "
                                                 "1111, 1111"});
}

// Escape puts the box's text back where the screen reader, which hears no
// cause for the change, would say nothing: the window says what the box
// holds again, a box of blanks as empty.
TEST_F(Lesson, EscapeSaysTheTextItPutsBack) {
  key(*f, Qt::Key_Delete);  // the whole number, selected at start, blanked
  ASSERT_EQ(f->inDigit->text(), "            ");
  key(*f, Qt::Key_Tab);
  key(*f, Qt::Key_Space);  // «Шаг №1»: four blanks in each tetrad
  Announcements heard(*f);
  for (const char* restored : {"    ", "1111"}) {
    if (std::string(restored) == "1111") f->tetr2->setText("1111");
    for (int i = 0; i < 10 && testsupport::focusWidget() != f->tetr2->widget(); ++i) {
      key(*f, Qt::Key_Tab);
    }
    ASSERT_EQ(testsupport::focusWidget(), f->tetr2->widget());
    typeText(*f, "0");
    heard.said.clear();
    key(*f, Qt::Key_Escape);
    EXPECT_EQ(f->tetr2->text(), restored);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !heard.said.empty(); }, 1000));
    EXPECT_EQ(heard.said,
              std::vector<std::string>{std::string(restored) == "1111" ? "1111" : "пусто"});
    EXPECT_EQ(testsupport::focusWidget(), f->tetr2->widget()) << "the focus stays in the box";
  }
}

// Qt reports each of the result's two caption lines as a labelled-by
// relation of its own, and a screen reader reads the first: the result is
// known by its name, the whole caption, instead.
TEST_F(Lesson, TheResultIsLabelledByItsWholeCaptionAndTheNumberByItsLabel) {
  const auto labels = [](const TControl* control) {
    QAccessibleInterface* node = QAccessible::queryAccessibleInterface(control->widget());
    QStringList names;
    for (const auto& [other, relation] : node->relations(QAccessible::Label)) {
      names.append(other->text(QAccessible::Name));
    }
    return names;
  };
  EXPECT_EQ(labels(f->inDigit), QStringList{"Исходное двоичное число:"});
  EXPECT_EQ(labels(f->end), QStringList{});
  EXPECT_EQ(QAccessible::queryAccessibleInterface(f->end->widget())->text(QAccessible::Name),
            "Заменив терады шестнадцатеричными цифрами, получаем результат:");
}

// The blank columns left and right of the ink in `widget` as drawn (pixels
// clearly darker than the background next to its frame), in device pixels,
// `inset` pixels of frame left out; -1 where there is no ink.
std::pair<int, int> inkMargins(QWidget& widget, int inset) {
  const QImage image = widget.grab().toImage();
  const int frame = static_cast<int>(inset * image.devicePixelRatio());
  const int background = qGray(image.pixel(frame, frame));
  int first = -1;
  int last = -1;
  for (int x = frame; x < image.width() - frame; ++x) {
    for (int y = frame; y < image.height() - frame; ++y) {
      if (background - qGray(image.pixel(x, y)) > 96) {
        if (first < 0) first = x;
        last = x;
        break;
      }
    }
  }
  if (first < 0) return {-1, -1};
  return {first - frame, image.width() - frame - 1 - last};
}

// Where the session reads right to left, the window and the five boxes take
// that direction, the labels draw their captions in right-to-left order (the
// trailing colon of a Cyrillic caption at its left end), buttons stay
// centred; elsewhere everything reads left to right. Places and Text stay.
// Under a dark scheme the credit line's navy would not read: it is drawn in
// a lighter blue that reaches 4.5:1, while the scheme's own text colours
// stay as they are, and disabled controls take the scheme's disabled
// colours. Qt's default palette keeps the navy.
TEST(LessonColours, DefinedTextColoursReadOnTheDesktopsPalette) {
  const QPalette standard = QApplication::palette();
  QPalette dark(QColor(0xef, 0xf0, 0xf1), QColor(0x31, 0x36, 0x3b), QColor(0x46, 0x4b, 0x50),
                QColor(0x1b, 0x1e, 0x20), QColor(0x26, 0x29, 0x2c), QColor(0xef, 0xf0, 0xf1),
                QColor(0x23, 0x26, 0x29));
  dark.setColor(QPalette::Disabled, QPalette::WindowText, QColor(0x6e, 0x71, 0x75));
  dark.setColor(QPalette::Disabled, QPalette::ButtonText, QColor(0x62, 0x6c, 0x76));
  const auto rgb = [](const QColor& c) { return toolkit::Rgb{c.red(), c.green(), c.blue()}; };
  for (const bool isDark : {false, true}) {
    SCOPED_TRACE(isDark ? "dark" : "default");
    QApplication::setPalette(isDark ? dark : standard);
    Application->createForm(Form1);
    const QPalette credit = Form1->Label2->widget()->palette();
    // In the window's active and inactive look alike: another window in
    // front must not bring the unreadable navy back.
    for (const auto group : {QPalette::Active, QPalette::Inactive}) {
      SCOPED_TRACE(group == QPalette::Active ? "active" : "inactive");
      const QColor navy = credit.color(group, QPalette::WindowText);
      if (isDark) {
        EXPECT_GE(toolkit::contrastRatio(rgb(navy), rgb(credit.color(group, QPalette::Window))),
                  4.5);
        EXPECT_EQ(navy.hsvHue(), 240);
      } else {
        EXPECT_EQ(navy, QColor(0, 0, 0x80));
      }
    }
    EXPECT_EQ(Form1->Label1->widget()->palette().color(QPalette::WindowText),
              QApplication::palette().color(QPalette::WindowText));
    EXPECT_EQ(credit.color(QPalette::Disabled, QPalette::WindowText),
              QApplication::palette().color(QPalette::Disabled, QPalette::WindowText));
    EXPECT_EQ(Form1->step2->widget()->palette().color(QPalette::Disabled, QPalette::ButtonText),
              QApplication::palette().color(QPalette::Disabled, QPalette::ButtonText));
    const QPalette box = Form1->inDigit->widget()->palette();
    for (const auto role : {QPalette::Text, QPalette::Base}) {
      EXPECT_EQ(box.color(QPalette::Disabled, role),
                QApplication::palette().color(QPalette::Disabled, role));
    }
    delete Form1;
    Form1 = nullptr;
  }
  QApplication::setPalette(standard);
}

// The desktop's colours changed while the window is open (a dark scheme
// chosen in the desktop's settings): the window and every control take the
// colours a window started under them has, the credit line's readable blue
// and the tooltips' colours included, never part old and part new.
TEST(LessonColours, AChangeWhileOpenGivesWhatAStartUnderItGives) {
  const QPalette standard = QApplication::palette();
  QPalette dark(QColor(0xef, 0xf0, 0xf1), QColor(0x31, 0x36, 0x3b), QColor(0x46, 0x4b, 0x50),
                QColor(0x1b, 0x1e, 0x20), QColor(0x26, 0x29, 0x2c), QColor(0xef, 0xf0, 0xf1),
                QColor(0x23, 0x26, 0x29));
  dark.setColor(QPalette::ToolTipBase, QColor(0x31, 0x36, 0x3b));
  dark.setColor(QPalette::ToolTipText, QColor(0xef, 0xf0, 0xf1));
  // Every colour each widget of the window draws with, by widget.
  const auto colours = [] {
    std::vector<std::pair<std::string, QPalette>> widgets{{"window", Form1->window().palette()}};
    for (const TControl* control : std::initializer_list<const TControl*>{
             Form1->Label1, Form1->Label2, Form1->Label3, Form1->Label4, Form1->Label5,
             Form1->Label6, Form1->Label7, Form1->Label8, Form1->inDigit, Form1->step1,
             Form1->step2, Form1->tetr2, Form1->tetr1, Form1->tetr0, Form1->end, Form1->renew}) {
      widgets.emplace_back(control->name(), control->widget()->palette());
    }
    std::vector<std::string> drawn;
    for (const auto& [name, palette] : widgets) {
      for (const auto group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
        for (int role = 0; role < QPalette::NColorRoles; ++role) {
          const QColor colour = palette.color(group, static_cast<QPalette::ColorRole>(role));
          drawn.push_back(name + " " + std::to_string(group) + "/" + std::to_string(role) + " " +
                          colour.name().toStdString());
        }
      }
    }
    return drawn;
  };
  const QPalette* const light = &standard;
  const QPalette* const darkScheme = &dark;
  for (const auto& [from, to] : {std::pair{light, darkScheme}, std::pair{darkScheme, light}}) {
    SCOPED_TRACE(to == darkScheme ? "to the dark scheme" : "back to the default");
    QApplication::setPalette(*to);
    Application->createForm(Form1);
    const std::vector<std::string> started = colours();
    delete Form1;
    Form1 = nullptr;

    QApplication::setPalette(*from);
    Application->createForm(Form1);
    ASSERT_TRUE(testsupport::showActive(*Form1));
    const std::vector<std::string> before = colours();
    QApplication::setPalette(*to);
    QCoreApplication::processEvents();
    EXPECT_NE(colours(), before);
    EXPECT_EQ(colours(), started);
    // The tooltips' colours are the application's, set once at its start.
    for (const auto role : {QPalette::ToolTipBase, QPalette::ToolTipText}) {
      EXPECT_EQ(QToolTip::palette().color(role), to->color(role));
    }
    delete Form1;
    Form1 = nullptr;
  }
  QApplication::setPalette(standard);
}

TEST(LessonLayout, RightToLeftAppliesOnlyWhereTheSessionReadsSo) {
  for (const bool rightToLeft : {false, true}) {
    SCOPED_TRACE(rightToLeft);
    testsupport::platform().rightToLeft = rightToLeft;
    Application->createForm(Form1);
    ASSERT_TRUE(testsupport::showActive(*Form1));
    const Qt::LayoutDirection expected = rightToLeft ? Qt::RightToLeft : Qt::LeftToRight;
    EXPECT_EQ(Form1->window().layoutDirection(), expected);
    EXPECT_EQ(Form1->step1->widget()->geometry().topLeft(), designedPlace("step1"));
    EXPECT_EQ(Form1->inDigit->text(), "111111111111");
    Form1->tetr2->setText("10");
    EXPECT_EQ(Form1->tetr2->text(), "10  ");

    for (TMaskEdit* box : {Form1->inDigit, Form1->tetr2, Form1->tetr1, Form1->tetr0, Form1->end}) {
      EXPECT_EQ(box->widget()->layoutDirection(), expected) << box->name();
    }

    // The caption as drawn: with right-to-left reading it looks like the
    // same caption with its colon moved to the front, read left to right.
    auto* caption = static_cast<QLabel*>(Form1->Label1->widget());
    QLabel reference(rightToLeft ? QStringLiteral(":Исходное двоичное число")
                                 : QStringLiteral("Исходное двоичное число:"));
    reference.setFont(caption->font());
    reference.setPalette(caption->palette());
    reference.setAutoFillBackground(true);
    reference.setContentsMargins(0, 0, 0, 0);
    reference.setAlignment(Qt::AlignAbsolute | Qt::AlignTop |
                           (rightToLeft ? Qt::AlignRight : Qt::AlignLeft));
    reference.setFixedSize(caption->size());
    EXPECT_EQ(caption->grab().toImage(), reference.grab().toImage());

    const auto [left, right] = inkMargins(*Form1->step1->widget(), 3);
    EXPECT_GE(left, 0);
    EXPECT_LE(std::abs(left - right), 3) << "caption centred";
    delete Form1;
    Form1 = nullptr;
  }
  testsupport::platform().rightToLeft = false;
}

}  // namespace

// Every key the window reacts to does the same from the numeric keypad (Qt
// marks those with the keypad modifier), with Ctrl or Alt as well.
class KeypadKeys : public testing::Test {
 protected:
  enum class Where { Button, Number, EditedTetrad };

  void TearDown() override {
    delete Form1;
    Form1 = nullptr;
  }

  // A fresh window in the given state: «Шаг №1» focused; the number box
  // focused with the caret at position 5; tetr1 edited to "0   ".
  TForm1* start(Where where) {
    delete Form1;
    Application->createForm(Form1);
    TForm1* f = Form1;
    EXPECT_TRUE(testsupport::showActive(*f));
    switch (where) {
      case Where::Button:
        f->step1->widget()->setFocus(Qt::TabFocusReason);
        break;
      case Where::Number:
        key(*f, Qt::Key_Home);
        for (int i = 0; i < 5; ++i) key(*f, Qt::Key_Right);
        break;
      case Where::EditedTetrad:
        leftClick(*f->step1);
        leftClick(*f->tetr1);
        key(*f, Qt::Key_A, Qt::ControlModifier);
        typeText(*f, "0");
        break;
    }
    return f;
  }

  // What the key did, in a few words: the lesson's state, the focused box's
  // text and highlight, beeps and error boxes.
  static std::string outcome(TForm1& f, int beeps, const BoxCloser& closer) {
    const std::optional<testsupport::LessonState> state = testsupport::lessonState(f);
    std::string seen = state ? testsupport::kLessonStateNames[*state] : "mixed";
    for (TMaskEdit* box : {f.inDigit, f.tetr1}) {
      if (f.window().focusWidget() != box->widget()) continue;
      const QLineEdit* edit = lineEdit(box);
      seen += " [" + box->text() + "] at " + std::to_string(edit->cursorPosition()) + "+" +
              std::to_string(edit->selectedText().size());
    }
    const int beeped = testsupport::platform().beeps - beeps;
    if (beeped) seen += " beep";
    if (!closer.boxes.empty()) seen += " box";
    return seen;
  }
};

TEST_F(KeypadKeys, DoWhatTheMainKeysDo) {
  struct Case {
    Where where;
    Qt::Key main;
    Qt::Key keypad;  // what the keypad sends for it (Num Lock on for digits)
    Qt::KeyboardModifiers held;
    const char* expected;
  };
  const Qt::KeyboardModifiers none = Qt::NoModifier;
  const std::vector<Case> cases{
      {Where::Button, Qt::Key_Return, Qt::Key_Enter, none, "Split"},
      {Where::Button, Qt::Key_Return, Qt::Key_Enter, Qt::ControlModifier, "Entry"},
      {Where::Button, Qt::Key_Return, Qt::Key_Enter, Qt::AltModifier, "Entry"},
      {Where::Number, Qt::Key_Delete, Qt::Key_Delete, none, "Entry [11111 111111] at 5+1"},
      {Where::Number, Qt::Key_Home, Qt::Key_Home, none, "Entry [111111111111] at 0+1"},
      {Where::Number, Qt::Key_End, Qt::Key_End, none, "Entry [111111111111] at 12+0"},
      {Where::Number, Qt::Key_Left, Qt::Key_Left, none, "Entry [111111111111] at 4+1"},
      {Where::Number, Qt::Key_Right, Qt::Key_Right, none, "Entry [111111111111] at 6+1"},
      {Where::Number, Qt::Key_Up, Qt::Key_Up, none, "Entry [111111111111] at 5+1"},
      {Where::Number, Qt::Key_Left, Qt::Key_Left, Qt::ShiftModifier, "Entry [111111111111] at 4+2"},
      {Where::Number, Qt::Key_Right, Qt::Key_Right, Qt::ControlModifier,
       "Entry [111111111111] at 6+1"},
      {Where::Number, Qt::Key_0, Qt::Key_0, none, "Entry [111110111111] at 6+1"},
      {Where::Number, Qt::Key_7, Qt::Key_7, none, "Entry [111117111111] at 6+1"},
      {Where::Number, Qt::Key_0, Qt::Key_0, Qt::ControlModifier, "Entry [111111111111] at 5+1"},
      {Where::Number, Qt::Key_Return, Qt::Key_Enter, none, "Entry [111111111111] at 5+1"},
      {Where::EditedTetrad, Qt::Key_Return, Qt::Key_Enter, none, "Split [0   ] at 1+1 beep box"},
      {Where::EditedTetrad, Qt::Key_Return, Qt::Key_Enter, Qt::AltModifier,
       "Split [0   ] at 1+1 beep box"},
      {Where::EditedTetrad, Qt::Key_Delete, Qt::Key_Delete, none, "Split [0   ] at 1+1"},
  };
  for (const Case& c : cases) {
    for (const bool keypad : {false, true}) {
      SCOPED_TRACE(testing::Message() << QKeySequence(c.main | c.held).toString().toStdString()
                                      << (keypad ? " on the keypad" : " on the main block"));
      TForm1* f = start(c.where);
      const int beeps = testsupport::platform().beeps;
      BoxCloser closer;
      key(*f, keypad ? c.keypad : c.main, c.held | (keypad ? Qt::KeypadModifier : none));
      EXPECT_EQ(outcome(*f, beeps, closer), c.expected);
    }
  }
}
