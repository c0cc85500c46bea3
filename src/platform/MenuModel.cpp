#include "platform/MenuModel.h"

#include <algorithm>

namespace brindlow::platform {

bool sameMenuShape(const MenuModel& shown, const MenuModel& next) {
  return std::equal(shown.begin(), shown.end(), next.begin(), next.end(),
                    [](const MenuItemModel& a, const MenuItemModel& b) {
                      return a.kind == b.kind && a.keyEquivalent == b.keyEquivalent &&
                             (a.kind != MenuItemModel::Kind::action || a.checked == b.checked) &&
                             sameMenuShape(a.children, b.children);
                    });
}

}  // namespace brindlow::platform
