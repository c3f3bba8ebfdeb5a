// The desktop's answers to the questions the toolkit asks of it: the system
// beep, whether controls read right to left, how the launcher asked the main
// window to be shown, the termination signals, a window's icon name and legacy
// title, the density kept from start, how text carets blink, the executable's
// path, and announcements to assistive technology. One object, owned by the
// application core; tests put one of their own in its place. What the toolkit
// does with the answers is left to its callers. Where an answer mends what Qt
// or X gives, the mending is in workarounds/, one file each.
#pragma once

#include <functional>
#include <optional>
#include <string>

class QMargins;
class QRect;
class QScreen;
class QSize;
class QWidget;

namespace toolkit {

enum class ShowCommand { AsDefined, Maximized, Minimized };

// How the desktop has a text caret blink: a whole cycle, shown and hidden,
// in milliseconds (0: it never blinks), and for how long after the last key
// or click it goes on blinking before it stays shown.
struct CaretBlink {
  int cycleMs = 0;
  int timeoutMs = 0;
};

class Platform {
 public:
  Platform() = default;
  Platform(const Platform&) = delete;
  Platform& operator=(const Platform&) = delete;
  virtual ~Platform();

  // The system beep; every refusal and failed check sounds it.
  virtual void beep();
  // Whether the session reads right to left: its language (LC_ALL,
  // LC_MESSAGES, LANG) is written that way (Arabic, Hebrew, Persian, Urdu,
  // ...). Controls set up for right-to-left reading then read so.
  virtual bool readsRightToLeft() const;
  // How the launcher asked the main window to be first shown. Linux
  // launchers pass no such request: as the definition says.
  virtual ShowCommand startupShowCommand() const;
  // Calls `terminate` on the event loop's thread when the process gets
  // SIGTERM, SIGINT or SIGHUP (log-out, shutdown). Needs the Qt application.
  virtual void watchTerminationSignals(std::function<void()> terminate);
  // Keeps the text size and density the session had at start for the
  // process's life: the window is laid out once, for them, and a change
  // made while it is open (the desktop's text-size setting, published over
  // XSETTINGS) would reach only part of it. The next start takes the new
  // size. Each density the desktop publishes meanwhile (XSETTINGS' Xft/DPI,
  // or where no settings manager publishes one the X resources' Xft.dpi,
  // which Plasma sets anew whenever its scale changes) is told to `changed`
  // as its ratio to the one before. Needs the Qt application.
  virtual void keepStartupDensity(std::function<void(double ratio)> changed);
  // Follows the desktop's dark preference where Qt reads it (GNOME's Dark
  // style, through the settings portal) but its platform theme gives a
  // light palette: Qt's GTK theme keeps the GTK theme's colours, which
  // GNOME 48's Dark leaves light. The application then takes the dark
  // palette GTK's Adwaita-dark gives through that theme, and lets it go
  // when the preference changes back. Needs the Qt application; nothing
  // before Qt 6.5, which reads no preference.
  virtual void followColourScheme();
  // How the desktop has text carets blink, as GTK programs take it: the
  // XSETTINGS Net/CursorBlink, Net/CursorBlinkTime and Net/CursorBlinkTimeout
  // where a settings manager publishes them (GNOME's, Xfce's, KDE's for GTK
  // programs); else the cycle Qt's platform theme reads (KDE's cursor flash
  // time among them) and GTK's default timeout of 10 s. Read once, at start.
  // Needs the Qt application.
  virtual CaretBlink caretBlink() const;
  // Names a top-level window's icon, the label panels give its button.
  virtual void setIconName(QWidget& window, const std::string& name);
  // Gives the window's caption to clients that read the legacy title as
  // well, in a form they decode in every locale.
  virtual void setLegacyTitle(QWidget& window);
  // The part of `screen` that windows may cover, panels left out, in Qt's
  // device-independent pixels: Qt's available geometry, mended where the
  // window manager publishes its work area in other units than the X
  // screen's (workarounds/x11_work_area.h).
  virtual QRect availableArea(const QScreen& screen) const;
  // The frame the window manager put round the top-level `window`, as it
  // declares it; none until it has (on X, its _NET_FRAME_EXTENTS: while it
  // frames a new window, what Qt measures may be a passing state,
  // workarounds/x11_frame_fit.h).
  virtual std::optional<QMargins> declaredFrame(QWidget& window) const;
  // Gives the top-level `window`'s client area `size` and leaves its place
  // to the window manager (Qt's resize asks for the place it last heard of
  // as well, which may be a passing one).
  virtual void resizeClientArea(QWidget& window, const QSize& size);
  // The executable file's full path; empty if the system does not say.
  virtual std::string executablePath() const;
  // Says `text` to assistive technology as an announcement from `source`,
  // whatever holds the focus; false where the desktop has no such event for
  // it (Qt before 6.8), and the caller says it another way. Defined beside
  // the announcer (announcer.cpp).
  virtual bool announce(QWidget& source, const std::string& text);
};

}  // namespace toolkit
