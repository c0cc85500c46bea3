/*
 * Serves the status area. It creates status items that share the loop, application id and icon
 * folder; turns PNG bytes into images sized for the primary monitor's scale; and shows one pop-up
 * menu at a time at the pointer. popup_ holds the open menu: a new pop-up destroys the old one,
 * and on deactivation the menu is handed to an idle callback that destroys it.
 */
#include "platform/linux/LinuxStatusBar.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "platform/linux/GlibUtil.h"
#include "platform/linux/LinuxStatusItem.h"

namespace brindlow::lnx {
namespace {

int primaryScale() {
  GdkDisplay* display = gdk_display_get_default();
  GdkMonitor* monitor = display ? gdk_display_get_primary_monitor(display) : nullptr;
  if (!monitor && display && gdk_display_get_n_monitors(display) > 0) monitor = gdk_display_get_monitor(display, 0);
  // When there is no display or monitor, or the scale is below 1, the result is 1.
  return monitor ? std::max(1, gdk_monitor_get_scale_factor(monitor)) : 1;
}

// Rounds points times scale and clamps the result to 1..1024. For example, 16 pt at scale 2 gives
// 32, and 0.2 pt at scale 1 rounds to 0 and becomes 1. NaN or infinity gives 1.
int devicePixels(double points, int scale) {
  const double px = std::round(points * scale);
  return std::isfinite(px) ? static_cast<int>(std::clamp(px, 1.0, 1024.0)) : 1;
}

}  // namespace

LinuxStatusBar::LinuxStatusBar(platform::MainLoop& loop, std::string applicationId,
                               std::optional<std::string> iconDirectory)
    : loop_(loop), applicationId_(std::move(applicationId)), iconDirectory_(std::move(iconDirectory)) {}

LinuxStatusBar::~LinuxStatusBar() {
  if (popup_) {
    g_signal_handlers_disconnect_by_data(popup_.get(), this);
    gtk_widget_destroy(popup_.get());
  }
}

std::unique_ptr<platform::StatusItem> LinuxStatusBar::createItem() {
  return std::make_unique<LinuxStatusItem>(loop_, applicationId_, iconDirectory_);
}

std::shared_ptr<platform::Image> LinuxStatusBar::decodeImage(const std::vector<uint8_t>& png, double widthPt,
                                                             double heightPt) {
  if (png.empty()) return nullptr;
  const auto loader = adopt(gdk_pixbuf_loader_new());
  const bool read = gdk_pixbuf_loader_write(loader.get(), png.data(), png.size(), nullptr);
  const bool closed = gdk_pixbuf_loader_close(loader.get(), nullptr);
  // Both the write and the close must succeed. The loader owns this pixbuf, so it is not adopted,
  // while the scaled copy below is.
  GdkPixbuf* pixbuf = read && closed ? gdk_pixbuf_loader_get_pixbuf(loader.get()) : nullptr;
  std::shared_ptr<platform::Image> image;
  if (pixbuf) {
    // The page's face is drawn at this size whatever its own: the aspect is not kept.
    const int scale = primaryScale();
    auto scaled = adopt(gdk_pixbuf_scale_simple(pixbuf, devicePixels(widthPt, scale), devicePixels(heightPt, scale),
                                                GDK_INTERP_BILINEAR));
    if (scaled) image = std::make_shared<LinuxImage>(std::move(scaled));
  }
  return image;
}

void LinuxStatusBar::popUpMenu(platform::MenuModel model, platform::PetPanel*) {
  if (popup_) {
    // The old menu's handlers are removed first, so destroying it cannot reach onDeactivate.
    g_signal_handlers_disconnect_by_data(popup_.get(), this);
    gtk_widget_destroy(popup_.get());
  }
  popup_ = buildMenu(model);
  connectSignal<onDeactivate>(GTK_MENU_SHELL(popup_.get()), "deactivate", this);
  popUpAtPointer(popup_.get());
}

void LinuxStatusBar::onDeactivate(GtkMenuShell* menu, gpointer self) {
  auto* bar = static_cast<LinuxStatusBar*>(self);
  // Deactivation of a menu other than the current one is ignored. The release below empties
  // popup_, so neither the destructor nor the next popUpMenu touches this menu again.
  if (bar->popup_.get() != GTK_WIDGET(menu)) return;
  g_signal_handlers_disconnect_by_data(menu, self);
  // The chosen item is activated after the menu closes: the menu goes on a later turn, and takes our
  // reference with it.
  g_idle_add(
      guard<[](gpointer data) -> gboolean {
        const auto menu = adopt(GTK_WIDGET(data));
        gtk_widget_destroy(menu.get());
        return G_SOURCE_REMOVE;
      }>,
      bar->popup_.release());
}

}  // namespace brindlow::lnx
