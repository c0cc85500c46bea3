#pragma once
#include <functional>
#include <string>
#include <vector>

namespace brindlow::platform {

// A menu as plain data; the backend builds the toolkit menu from it.
struct MenuItemModel {
  enum class Kind { action, label, separator, submenu };
  Kind kind = Kind::action;
  std::string title;
  std::string shortcut;
  bool enabled = true;
  bool checked = false;
  std::function<void()> onSelect;
  std::vector<MenuItemModel> children;
};
using MenuModel = std::vector<MenuItemModel>;

// Whether a menu built from `shown` can show `next` by changing its items in place, so that a menu
// open on screen stays open: the same items in the same order, each of the same kind and shortcut,
// an action marked or not as before (a marked one is another kind of toolkit item), submenus alike.
// Titles, enabled states and what an item runs may differ.
bool sameMenuShape(const MenuModel& shown, const MenuModel& next);

}  // namespace brindlow::platform
