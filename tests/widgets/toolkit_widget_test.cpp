#include <gtest/gtest.h>

#include <QAccessible>
#include <QCoreApplication>
#include <QCursor>
#include <QTimer>
#include <QToolTip>
#include <algorithm>
#include <array>
#include <cmath>
#include <functional>
#include <memory>
#include <optional>
#include <ostream>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "toolkit/application.h"
#include "toolkit/application_core.h"
#include "toolkit/button.h"
#include "toolkit/protected_call.h"
#include "widget_support.h"

namespace {

using testsupport::BoxCloser;
using testsupport::leftClick;

class TProbeForm final : public TForm {
 public:
  explicit TProbeForm(TComponent* owner)
      : TForm(owner, "TProbeForm",
              {{"boomClick",
                [this](TObject*) {
                  ++steps;
                  throw Exception("Boom");
                  // Never reached: the handler does not resume.
                }},
               {"quietClick", [](TObject*) { throw EAbort("quiet"); }},
               {"alienClick", [](TObject*) { throw std::runtime_error("not ours"); }},
               {"countClick", [this](TObject*) { ++clicks; }},
               {"selfOffClick",
                [](TObject* sender) { static_cast<TControl*>(sender)->setEnabled(false); }}}),
        boom(findControl<TButton>("boom")),
        quiet(findControl<TButton>("quiet")),
        alien(findControl<TButton>("alien")),
        hinted(findControl<TButton>("hinted")),
        unhinted(findControl<TButton>("unhinted")),
        selfOff(findControl<TButton>("selfOff")) {}

  TButton* const boom;
  TButton* const quiet;
  TButton* const alien;
  TButton* const hinted;
  TButton* const unhinted;
  TButton* const selfOff;
  int clicks = 0;
  int steps = 0;
};

class TMissingForm final : public TForm {
 public:
  explicit TMissingForm(TComponent* owner) : TForm(owner, "TMissingForm", {}) {}
};

class TUnboundForm final : public TForm {
 public:
  explicit TUnboundForm(TComponent* owner) : TForm(owner, "TProbeForm", {}) {}
};

class TBadBuddyForm final : public TForm {
 public:
  explicit TBadBuddyForm(TComponent* owner) : TForm(owner, "TBadBuddyForm", {}) {}
};

class TBadAnnouncementForm final : public TForm {
 public:
  explicit TBadAnnouncementForm(TComponent* owner) : TForm(owner, "TBadAnnouncementForm", {}) {}
};

// Its stored file says it holds TProbeForm.
class TMislabelledForm final : public TForm {
 public:
  explicit TMislabelledForm(TComponent* owner) : TForm(owner, "TMislabelledForm", {}) {}
};

class ProbeTest : public testing::Test {
 protected:
  void SetUp() override {
    Application->createForm(form);
    ASSERT_TRUE(testsupport::showActive(*form));
  }
  void TearDown() override { delete form; }

  TProbeForm* form = nullptr;
};

TEST_F(ProbeTest, AnExceptionFromAClickIsShownAndTheProgramGoesOn) {
  BoxCloser closer;
  leftClick(*form->boom);
  ASSERT_EQ(closer.boxes.size(), 1U);
  EXPECT_EQ(closer.boxes[0].text, "Boom.");
  EXPECT_EQ(closer.boxes[0].caption, Application->title());
  EXPECT_EQ(closer.boxes[0].icon, QMessageBox::Critical);
  // To assistive technology the box is known by its message, which a
  // braille display shows of an alert.
  EXPECT_EQ(closer.boxes[0].labelledBy, "Boom.");
  EXPECT_EQ(form->steps, 1);

  // The window takes input again and is active after OK.
  EXPECT_TRUE(QTest::qWaitFor([&] { return form->window().isActiveWindow(); }, 1000));
  leftClick(*form->hinted);
  EXPECT_EQ(form->clicks, 1);
}

TEST_F(ProbeTest, AnAbortIsDroppedSilentlyAndAForeignObjectGetsTheGenericBox) {
  BoxCloser closer;
  leftClick(*form->quiet);
  QTest::qWait(30);
  EXPECT_TRUE(closer.boxes.empty());

  leftClick(*form->alien);
  ASSERT_EQ(closer.boxes.size(), 1U);
  EXPECT_EQ(closer.boxes[0].caption, "Application Error");
  EXPECT_EQ(closer.boxes[0].text, "not ours");
}

TEST_F(ProbeTest, WhileTheErrorBoxIsUpTheWindowTakesNoInput) {
  int clicksWhileUp = -1;
  QTimer::singleShot(20, [&] {
    leftClick(*form->hinted);
    clicksWhileUp = form->clicks;
    if (auto* box = QApplication::activeModalWidget()) static_cast<QMessageBox*>(box)->accept();
  });
  leftClick(*form->boom);
  EXPECT_EQ(clicksWhileUp, 0);
  EXPECT_EQ(form->clicks, 0);
}

TEST_F(ProbeTest, AssistiveTechnologySeesAWindowWithItsControls) {
  QAccessibleInterface* window = QAccessible::queryAccessibleInterface(&form->window());
  ASSERT_NE(window, nullptr);
  EXPECT_EQ(window->role(), QAccessible::Window);
  EXPECT_EQ(window->text(QAccessible::Name), "Probe");
  QAccessibleInterface* button = QAccessible::queryAccessibleInterface(form->boom->widget());
  ASSERT_NE(button, nullptr);
  EXPECT_EQ(button->role(), QAccessible::Button);
  EXPECT_EQ(button->text(QAccessible::Name), "Boom");
  form->boom->setEnabled(false);
  EXPECT_TRUE(button->state().disabled);
}

TEST_F(ProbeTest, SpaceAndEnterClickTheFocusedButton) {
  form->hinted->widget()->setFocus(Qt::TabFocusReason);
  testsupport::key(*form, Qt::Key_Space);
  testsupport::key(*form, Qt::Key_Return);
  testsupport::key(*form, Qt::Key_Enter);
  EXPECT_EQ(form->clicks, 3);
}

TEST_F(ProbeTest, DisablingOrHidingTheFocusedControlLeavesTheFocusWithTheWindow) {
  leftClick(*form->selfOff);
  EXPECT_FALSE(form->selfOff->enabled());
  EXPECT_EQ(testsupport::focusWidget(), &form->window());

  form->hinted->widget()->setFocus(Qt::TabFocusReason);
  form->hinted->setVisible(false);
  EXPECT_EQ(testsupport::focusWidget(), &form->window());

  // Tab then goes on from the start of the tab order.
  testsupport::key(*form, Qt::Key_Tab);
  EXPECT_EQ(testsupport::focusWidget(), form->boom->widget());
}

TEST_F(ProbeTest, TabFollowsTabOrderAndSkipsDisabledButtons) {
  form->quiet->setEnabled(false);
  form->boom->widget()->setFocus(Qt::TabFocusReason);
  testsupport::key(*form, Qt::Key_Tab);
  EXPECT_EQ(testsupport::focusWidget(), form->alien->widget());
  testsupport::key(*form, Qt::Key_Backtab, Qt::ShiftModifier);
  EXPECT_EQ(testsupport::focusWidget(), form->boom->widget());
}

// A window manager that rescales its windows along with the desktop's
// density (KWin on Xwayland) multiplies the window's size, just before or
// after the density change is told; the window, which keeps the density it
// was laid out for, takes its size back. A size the user gives it stays,
// and so does the window where the window manager leaves it alone.
struct DensityChange {
  const char* name;
  double resizedBy;  // by the window manager or the user; 0: not resized
  double told;       // the density's ratio, as the desktop publishes it
  bool toldFirst;
  bool sizeBack;
};
void PrintTo(const DensityChange& c, std::ostream* os) { *os << c.name; }

class DensityChangeTest : public ProbeTest, public testing::WithParamInterface<DensityChange> {};

TEST_P(DensityChangeTest, AWindowRescaledWithTheDesktopsDensityTakesItsSizeBack) {
  const DensityChange& c = GetParam();
  toolkit::FormWindow& window = form->window();
  const QSize laidOut = window.size();
  const QSize resized(static_cast<int>(std::lround(laidOut.width() * c.resizedBy)),
                      static_cast<int>(std::lround(laidOut.height() * c.resizedBy)));
  if (c.toldFirst) window.keepSizeThroughDensityChange(c.told);
  if (c.resizedBy != 0) window.resize(resized);
  if (!c.toldFirst) window.keepSizeThroughDensityChange(c.told);
  QCoreApplication::processEvents();
  EXPECT_EQ(window.size(), c.sizeBack || c.resizedBy == 0 ? laidOut : resized);
}

INSTANTIATE_TEST_SUITE_P(
    Changes, DensityChangeTest,
    testing::Values(DensityChange{"RescaledTo150ThenTold", 1.5, 1.5, false, true},
                    DensityChange{"ToldOf200ThenRescaled", 2.0, 2.0, true, true},
                    DensityChange{"RescaledFrom150BackTo100ThenTold", 2.0 / 3, 2.0 / 3, false,
                                  true},
                    DensityChange{"ToldOnlyTheWindowLeftAlone", 0, 1.5, false, false},
                    DensityChange{"ResizedByTheUserThenTold", 1.3, 1.5, false, false},
                    DensityChange{"ToldThenResizedByTheUser", 1.3, 1.5, true, false}),
    [](const auto& row) { return std::string(row.param.name); });

// KWin's scale changed twice while the window is open: to 200 %, rescaled
// first and told after, then back to 100 %, told first and rescaled after.
// The size the window gave itself back at 200 % is its own, not a rescaling
// by the window manager: the notice of 100 % must not be matched with it.
TEST_F(ProbeTest, ASizeGivenBackIsNotTakenForTheWindowManagersRescaling) {
  toolkit::FormWindow& window = form->window();
  const QSize laidOut = window.size();
  window.resize(laidOut * 2);
  window.keepSizeThroughDensityChange(2.0);
  QCoreApplication::processEvents();
  ASSERT_EQ(window.size(), laidOut) << "at 200 %";
  window.keepSizeThroughDensityChange(0.5);
  QCoreApplication::processEvents();
  EXPECT_EQ(window.size(), laidOut) << "told of 100 %, not yet rescaled";
  window.resize(laidOut / 2);
  QCoreApplication::processEvents();
  EXPECT_EQ(window.size(), laidOut) << "at 100 %, once rescaled";
}

// KWin 6 going back to 100 % now and then doubles the window and takes it
// back before it tells the density: the notice's ratio then matches the
// doubled size, which is no rescaling of the window.
TEST_F(ProbeTest, AWindowDoubledAndTakenBackBeforeTheNoticeKeepsItsSize) {
  toolkit::FormWindow& window = form->window();
  const QSize laidOut = window.size();
  window.resize(laidOut * 2);
  window.resize(laidOut);
  window.keepSizeThroughDensityChange(0.5);
  QCoreApplication::processEvents();
  EXPECT_EQ(window.size(), laidOut);
}

// The tooltip's times: the pointer at rest for 500 ms brings it, and it
// stays 2,500 ms.
constexpr int kTooltipWaitMs = 500;
constexpr int kTooltipDisplayMs = 2500;

// A clock for the tooltip controller that moves only when the test moves
// it on, calling what comes due on the way.
class HandClock final : public toolkit::TooltipClock {
 public:
  void start(Timing timing, int ms, std::function<void()> due) override {
    pending_.at(timing) = Pending{now_ + ms, std::move(due)};
  }
  void stop(Timing timing) override { pending_.at(timing).reset(); }

  void advance(int ms) {
    const long long until = now_ + ms;
    for (;;) {
      std::optional<Pending>* next = nullptr;
      for (std::optional<Pending>& p : pending_) {
        if (p && p->at <= until && (!next || p->at < (*next)->at)) next = &p;
      }
      if (!next) break;
      now_ = (*next)->at;
      const std::function<void()> due = std::move((*next)->due);
      next->reset();
      due();
      QCoreApplication::processEvents();
    }
    now_ = until;
  }

 private:
  struct Pending {
    long long at;
    std::function<void()> due;
  };
  long long now_ = 0;
  std::array<std::optional<Pending>, kTimingCount> pending_;
};

class TooltipTest : public ProbeTest {
 protected:
  void SetUp() override {
    ProbeTest::SetUp();
    auto hand = std::make_unique<HandClock>();
    clock = hand.get();
    toolkit::ApplicationCore::instance()->tooltips().setClock(std::move(hand));
  }
  void TearDown() override {
    toolkit::ApplicationCore::instance()->tooltips().setClock(nullptr);
    clock = nullptr;
    ProbeTest::TearDown();
  }

  // Rests the pointer on the control, as the platform reports it; `offset`
  // from its centre.
  void pointAt(const TControl& control, QPoint offset = {}) {
    QWidget* w = control.widget();
    const QPoint local = w->rect().center() + offset;
    QCursor::setPos(w->mapToGlobal(local));
    QTest::mouseMove(w->window()->windowHandle(), w->mapTo(w->window(), local));
    QCoreApplication::processEvents();
  }
  void pointAway() {
    QCursor::setPos(form->window().mapToGlobal(QPoint(390, 290)));
    QTest::mouseMove(form->window().windowHandle(), QPoint(390, 290));
    QCoreApplication::processEvents();
  }
  static bool tipShown(const char* text) {
    return QToolTip::isVisible() && QToolTip::text() == QString::fromUtf8(text);
  }

  HandClock* clock = nullptr;
};

TEST_F(TooltipTest, ShowsTheHintUpToItsBarAfterTheWaitAndHidesItAfterTheDisplayTime) {
  pointAway();
  pointAt(*form->hinted);
  clock->advance(kTooltipWaitMs - 1);
  EXPECT_FALSE(QToolTip::isVisible()) << "shown before the wait";
  clock->advance(1);
  EXPECT_TRUE(tipShown("Short tip")) << "not shown after the wait";
  // Just below the pointer.
  const QPoint pointer = QCursor::pos();
  for (QWidget* w : QApplication::topLevelWidgets()) {
    if (w->objectName() != QLatin1String("qtooltip_label") || !w->isVisible()) continue;
    EXPECT_GT(w->geometry().top(), pointer.y());
    EXPECT_LT(w->geometry().top(), pointer.y() + 40);
    EXPECT_NEAR(w->geometry().left(), pointer.x(), 20);
  }
  clock->advance(kTooltipDisplayMs - 1);
  EXPECT_TRUE(tipShown("Short tip")) << "hidden before the display time";
  clock->advance(1);
  EXPECT_FALSE(QToolTip::isVisible()) << "shown past the display time";
  // Not again while the pointer stays, however it moves on the button.
  pointAt(*form->hinted, QPoint(2, 1));
  clock->advance(4 * kTooltipWaitMs);
  EXPECT_FALSE(QToolTip::isVisible());
  // Leaving and coming back brings it again.
  pointAway();
  pointAt(*form->hinted);
  clock->advance(kTooltipWaitMs);
  EXPECT_TRUE(tipShown("Short tip"));
}

// The wait runs from the pointer coming to rest: a move on the button
// starts it again.
TEST_F(TooltipTest, TheWaitStartsAgainWhenThePointerMovesOnTheButton) {
  pointAway();
  pointAt(*form->hinted);
  clock->advance(kTooltipWaitMs - 100);
  pointAt(*form->hinted, QPoint(3, 0));
  clock->advance(kTooltipWaitMs - 1);
  EXPECT_FALSE(QToolTip::isVisible()) << "shown before the pointer rested for the wait";
  clock->advance(1);
  EXPECT_TRUE(tipShown("Short tip"));
}

TEST_F(TooltipTest, AKeyOrAClickRemovesItAtOnce) {
  pointAway();
  pointAt(*form->hinted);
  clock->advance(kTooltipWaitMs);
  ASSERT_TRUE(tipShown("Short tip"));
  testsupport::key(*form, Qt::Key_Shift);
  EXPECT_FALSE(QToolTip::isVisible());
}

// The program's own clock, the event loop's timers: each timing calls once,
// only what its latest start gave it, and nothing once stopped.
TEST(EventLoopTooltipClock, EachTimingCallsOnceWhatItsLatestStartGaveUnlessStopped) {
  using Clock = toolkit::TooltipClock;
  toolkit::EventLoopTooltipClock clock;
  std::vector<std::string> calls;
  const auto record = [&calls](const char* what) {
    return [&calls, what] { calls.push_back(what); };
  };
  clock.start(Clock::kWait, 5, record("replaced wait"));
  clock.start(Clock::kWait, 5, record("wait"));
  clock.start(Clock::kDisplay, 1, record("display"));
  clock.start(Clock::kWatch, 1, record("stopped watch"));
  clock.stop(Clock::kWatch);
  bool over = false;
  QTimer::singleShot(10, [&over] { over = true; });
  ASSERT_TRUE(QTest::qWaitFor([&over] { return over; }, 1000));
  EXPECT_EQ(calls, (std::vector<std::string>{"display", "wait"}));
}

// What happens to the control under a shown tip, and whether the tip stays.
struct UnderThePointer {
  const char* name;
  std::function<void(TProbeForm&)> move;
  bool stays;
};
void PrintTo(const UnderThePointer& c, std::ostream* os) { *os << c.name; }

class TooltipWhenItsControlMoves : public TooltipTest,
                                   public testing::WithParamInterface<UnderThePointer> {};

TEST_P(TooltipWhenItsControlMoves, GoesAsSoonAsItsControlIsNoLongerUnderThePointer) {
  const UnderThePointer& c = GetParam();
  pointAway();
  pointAt(*form->hinted);
  clock->advance(kTooltipWaitMs);
  ASSERT_TRUE(tipShown("Short tip"));
  clock->advance(200);  // a while after the tip came
  c.move(*form);
  clock->advance(300);  // "at once" to the eye; a tip that stays is still there
  if (c.stays) {
    EXPECT_TRUE(tipShown("Short tip"));
  } else {
    EXPECT_FALSE(QToolTip::isVisible());
  }
}

INSTANTIATE_TEST_SUITE_P(
    Moves, TooltipWhenItsControlMoves,
    testing::Values(
        UnderThePointer{"TheWindowMovedAway",
                        [](TProbeForm& f) { f.window().move(f.window().pos() + QPoint(300, 200)); },
                        false},
        UnderThePointer{"TheButtonMovedAway",
                        [](TProbeForm& f) {
                          f.hinted->widget()->move(f.hinted->widget()->pos() + QPoint(0, 60));
                        },
                        false},
        UnderThePointer{"TheButtonHidden", [](TProbeForm& f) { f.hinted->setVisible(false); },
                        false},
        UnderThePointer{"TheWindowMovedALittle",
                        [](TProbeForm& f) { f.window().move(f.window().pos() + QPoint(3, 3)); },
                        true}),
    [](const auto& row) { return std::string(row.param.name); });

TEST_F(TooltipTest, NoneForADisabledButtonOrOneWithoutShowHint) {
  pointAway();
  pointAt(*form->unhinted);
  clock->advance(4 * kTooltipWaitMs);
  EXPECT_FALSE(QToolTip::isVisible());

  form->hinted->setEnabled(false);
  pointAway();
  pointAt(*form->hinted);
  clock->advance(4 * kTooltipWaitMs);
  EXPECT_FALSE(QToolTip::isVisible());

  form->hinted->setEnabled(true);
  pointAway();
  pointAt(*form->hinted);
  clock->advance(kTooltipWaitMs);
  EXPECT_TRUE(tipShown("Short tip"));
}

// Runs the application with the probe as its main form until `then` has
// looked at the shown window and closed it.
class RunTest : public testing::Test {
 protected:
  void TearDown() override {
    testsupport::platform().showCommand = toolkit::ShowCommand::AsDefined;
    delete form;
  }
  Qt::WindowStates runAndClose() {
    Application->createForm(form);
    EXPECT_EQ(Application->mainForm(), form);
    Qt::WindowStates shown;
    QTimer::singleShot(50, [&] {
      shown = form->window().windowState();
      form->close();  // the main form's close ends the loop
    });
    Application->run();
    return shown;
  }
  TProbeForm* form = nullptr;
};

TEST_F(RunTest, TheStartupShowCommandDecidesTheFirstShow) {
  EXPECT_EQ(runAndClose(), Qt::WindowNoState);
}

TEST_F(RunTest, MaximisedWhenTheLauncherAsksForIt) {
  testsupport::platform().showCommand = toolkit::ShowCommand::Maximized;
  EXPECT_TRUE(runAndClose() & Qt::WindowMaximized);
}

TEST_F(RunTest, MinimisedWhenTheLauncherAsksForIt) {
  testsupport::platform().showCommand = toolkit::ShowCommand::Minimized;
  EXPECT_TRUE(runAndClose() & Qt::WindowMinimized);
}

// What creating a form of class F threw, and what was left behind: the
// reference it was given must be null again and no window of it shown.
struct FailedCreation {
  std::string message;
  bool resourceNotFound = false;
  bool referenceReset = false;
  bool windowShown = false;
};

template <typename F>
FailedCreation createFailing() {
  F* reference = nullptr;
  FailedCreation failed{"(created)"};
  try {
    Application->createForm(reference);
  } catch (const Exception& e) {
    failed.message = e.message();
    failed.resourceNotFound = dynamic_cast<const EResNotFound*>(&e) != nullptr;
  }
  failed.referenceReset = reference == nullptr;
  const QWidgetList windows = QApplication::topLevelWidgets();
  failed.windowShown =
      std::any_of(windows.begin(), windows.end(), [](QWidget* w) { return w->isVisible(); });
  return failed;
}

TEST(FormCreation, AFormThatCannotBeBuiltThrowsAndLeavesTheReferenceNull) {
  struct Case {
    const char* what;
    FailedCreation (*create)();
    std::string message;
    bool resourceNotFound;
  };
  const std::vector<Case> cases{
      {"no stored definition", &createFailing<TMissingForm>, "Resource TMissingForm not found",
       true},
      {"a handler name the form does not have", &createFailing<TUnboundForm>,
       "boom.OnClick: the form has no handler named \"boomClick\"", false},
      {"a label naming a control that takes no focus", &createFailing<TBadBuddyForm>,
       "first.FocusControl: the form has no control named \"second\" that takes the focus", false},
      {"an announcement naming a control that is neither a label nor a box",
       &createFailing<TBadAnnouncementForm>,
       "said.AccessibleAnnouncement: the form has no label or box named \"go\"", false},
      {"a stored definition of another class", &createFailing<TMislabelledForm>,
       "MislabelledForm.class: the definition stored for \"TMislabelledForm\" is of class "
       "\"TProbeForm\"",
       false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const FailedCreation failed = c.create();
    EXPECT_EQ(failed.message, c.message);
    EXPECT_EQ(failed.resourceNotFound, c.resourceNotFound);
    EXPECT_TRUE(failed.referenceReset);
    EXPECT_FALSE(failed.windowShown);
  }
}

// Without the application's handler (before it exists, or after it is gone)
// what escapes a handler is written to standard error, never lost.
TEST(ProtectedRegion, WithoutAHandlerWhatEscapesGoesToStandardError) {
  const toolkit::ExceptionHandler installed = toolkit::setExceptionHandler(nullptr);
  testing::internal::CaptureStderr();
  const bool ranThrough = toolkit::runProtected([] { throw Exception("Lost in the dark"); });
  toolkit::runProtected([] { throw std::runtime_error("not ours"); });
  toolkit::runProtected([] { throw EAbort("quiet"); });
  const std::string written = testing::internal::GetCapturedStderr();
  toolkit::setExceptionHandler(installed);
  EXPECT_FALSE(ranThrough);
  EXPECT_EQ(written, "Lost in the dark\nnot ours\n");
}

}  // namespace
