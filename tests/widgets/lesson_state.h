// Which of the lesson's three states the window's controls show.
#pragma once

#include <array>
#include <initializer_list>
#include <optional>

#include "lesson_window/form1.h"

namespace testsupport {

enum LessonState { kEntry, kSplit, kConverted, kLessonStateCount };
inline constexpr std::array<const char*, kLessonStateCount> kLessonStateNames{"Entry", "Split",
                                                                              "Converted"};

// The number row and both step buttons are always there; the tetrad row
// (boxes and their labels) and the result row (box, labels and «Заново»)
// appear with the steps. Nothing when the controls show no single state.
inline std::optional<LessonState> lessonState(const TForm1& f) {
  const auto all = [](std::initializer_list<TControl*> cs, bool visible) {
    for (TControl* c : cs) {
      if (c->visible() != visible) return false;
    }
    return true;
  };
  const auto tetradRow = {static_cast<TControl*>(f.Label3), static_cast<TControl*>(f.Label4),
                          static_cast<TControl*>(f.Label6), static_cast<TControl*>(f.tetr2),
                          static_cast<TControl*>(f.tetr1),  static_cast<TControl*>(f.tetr0)};
  const auto resultRow = {static_cast<TControl*>(f.Label5), static_cast<TControl*>(f.Label7),
                          static_cast<TControl*>(f.Label8), static_cast<TControl*>(f.end),
                          static_cast<TControl*>(f.renew)};
  const bool fixedRow = all({f.Label1, f.Label2, f.inDigit, f.step1, f.step2}, true);
  const bool one = f.step1->enabled();
  const bool two = f.step2->enabled();
  const bool entry = fixedRow && one && !two && all(tetradRow, false) && all(resultRow, false);
  const bool split = fixedRow && !one && two && all(tetradRow, true) && all(resultRow, false);
  const bool converted = fixedRow && !one && !two && all(tetradRow, true) && all(resultRow, true) &&
                         f.renew->enabled();
  if (entry + split + converted != 1) return std::nullopt;
  return entry ? kEntry : split ? kSplit : kConverted;
}

}  // namespace testsupport
