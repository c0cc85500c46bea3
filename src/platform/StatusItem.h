#pragma once
#include <functional>
#include <memory>
#include <optional>
#include <string_view>

#include "model/Geometry.h"
#include "platform/MenuModel.h"
#include "platform/Subscription.h"

namespace brindlow::platform {

// A decoded image owned by the backend.
class Image {
 public:
  virtual ~Image() = default;
};

// What the item shows on the bar: its icon, or its icon with the title after it.
enum class StatusItemContent { icon, iconAndTitle };

// How wide the item is on the bar: one icon, or as wide as its icon and title need.
enum class StatusItemLength { oneIcon, fitContent };

// The tray item.
class StatusItem {
 public:
  virtual ~StatusItem() = default;
  virtual bool hasButton() const = 0;
  // The item's width on the bar. Called only where Capabilities::statusItemLength is declared (not where
  // the tray host sizes the item itself, as StatusNotifier hosts and XEmbed trays do).
  virtual void setLength(StatusItemLength) {}
  virtual void setImage(std::shared_ptr<Image> image) = 0;
  virtual void setIconName(std::string_view symbol, std::string_view description) = 0;
  virtual void setTitle(std::string_view title, StatusItemContent content) = 0;
  virtual void setToolTip(std::string_view tip) = 0;
  // Run before each opening of the menu to build it afresh.
  virtual void setMenuProvider(std::function<MenuModel()> provider) = 0;
  // What the menu shows has changed; hosts that do not ask before opening get the new menu now.
  virtual void invalidateMenu() = 0;
  virtual bool isVisible() const = 0;
  // Told, on a later turn, whenever what isVisible() or buttonScreenRect() says may have changed: a
  // tray host registered or went, a tray embedded the button or let it go.
  virtual Subscription onVisibilityChanged(std::function<void()> handler) = 0;
  // The button's rectangle on screen in page coordinates; nullopt when the button has no window.
  virtual std::optional<GRect> buttonScreenRect() const = 0;
  // False where the tray host draws the button itself and never tells where (a StatusNotifier host):
  // then a visible item is on the bar although buttonScreenRect() has nothing to say.
  virtual bool knowsButtonGeometry() const { return true; }
  // Whether the menu bar holding the button can be seen now (hints are dropped otherwise).
  virtual bool buttonWindowVisibleAndUnoccluded() const = 0;
  // A short note beside the item; it stays until closeHint (the controller times it).
  virtual void showHint(std::string_view text) = 0;
  virtual void closeHint() = 0;
  virtual void remove() = 0;
};

}  // namespace brindlow::platform
