// Prints how many rectangles a window's input shape has (0: every click passes through it), for
// waiting until the program switched click-through after a pointer move:
//   inputshape WINDOW
#include <X11/Xlib.h>
#include <X11/extensions/shape.h>
#include <stdio.h>
#include <stdlib.h>

int main(int argc, char **argv) {
  if (argc != 2) {
    fprintf(stderr, "usage: %s WINDOW\n", argv[0]);
    return 2;
  }
  Display *d = XOpenDisplay(NULL);
  if (!d) return 1;
  int count = 0, ordering = 0;
  XRectangle *rects = XShapeGetRectangles(d, (Window)strtoul(argv[1], NULL, 0), ShapeInput, &count, &ordering);
  if (rects) XFree(rects);
  printf("%d\n", count);
  return 0;
}
