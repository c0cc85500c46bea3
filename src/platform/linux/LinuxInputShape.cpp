#include "platform/linux/LinuxInputShape.h"

#include <gdk/gdkx.h>

#include <memory>

#include "platform/linux/LinuxBelowLayer.h"

namespace brindlow::lnx {

namespace {

constexpr int kMaxWindowSide = 32767;  // X11 window sides are 16-bit

}  // namespace

void LinuxInputShape::apply(GtkWidget* window, const LinuxBelowLayer* frameOwner) const {
  // Set on the realized GDK window itself: GTK's stored widget shape is reapplied at odd times.
  GdkWindow* w = window != nullptr ? gtk_widget_get_window(window) : nullptr;
  if (w == nullptr) return;
  // The full region is one rectangle larger than any window rather than no shape at all: a window
  // manager that copied the empty shape to its frame copies a new rectangle, but may miss the unset.
  const cairo_rectangle_int_t everything{0, 0, kMaxWindowSide, kMaxWindowSide};
  std::unique_ptr<cairo_region_t, decltype(&cairo_region_destroy)> region(
      clickThrough_ ? cairo_region_create() : cairo_region_create_rectangle(&everything), cairo_region_destroy);
  gdk_window_input_shape_combine_region(w, region.get(), 0, 0);
  // KWin copies our input shape to the frame it puts a managed window in, but a frame made when the
  // window went back into the below layer a second time kept its first shape: clicks on the pet's
  // hit area went to the window below. So the frame gets each shape from us as well.
  if (frameOwner != nullptr && GDK_IS_X11_WINDOW(w)) frameOwner->copyInputShapeToFrame(GDK_WINDOW_XID(w));
}

}  // namespace brindlow::lnx
