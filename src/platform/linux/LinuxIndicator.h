#pragma once
#include <functional>

#include <gtk/gtk.h>
#include <libayatana-appindicator/app-indicator.h>

#include "platform/linux/GlibUtil.h"

namespace brindlow::lnx {

// The app indicator class with its fallback hooks overridden (the library's documented way to change
// the fallback), registered as "BrindlowIndicator": an indicator that tells which icon the library
// made for an XEmbed tray while it stands in for a StatusNotifier host.
class LinuxIndicator {
 public:
  // Told the library's own XEmbed icon when the fallback starts, null when it ends.
  using FallbackListener = std::function<void(GtkStatusIcon*)>;

  // What app_indicator_new does, on this class. `iconThemePath` may be null.
  static GObjectPtr<AppIndicator> create(const char* id, const char* iconName, const char* iconThemePath);
  // Replaces the indicator's listener; an empty one stops the telling.
  static void setFallbackListener(AppIndicator* indicator, FallbackListener listener);

 private:
  static GType type();
  static void classInit(gpointer klass, gpointer);
  static GtkStatusIcon* fallback(AppIndicator* indicator);
  static void unfallback(AppIndicator* indicator, GtkStatusIcon* icon);
  static void tell(AppIndicator* indicator, GtkStatusIcon* icon);
};

}  // namespace brindlow::lnx
