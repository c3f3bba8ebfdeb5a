// Opening the display and losing it. Where the user chose no platform, the
// program chooses one (the session's X server first where there is one,
// then Wayland). Where no display can be opened, Qt would abort with advice
// about reinstalling; this says what was tried on one line of standard
// error, the only one (what Qt says of the display is held back until a
// window is shown or the program ends, and not at all where the user asked
// Qt for its own output), and ends with exit code 1. A display that goes away once a window
// has been on it (a log-out) ends the program quietly with code 0; before
// that, with a line and code 1.
#pragma once

namespace toolkit {

// Stands before the Qt application while it opens the display and stays
// for the program's life.
class DisplayOpening {
 protected:
  explicit DisplayOpening(const char* programPath);
  // Says what Qt said of the display and was held, where no window came.
  ~DisplayOpening();
  // The display is open.
  static void opened();
  // A window has been on the display (called from any thread).
  static void shown();
};

}  // namespace toolkit
