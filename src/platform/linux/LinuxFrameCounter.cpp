/*
 * Creates two sync counters for a window, names them in _NET_WM_SYNC_REQUEST_COUNTER, and steps
 * the extended counter odd at begin and even at end. attach must come first. begin does nothing
 * until the counters are advertised, while end still evens an odd count after they are withdrawn.
 */
#include "platform/linux/LinuxFrameCounter.h"

#include <X11/Xatom.h>
#include <X11/extensions/sync.h>

namespace brindlow::lnx {

namespace {

Atom counterAtom(Display* dpy) { return XInternAtom(dpy, "_NET_WM_SYNC_REQUEST_COUNTER", False); }

}  // namespace

void LinuxFrameCounter::attach(Display* dpy, ::Window w) {
  // Freeing the previous counters first lets attach be called again. Without the SYNC extension
  // dpy_ stays null, and every other call does nothing.
  detach();
  int events = 0, errors = 0;
  if (!XSyncQueryExtension(dpy, &events, &errors)) return;
  XSyncValue zero;
  XSyncIntToValue(&zero, 0);
  dpy_ = dpy;
  window_ = w;
  value_ = 0;
  counters_[0] = XSyncCreateCounter(dpy, zero);
  counters_[1] = XSyncCreateCounter(dpy, zero);
}

void LinuxFrameCounter::detach() {
  if (dpy_ == nullptr) return;
  for (XID& counter : counters_) XSyncDestroyCounter(dpy_, counter);
  counters_[0] = counters_[1] = 0;
  dpy_ = nullptr;
  window_ = 0;
  shown_ = false;
}

void LinuxFrameCounter::advertise(bool shown) {
  if (dpy_ == nullptr) return;
  shown_ = shown;
  if (!shown) {
    XDeleteProperty(dpy_, window_, counterAtom(dpy_));
    return;
  }
  // The plain counter is listed first and the extended one second. Only counters_[1] is ever set.
  const long ids[2] = {static_cast<long>(counters_[0]), static_cast<long>(counters_[1])};
  XChangeProperty(dpy_, window_, counterAtom(dpy_), XA_CARDINAL, 32, PropModeReplace,
                  reinterpret_cast<const unsigned char*>(ids), 2);
}

void LinuxFrameCounter::begin() {
  // Starting from 0, begin makes 1. A second begin before end leaves it at 1, and end then makes
  // 2.
  if (!shown_ || value_ % 2 == 1) return;
  ++value_;
  set();
}

void LinuxFrameCounter::end() {
  if (dpy_ == nullptr || value_ % 2 == 0) return;
  ++value_;
  set();
}

void LinuxFrameCounter::set() {
  XSyncValue v;
  // The 64-bit count is split into an unsigned low half and a signed high half. For example,
  // 2^32+3 gives low 3 and high 1.
  XSyncIntsToValue(&v, static_cast<unsigned>(value_ & 0xffffffff), static_cast<int>(value_ >> 32));
  XSyncSetCounter(dpy_, counters_[1], v);
}

}  // namespace brindlow::lnx
