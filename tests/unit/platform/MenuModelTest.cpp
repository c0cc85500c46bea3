/*
 * Checks platform::sameMenuShape, which tells whether two menu models differ only in ways an
 * existing menu can take in place. Titles, enabled flags and actions may change; a different item
 * count, kind, shortcut, submenu contents or action check mark changes the shape, while a label's
 * mark is ignored. Each case is compared in both directions, and two empty menus count as the same
 * shape.
 */
#include "platform/MenuModel.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace brindlow {
namespace {

using platform::MenuItemModel;
using platform::MenuModel;
using Kind = MenuItemModel::Kind;

// Builds an item of the given kind; enabled and onSelect keep MenuItemModel's defaults.
MenuItemModel item(Kind kind, std::string title, bool checked = false, std::string key = {}) {
  MenuItemModel m;
  m.kind = kind;
  m.title = std::move(title);
  m.checked = checked;
  m.shortcut = std::move(key);
  return m;
}

MenuItemModel submenu(std::string title, MenuModel children) {
  auto m = item(Kind::submenu, std::move(title));
  m.children = std::move(children);
  return m;
}

// A menu like the tray's: status lines, a separator, actions with a shortcut and a mark, a submenu.
MenuModel trayMenu() {
  // Indexes the cases use: 0 and 1 labels, 2 separator, 3 Wardrobe, 4 Keep on top (checked), 5 the
  // Ground submenu, 6 Quit.
  return {item(Kind::label, "Rex · Lv 4"),
          item(Kind::label, "Today: 42 keys"),
          item(Kind::separator, ""),
          item(Kind::action, "Wardrobe", false, "o"),
          item(Kind::action, "Keep on top", true),
          submenu("Ground", {item(Kind::action, "Screen", true), item(Kind::action, "Windows")}),
          item(Kind::action, "Quit", false, "q")};
}

TEST(MenuModel, OnlyTextsStatesAndActionsChangeInPlace) {
  struct Case {
    std::string name;
    std::function<void(MenuModel&)> change;
    bool sameShape;
  };
  const std::vector<Case> cases{
      {"nothing", [](MenuModel&) {}, true},
      {"a status line's text", [](MenuModel& m) { m[1].title = "Today: 43 keys"; }, true},
      {"an action's title (hide turns show)", [](MenuModel& m) { m[6].title = "Show"; }, true},
      {"an item disabled", [](MenuModel& m) { m[3].enabled = false; }, true},
      {"what an item runs", [](MenuModel& m) { m[3].onSelect = [] {}; }, true},
      {"a submenu item's title", [](MenuModel& m) { m[5].children[1].title = "Fenster"; }, true},
      {"an item added (the gift)", [](MenuModel& m) { m.insert(m.begin() + 3, item(Kind::action, "Gift")); }, false},
      {"an item gone", [](MenuModel& m) { m.pop_back(); }, false},
      {"an action's mark taken away", [](MenuModel& m) { m[4].checked = false; }, false},
      {"an action marked", [](MenuModel& m) { m[3].checked = true; }, false},
      {"the mark moved in a submenu",
       [](MenuModel& m) {
         m[5].children[0].checked = false;
         m[5].children[1].checked = true;
       },
       false},
      {"a shortcut changed", [](MenuModel& m) { m[6].shortcut = "w"; }, false},
      {"a label turned action", [](MenuModel& m) { m[0].kind = Kind::action; }, false},
      {"a submenu item added", [](MenuModel& m) { m[5].children.push_back(item(Kind::action, "Desk")); }, false},
      {"a label's mark (not shown by a label)", [](MenuModel& m) { m[0].checked = true; }, true},
  };
  // trayMenu() is built afresh for each case and each direction, so every comparison starts from
  // an unmodified menu.
  for (const auto& c : cases) {
    MenuModel next = trayMenu();
    c.change(next);
    EXPECT_EQ(platform::sameMenuShape(trayMenu(), next), c.sameShape) << c.name;
    EXPECT_EQ(platform::sameMenuShape(next, trayMenu()), c.sameShape) << c.name << ", the other way";
  }
  // Two empty menus share a shape, and an empty menu differs from a full one.
  EXPECT_TRUE(platform::sameMenuShape({}, {}));
  EXPECT_FALSE(platform::sameMenuShape({}, trayMenu()));
}

}  // namespace
}  // namespace brindlow
