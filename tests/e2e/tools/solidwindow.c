// A window of one solid colour, for judging from screenshot pixels what is drawn above what:
//   solidwindow NAME TYPE X Y W H RRGGBB [PRESSES]
// TYPE is an EWMH window type such as DESKTOP (a file manager's full-screen desktop) or NORMAL. With
// PRESSES, each button press the window receives is appended to that file as a line "press X Y" (root
// coordinates), to see which clicks reach it.
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <stdio.h>
#include <stdlib.h>
#include <unistd.h>

int main(int argc, char **argv) {
  if (argc != 8 && argc != 9) {
    fprintf(stderr, "usage: %s NAME TYPE X Y W H RRGGBB [PRESSES]\n", argv[0]);
    return 2;
  }
  Display *d = XOpenDisplay(NULL);
  if (!d) return 1;
  int x = atoi(argv[3]), y = atoi(argv[4]), w = atoi(argv[5]), h = atoi(argv[6]);
  XSetWindowAttributes attrs;
  attrs.background_pixel = strtoul(argv[7], NULL, 16);
  Window win = XCreateWindow(d, DefaultRootWindow(d), x, y, w, h, 0, CopyFromParent, InputOutput, CopyFromParent,
                             CWBackPixel, &attrs);
  XStoreName(d, win, argv[1]);
  char type[80];
  snprintf(type, sizeof type, "_NET_WM_WINDOW_TYPE_%s", argv[2]);
  Atom typeAtom = XInternAtom(d, type, False);
  XChangeProperty(d, win, XInternAtom(d, "_NET_WM_WINDOW_TYPE", False), XA_ATOM, 32, PropModeReplace,
                  (unsigned char *)&typeAtom, 1);
  // Undecorated, so the pixels at its edges are its own.
  long motif[5] = {2, 0, 0, 0, 0};
  Atom motifAtom = XInternAtom(d, "_MOTIF_WM_HINTS", False);
  XChangeProperty(d, win, motifAtom, motifAtom, 32, PropModeReplace, (unsigned char *)motif, 5);
  XSizeHints size = {0};
  size.flags = USPosition | USSize;
  size.x = x, size.y = y, size.width = w, size.height = h;
  XSetWMNormalHints(d, win, &size);
  if (argc == 9) XSelectInput(d, win, ButtonPressMask);
  XMapWindow(d, win);
  XFlush(d);
  if (argc == 8) {
    for (;;) pause();
  }
  for (;;) {
    XEvent ev;
    XNextEvent(d, &ev);
    if (ev.type != ButtonPress) continue;
    FILE *presses = fopen(argv[8], "a");
    if (!presses) return 1;
    fprintf(presses, "press %d %d\n", ev.xbutton.x_root, ev.xbutton.y_root);
    fclose(presses);
  }
}
