#pragma once
#include <gtk/gtk.h>

namespace brindlow::lnx {

// A container for one child placed at a rectangle of its own. It asks for no size, so the top level
// is exactly as large as we make it, and it moves the child by allocating it at once: moving the web
// view inside a still window queues no resize of the top level, which would re-read the window's
// geometry from the X server on every step.
//
// The child is drawn shifted by a whole device pixel in cairo, which the web view honours as it paints
// with cairo (no GPU compositing): no resampling, and the top level's window never moves for it. What
// the child invalidates is widened by that pixel, so the shifted picture never leaves a stale column.
GtkWidget* holderBoxNew();
// `rect` is in the box's top-down coordinates, in whole logical pixels; `deviceOffset` (0 up to the
// scale, in device pixels) shifts the child's picture further, so content can stand between two
// logical pixels while its window stays still. The child's input stays at `rect`.
void holderBoxPlace(GtkWidget* box, GdkRectangle rect, GdkPoint deviceOffset);

}  // namespace brindlow::lnx
