/*
 * Pins three pure text functions, with no window or application object: the wording of error
 * boxes, the title taken from a program's path, and captions with their mnemonic marker removed.
 * Tables pair each input with its exact expected output, and the input is printed on a mismatch,
 * so a failing row can be found.
 */
#include "toolkit/core/text_rules.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace {

using toolkit::errorBoxText;
using toolkit::titleFromExecutablePath;
using toolkit::withoutMnemonic;

TEST(ErrorBoxText, AppendsAPeriodOnlyAfterCharactersAboveThePeriod) {
  // Only the last character counts, compared by code: "!" (0x21) and "-" (0x2D) lie below "."
  // (0x2E) and add nothing, while "7" (0x37) and "?" (0x3F) lie above it. An empty message stays
  // empty.
  const std::vector<std::pair<std::string, std::string>> cases{
      {"Done.", "Done."},
      {"Really?", "Really?."},
      {"Stop!", "Stop!"},
      {"", ""},
      {"Ends in a digit 7", "Ends in a digit 7."},
      {"colon:", "colon:."},
      {"trailing blank ", "trailing blank "},
      {"comma,", "comma,"},
      {"dash-", "dash-"},
      {"quote\"", "quote\""},
      {"Ошибка ввода", "Ошибка ввода."},              // a Cyrillic letter is above "."
      {"cut short \xE2\x82", "cut short \xE2\x82."},  // so is the U+FFFD it is read as
      {"Invalid input value.  Use escape key to abandon changes",
       "Invalid input value.  Use escape key to abandon changes."},
      {"Resource TForm1 not found", "Resource TForm1 not found."},
  };
  for (const auto& [message, shown] : cases) EXPECT_EQ(errorBoxText(message), shown) << message;
}

TEST(TitleFromExecutablePath, KeepsTheNameUpToItsFirstDotWithTheRestInLowerCase) {
  // The first letter keeps its case, so "tetrad" is not capitalised; a name starting with a dot
  // gives an empty title.
  const std::vector<std::pair<std::string, std::string>> cases{
      {"/usr/bin/TETRAD.V2.EXE", "Tetrad"},
      {"/usr/bin/tetrad.exe", "tetrad"},
      {"/usr/bin/tetrad", "tetrad"},
      {"/opt/x/.tetrad", ""},
      {"tetrad", "tetrad"},
      {"/home/u/My Lessons/TeTRAD", "Tetrad"},
      {"/opt/a.b/tetrad", "tetrad"},              // dots in folders do not count
      {"/opt/x/back\\slash.bin", "back\\slash"},  // "\\" is an ordinary character here
      {"/opt/x/ТЕТРАДЫ", "Тетрады"},              // Unicode lower case
      {"/opt/x/", ""},
  };
  for (const auto& [path, title] : cases) EXPECT_EQ(titleFromExecutablePath(path), title) << path;
}

TEST(TitleFromExecutablePath, UsesTheWholePathHoweverLong) {
  // The name starts after 302 characters, so a path cut at 300 would lose it entirely.
  const std::string folder = "/" + std::string(300, 'd');
  EXPECT_EQ(titleFromExecutablePath(folder + "/LESSON.bin"), "Lesson");
}

TEST(WithoutMnemonic, DropsTheMarkerAndKeepsADoubledAmpersand) {
  // Pairs are read from the left: in "A&&&B" the first two give "&" and the third, marking B, is
  // dropped.
  const std::vector<std::pair<std::string, std::string>> cases{
      {"Шаг №1", "Шаг №1"}, {"&Заново", "Заново"}, {"Fish && &chips", "Fish & chips"},
      {"A&&&B", "A&B"},     {"end&", "end"},       {"", ""},
  };
  for (const auto& [caption, read] : cases) EXPECT_EQ(withoutMnemonic(caption), read) << caption;
}

}  // namespace
