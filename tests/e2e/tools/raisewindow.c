// Raises a window to the top of its layer as another program would, to see whether ours are put back:
//   raisewindow WINDOW
// An unmanaged (override-redirect) window is raised directly. A managed one is raised through the
// window manager: as a pager asks (_NET_RESTACK_WINDOW) where the manager lists that, else by a raise
// request, which the manager applies to the window's frame; the window's user time is set to now
// first, as its own program would, or marco refuses a raise of a window used less recently than the
// active one.
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

// The server's time now: the time of a property change on a window of ours.
static Time serverTime(Display *d) {
  Window own = XCreateSimpleWindow(d, DefaultRootWindow(d), 0, 0, 1, 1, 0, 0, 0);
  XSelectInput(d, own, PropertyChangeMask);
  XChangeProperty(d, own, XA_WM_NAME, XA_STRING, 8, PropModeReplace, (unsigned char *)"", 0);
  XEvent ev;
  XWindowEvent(d, own, PropertyChangeMask, &ev);
  XDestroyWindow(d, own);
  return ev.xproperty.time;
}

static int supported(Display *d, Atom wanted) {
  Atom type;
  int format;
  unsigned long n = 0, after;
  unsigned char *data = NULL;
  int found = 0;
  if (XGetWindowProperty(d, DefaultRootWindow(d), XInternAtom(d, "_NET_SUPPORTED", False), 0, 4096, False, XA_ATOM,
                         &type, &format, &n, &after, &data) == Success && data != NULL) {
    for (unsigned long i = 0; i < n; i++) found |= ((Atom *)data)[i] == wanted;
    XFree(data);
  }
  return found;
}

int main(int argc, char **argv) {
  Display *d = argc == 2 ? XOpenDisplay(NULL) : NULL;
  Window w = argc == 2 ? strtoul(argv[1], NULL, 0) : None;
  XWindowAttributes attrs;
  if (!d || !XGetWindowAttributes(d, w, &attrs)) {
    fprintf(stderr, "usage: %s WINDOW (a window on the display)\n", argv[0]);
    return 2;
  }
  Atom restack = XInternAtom(d, "_NET_RESTACK_WINDOW", False);
  if (attrs.override_redirect) {
    XRaiseWindow(d, w);
  } else if (!supported(d, restack)) {
    // On the window that holds the user time for it (GTK gives each window one), else on it.
    Window timed = w;
    Atom type;
    int format;
    unsigned long n = 0, after;
    unsigned char *data = NULL;
    if (XGetWindowProperty(d, w, XInternAtom(d, "_NET_WM_USER_TIME_WINDOW", False), 0, 1, False, XA_WINDOW, &type,
                           &format, &n, &after, &data) == Success && data != NULL) {
      if (n == 1) timed = *(Window *)data;
      XFree(data);
    }
    long now = (long)serverTime(d);
    XChangeProperty(d, timed, XInternAtom(d, "_NET_WM_USER_TIME", False), XA_CARDINAL, 32, PropModeReplace,
                    (unsigned char *)&now, 1);
    XRaiseWindow(d, w);
  } else {
    XEvent ev;
    memset(&ev, 0, sizeof ev);
    ev.xclient.type = ClientMessage;
    ev.xclient.window = w;
    ev.xclient.message_type = restack;
    ev.xclient.format = 32;
    ev.xclient.data.l[0] = 2;  // from a pager
    ev.xclient.data.l[1] = None;
    ev.xclient.data.l[2] = Above;
    XSendEvent(d, DefaultRootWindow(d), False, SubstructureRedirectMask | SubstructureNotifyMask, &ev);
  }
  XSync(d, False);
  XCloseDisplay(d);
  return 0;
}
