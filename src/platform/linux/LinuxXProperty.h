#pragma once
#include <X11/Xlib.h>

#include <vector>

namespace brindlow::lnx {

// The EWMH source indication of a client message sent as a pager would: window managers honour it
// without the focus-stealing and placement checks they apply to programs.
inline constexpr long kFromPager = 2;

// The 32-bit items of a window property of this type, masked to 32 bits (Xlib hands them back as
// sign-extended longs); empty when the property is missing or of another type.
std::vector<unsigned long> readProperty32(Display* dpy, ::Window w, Atom name, Atom type);

}  // namespace brindlow::lnx
