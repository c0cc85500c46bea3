#pragma once
#include <gtk/gtk.h>

namespace brindlow::lnx {

class LinuxBelowLayer;

// Where one of our top-level windows takes clicks: everywhere, or click-through (an empty input shape
// lets every click reach the window below), on the window and on the frame a manager put it in.
class LinuxInputShape {
 public:
  void setClickThrough(bool clickThrough) { clickThrough_ = clickThrough; }
  // Sets the shape again on `window`; with `frameOwner`, on the frame a manager put it in too.
  void apply(GtkWidget* window, const LinuxBelowLayer* frameOwner) const;

 private:
  bool clickThrough_ = false;
};

}  // namespace brindlow::lnx
