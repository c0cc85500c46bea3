#include "platform/TaskbarEntry.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace brindlow {
namespace {

using TaskbarEntry::Look;
using TaskbarEntry::WmState;

TEST(TaskbarEntry, KeptMinimisedByIconicStateOrHiddenWhileUnseenOrSmall) {
  struct Case {
    std::string name;
    Look look;
    bool minimised;
  };
  const std::vector<Case> cases{
      {"not managed yet, GDK's own hidden state", {std::nullopt, true, false, 1, 1}, false},
      {"iconic, unmapped (openbox, xfwm4, marco)", {WmState::iconic, true, false, 1, 1}, true},
      {"iconic at a size of KWin's", {WmState::iconic, true, false, 1, 41}, true},
      {"iconic without the hint", {WmState::iconic, false, false, 1, 1}, true},
      {"normal and hidden, mapped at its own size (mutter, muffin)", {WmState::normal, true, true, 1, 1}, true},
      {"normal and hidden, unmapped", {WmState::normal, true, false, 1276, 778}, true},
      {"normal and hidden but tiled over the screen (i3)", {WmState::normal, true, true, 1276, 778}, false},
      {"normal and hidden, laid out wide only", {WmState::normal, true, true, 640, 20}, false},
      {"normal and hidden, laid out tall only", {WmState::normal, true, true, 20, 400}, false},
      {"normal, shown at its own size", {WmState::normal, false, true, 1, 1}, false},
      {"normal, not hidden, unmapped", {WmState::normal, false, false, 1, 1}, false},
      {"withdrawn", {WmState::withdrawn, true, false, 1, 1}, false},
  };
  for (const auto& c : cases) EXPECT_EQ(TaskbarEntry::keptMinimised(c.look), c.minimised) << c.name;
}

}  // namespace
}  // namespace brindlow
