#pragma once
#include <X11/Xlib.h>

#include <cstdint>

namespace brindlow::lnx {

// A window's extended frame counter (_NET_WM_SYNC_REQUEST_COUNTER), driven by us instead of GDK, which
// sets its own odd only once it paints, after our new frame went out. A compositor that honours it
// (mutter and muffin, for override-redirect windows too) keeps drawing the window as it was while the
// count is odd, and takes the new frame together with the new picture once it is even.
class LinuxFrameCounter {
 public:
  LinuxFrameCounter() = default;
  ~LinuxFrameCounter() { detach(); }
  LinuxFrameCounter(const LinuxFrameCounter&) = delete;
  LinuxFrameCounter& operator=(const LinuxFrameCounter&) = delete;

  // Makes the counters for the realized window `w`; they replace GDK's once advertised.
  void attach(Display* dpy, ::Window w);
  // Frees the counters, before the window goes.
  void detach();
  // Names the counters on the window, or takes them off it. A window manager asks a managed window
  // to count for its own resizes and waits for the answer, which only GDK's counters give: a managed
  // window goes without.
  void advertise(bool shown);
  // Odd: a compositor holds the window as it is drawn now.
  void begin();
  // Even again: a compositor takes the window's new frame and picture together.
  void end();

 private:
  void set();

  Display* dpy_ = nullptr;
  ::Window window_ = 0;
  XID counters_[2] = {0, 0};  // a plain one, which nobody sets, and the extended one
  std::int64_t value_ = 0;
  bool shown_ = false;
};

}  // namespace brindlow::lnx
