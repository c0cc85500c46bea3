#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <gtk/gtk.h>
#include <libayatana-appindicator/app-indicator.h>

#include "platform/StatusItem.h"
#include "platform/linux/GlibUtil.h"
#include "platform/linux/LinuxNotificationClient.h"
#include "platform/linux/PostedObservers.h"

namespace brindlow::lnx {

// A decoded picture, already scaled to its size in device pixels.
class LinuxImage final : public platform::Image {
 public:
  explicit LinuxImage(GObjectPtr<GdkPixbuf> pixbuf) : pixbuf_(std::move(pixbuf)) {}
  GdkPixbuf* pixbuf() const { return pixbuf_.get(); }

 private:
  GObjectPtr<GdkPixbuf> pixbuf_;
};

// A GtkMenu built from the model, its floating reference sunk; choosing an item runs its onSelect from
// the main loop.
GObjectPtr<GtkWidget> buildMenu(const platform::MenuModel& model);
// Opens `menu` at the pointer, wherever it is.
void popUpAtPointer(GtkWidget* menu);

// The tray item: an ayatana app indicator (LinuxIndicator). Hosts read the exported menu whenever they like and
// seldom say when it opens, so the menu follows the provider (on a later turn) whenever the core says
// what it shows has changed: its items change in place while its shape stays (a menu open on screen
// stays open), and it is rebuilt when items come or go; shortcuts travel as the menu items'
// accelerators, the tooltip as
// the item's ToolTip. The hint is a desktop notification (LinuxNotificationClient). Registered with a
// StatusNotifier host, the button's place on screen is never known; without one, the library falls
// back to an XEmbed tray icon, which is seen once a tray embeds it, at the place the tray gives it.
class LinuxStatusItem final : public platform::StatusItem {
 public:
  LinuxStatusItem(platform::MainLoop& loop, std::string applicationId, std::optional<std::string> iconDirectory);
  ~LinuxStatusItem() override;
  LinuxStatusItem(const LinuxStatusItem&) = delete;
  LinuxStatusItem& operator=(const LinuxStatusItem&) = delete;

  bool hasButton() const override { return indicator_ != nullptr; }
  void setImage(std::shared_ptr<platform::Image> image) override;
  void setIconName(std::string_view symbol, std::string_view description) override;
  void setTitle(std::string_view title, platform::StatusItemContent content) override;
  void setToolTip(std::string_view tip) override;
  void setMenuProvider(std::function<platform::MenuModel()> provider) override;
  void invalidateMenu() override;
  bool isVisible() const override { return registered_ || embedded(); }
  platform::Subscription onVisibilityChanged(std::function<void()> handler) override {
    return visibilityHandlers_.add(std::move(handler));
  }
  std::optional<GRect> buttonScreenRect() const override;
  bool knowsButtonGeometry() const override { return !registered_; }
  bool buttonWindowVisibleAndUnoccluded() const override { return isVisible(); }
  void showHint(std::string_view text) override;
  void closeHint() override;
  void remove() override;

  struct BuiltItem;

 private:
  struct BusFilter;
  static void onConnectionChanged(AppIndicator* indicator, gboolean connected, gpointer self);
  void fallbackChanged(GtkStatusIcon* icon);
  static void onEmbeddedChanged(GObject* icon, GParamSpec*, gpointer self);
  static gboolean onFallbackResized(GtkStatusIcon* icon, gint size, gpointer self);
  bool embedded() const;
  void showFallbackToolTip();
  static gboolean onRebuild(gpointer self);
  void rebuildMenu();
  void setMenu(GObjectPtr<GtkWidget> menu);

  std::string applicationId_;
  std::optional<std::string> iconDirectory_;
  GObjectPtr<AppIndicator> indicator_;
  GObjectPtr<GtkWidget> menu_;
  platform::MenuModel shown_;      // what menu_ was last built or updated from
  std::vector<BuiltItem> built_;   // its items
  std::function<platform::MenuModel()> provider_;
  SourceId rebuild_;
  bool registered_ = false;
  // The library's own XEmbed icon, while it stands in for a StatusNotifier host; owned by the indicator.
  GtkStatusIcon* fallbackIcon_ = nullptr;
  std::string description_;
  std::string tip_;
  std::string iconPath_;
  int nextFace_ = 0;
  LinuxNotificationClient hint_;
  PostedObservers visibilityHandlers_;
  GObjectPtr<GDBusConnection> bus_;  // the session bus the indicator library exports the item on
  BusFilter* filter_ = nullptr;  // owned by the bus connection
  BusMessageFilter filterId_;
  std::shared_ptr<LinuxStatusItem*> owner_ = std::make_shared<LinuxStatusItem*>(this);
};

}  // namespace brindlow::lnx
