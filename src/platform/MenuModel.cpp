/*
 * Compares two menus item by item, recursing into children; the four-iterator std::equal fails
 * when the lengths differ at any level.
 */
#include "platform/MenuModel.h"

#include <algorithm>

namespace brindlow::platform {

bool sameMenuShape(const MenuModel& shown, const MenuModel& next) {
  return std::equal(shown.begin(), shown.end(), next.begin(), next.end(),
                    [](const MenuItemModel& a, const MenuItemModel& b) {
                      // Checked matters only for actions.
                      return a.kind == b.kind && a.shortcut == b.shortcut &&
                             (a.kind != MenuItemModel::Kind::action || a.checked == b.checked) &&
                             sameMenuShape(a.children, b.children);
                    });
}

}  // namespace brindlow::platform
