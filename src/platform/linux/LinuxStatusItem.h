#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include <gtk/gtk.h>
#include <libayatana-appindicator/app-indicator.h>

#include "platform/StatusItem.h"
#include "platform/linux/GlibUtil.h"
#include "platform/linux/LinuxNotificationClient.h"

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

// The tray item: an ayatana app indicator (LinuxIndicator). Hosts read the exported menu whenever they like and
// seldom say when it opens, so the menu is rebuilt from the provider (on a later turn) whenever the
// core says what it shows has changed; shortcuts travel as the menu items' accelerators, the tooltip as
// the item's ToolTip. The hint is a desktop notification (LinuxNotificationClient). Registered with a
// StatusNotifier host, the button's place on screen is never known; without one, the library falls
// back to an XEmbed tray icon, which is seen once a tray embeds it, at the place the tray gives it.
class LinuxStatusItem final : public platform::StatusItem {
 public:
  LinuxStatusItem(std::string applicationId, std::optional<std::string> iconDirectory);
  ~LinuxStatusItem() override;
  LinuxStatusItem(const LinuxStatusItem&) = delete;
  LinuxStatusItem& operator=(const LinuxStatusItem&) = delete;

  bool hasButton() const override { return indicator_ != nullptr; }
  void setImage(std::shared_ptr<platform::Image> image) override;
  void setIconName(std::string_view symbol, std::string_view description) override;
  void setTitle(std::string_view title, platform::ImagePosition position) override;
  void setToolTip(std::string_view tip) override;
  void setMenuProvider(std::function<platform::MenuModel()> provider) override;
  void invalidateMenu() override;
  bool isVisible() const override { return registered_ || embedded(); }
  std::optional<GRect> buttonScreenRect() const override;
  bool knowsButtonGeometry() const override { return !registered_; }
  bool buttonWindowVisibleAndUnoccluded() const override { return isVisible(); }
  void showHint(std::string_view text) override;
  void closeHint() override;
  void remove() override;

 private:
  struct ToolTip;
  static void onConnectionChanged(AppIndicator* indicator, gboolean connected, gpointer self);
  bool embedded() const;
  static gboolean onRebuild(gpointer self);
  void rebuildMenu();
  void setMenu(GObjectPtr<GtkWidget> menu);

  std::string applicationId_;
  std::optional<std::string> iconDirectory_;
  GObjectPtr<AppIndicator> indicator_;
  GObjectPtr<GtkWidget> menu_;
  std::function<platform::MenuModel()> provider_;
  guint rebuild_ = 0;
  bool registered_ = false;
  // The library's own XEmbed icon, while it stands in for a StatusNotifier host; owned by the indicator.
  GtkStatusIcon* fallbackIcon_ = nullptr;
  std::string description_;
  std::string tip_;
  std::string iconPath_;
  int nextFace_ = 0;
  LinuxNotificationClient hint_;
  GObjectPtr<GDBusConnection> bus_;  // the session bus the indicator library exports the item on
  ToolTip* toolTip_ = nullptr;       // owned by the bus filter
  guint toolTipFilter_ = 0;
};

}  // namespace brindlow::lnx
