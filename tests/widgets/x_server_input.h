// Input through the X server, for tests on Qt's X platform: clicks sent with
// XTest on Qt's own connection take the path a real mouse takes, and a window
// of another client takes the activation away, so that the next click is a
// press on an inactive window. The tests' openbox binds no button, so such a
// press reaches the program before any activation (pressing activates the
// window on desktops, but not always before the press arrives).
#pragma once

#include <xcb/xcb.h>

#include <QAbstractNativeEventFilter>
#include <QPoint>
#include <cstdint>
#include <memory>

class QWidget;
class QWindow;

namespace testsupport {

class XServerInput final : public QAbstractNativeEventFilter {
 public:
  // None unless the program runs on Qt's X platform.
  static std::unique_ptr<XServerInput> onThisPlatform();

  explicit XServerInput(xcb_connection_t* qt);
  ~XServerInput() override;
  XServerInput(const XServerInput&) = delete;
  XServerInput& operator=(const XServerInput&) = delete;

  // Clicks at `p` in the window, as the user's mouse would, once the window
  // manager has caught up (a user clicks when the last box has gone from
  // the screen, not only from the program); false when the click could not
  // be made or its release never reached the program.
  bool click(const QWindow* window, QPoint p);

  // Another program's window becomes the active one; false when the lesson
  // window stayed active.
  bool activateAnother(const QWidget& lesson);

 protected:
  bool nativeEventFilter(const QByteArray&, void* message, qintptr*) override;

 private:
  bool windowManagerCaughtUp();
  xcb_window_t windowUnderPointer() const;
  xcb_atom_t atom(const char* name) const;
  void sendToManager(xcb_window_t window, xcb_atom_t type, std::uint32_t first);
  xcb_window_t plainWindow(int x, int y, int width, int height);

  xcb_connection_t* qt_;
  xcb_connection_t* other_;
  xcb_window_t root_ = XCB_NONE;
  std::uint8_t xinput_ = 0;
  xcb_atom_t frameExtents_ = XCB_ATOM_NONE;
  xcb_atom_t requestFrameExtents_ = XCB_ATOM_NONE;
  xcb_atom_t activeWindow_ = XCB_ATOM_NONE;
  xcb_window_t probe_ = XCB_NONE;
  xcb_window_t another_ = XCB_NONE;
  bool anotherMapped_ = false;
  std::uint64_t releases_ = 0;
};

}  // namespace testsupport
