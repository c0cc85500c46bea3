#pragma once
#include <string_view>

namespace brindlow {

// How a window of ours below the normal layer is shown under the running X11 window manager.
enum class BelowMode {
  // Unmanaged, stacked by us just above the desktop windows: for managers whose compositor draws
  // in the X stacking order (openbox with xcompmgr) and for unknown ones.
  overrideRedirect,
  // Managed dock in the manager's below layer (_NET_WM_STATE_BELOW): mutter, muffin and marco draw
  // unmanaged windows above every managed one, and neither they nor xfwm4 keep a dock in the work
  // area, so frames partly off screen stay where we put them.
  dock,
  // Managed normal window in the below layer, moved as a pager moves windows: KWin keeps a kept-below
  // dock in the normal layer, and keeps a program's normal window in the work area unless the move
  // comes from a pager (_NET_MOVERESIZE_WINDOW with source 2).
  pagerMoved,
};

// What the running window manager does that our windows work around, told once from its name (the
// _NET_WM_NAME of its _NET_SUPPORTING_WM_CHECK window; empty without a manager) and from whether it
// lists _NET_RESTACK_WINDOW in _NET_SUPPORTED, and read by each workaround. docs/ARCHITECTURE.md has
// the table of quirks, managers, code and suites.
struct WindowManagerQuirks {
  BelowMode below = BelowMode::overrideRedirect;
  // Its compositor can keep the old picture of a window that moves and changes within one frame, so
  // the window repaints once its moves settle: mutter and muffin.
  bool losesDamageOnMove = false;
  // Its compositor draws unmanaged windows in the order they were mapped and not in the X stack's
  // order, so a strip lifted after the on-top pet would be drawn over it: the pet is mapped again.
  // mutter and muffin.
  bool drawsUnmanagedInMapOrder = false;
  // How a managed window of ours is raised within its layer: as a pager does (_NET_RESTACK_WINDOW),
  // which mutter, muffin and KWin take; xfwm4 and marco do not, and take a configure request instead,
  // without which a strip shown after the pet stays above it.
  bool raisesByMessage = false;
  bool operator==(const WindowManagerQuirks&) const = default;

  static WindowManagerQuirks of(std::string_view managerName, bool takesRestackMessage);
};

}  // namespace brindlow
