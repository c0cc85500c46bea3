#include "platform/linux/XUtil.h"

#include <gdk/gdkx.h>

namespace brindlow::lnx {

namespace {

// Errors seen on connections of our own while a trap is set; only the main thread makes X requests.
unsigned long ownConnectionErrors = 0;

int recordXError(Display*, XErrorEvent*) {
  ++ownConnectionErrors;
  return 0;
}

}  // namespace

XDisplayPtr openOwnDisplay() {
  GdkDisplay* gdk = gdk_display_get_default();
  return XDisplayPtr(XOpenDisplay(gdk != nullptr ? gdk_display_get_name(gdk) : nullptr));
}

XErrorTrap::XErrorTrap(Display* dpy) : dpy_(dpy), gdk_(gdk_x11_lookup_xdisplay(dpy)) {
  if (gdk_ != nullptr) {
    gdk_x11_display_error_trap_push(gdk_);
  } else {
    errorsBefore_ = ownConnectionErrors;
    previous_ = XSetErrorHandler(guard<recordXError>);
  }
}

XErrorTrap::~XErrorTrap() {
  if (ended_) return;
  if (gdk_ != nullptr) {
    gdk_x11_display_error_trap_pop_ignored(gdk_);
  } else {
    endOnOwnConnection();
  }
}

bool XErrorTrap::failed() {
  if (ended_) return false;
  ended_ = true;
  if (gdk_ != nullptr) return gdk_x11_display_error_trap_pop(gdk_) != 0;
  return endOnOwnConnection();
}

bool XErrorTrap::endOnOwnConnection() {
  XSync(dpy_, False);  // errors of our requests arrive while the handler still records them
  XSetErrorHandler(previous_);
  // Ours alone, as GDK gives an error to the innermost trap: a trap around this one never sees it.
  const bool failed = ownConnectionErrors != errorsBefore_;
  ownConnectionErrors = errorsBefore_;
  return failed;
}

}  // namespace brindlow::lnx
