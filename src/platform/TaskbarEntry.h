#pragma once
#include <optional>

namespace brindlow::TaskbarEntry {

// ICCCM's WM_STATE values.
enum class WmState { withdrawn = 0, normal = 1, iconic = 3 };

// What the X server says about the taskbar entry (a small window mapped minimised, only so that the
// taskbar lists the program).
struct Look {
  std::optional<WmState> wmState;  // none until a window manager manages the entry
  bool hidden = false;             // _NET_WM_STATE_HIDDEN
  bool viewable = false;           // mapped, and its parents too
  int width = 0;                   // its size now, in device pixels
  int height = 0;
};

// Whether the window manager keeps the entry minimised. WM_STATE Iconic says so. mutter and muffin
// keep a minimised window's WM_STATE normal, mapped at its own small size, and say hidden instead;
// i3 keeps the hidden state GDK wrote before the map while it tiles the window over the screen, so
// the hidden state counts only for a window that is not seen or still at a small size.
bool keptMinimised(const Look& look);

// Whether a change of the entry's state is the user restoring it from the taskbar: the hidden state
// going away from an entry the manager kept minimised (`settled`: it was judged so before). While the
// entry maps the manager may still be placing it: KWin 6 writes hidden, takes it away and writes it
// again before the entry has any WM_STATE.
bool restored(const Look& before, const Look& now, bool settled);

}  // namespace brindlow::TaskbarEntry
