#pragma once
// The GTK side of the backend's owning family (beside GlibUtil.h and XUtil.h).
#include <gtk/gtk.h>

#include "platform/linux/GlibUtil.h"

namespace brindlow::lnx {

// A top-level window we made. GTK keeps toplevels alive itself, so owning one means destroying it.
using ToplevelPtr = GlibPtr<GtkWidget, gtk_widget_destroy>;

}  // namespace brindlow::lnx
