/*
 * Checks two pure decisions about a taskbar entry's Look: whether it counts as kept minimised, and
 * whether a change from one Look to the next is a restore. Each test runs a table of named cases
 * through a static function and streams the case name on failure, so a new window-manager
 * behaviour is added as one more row.
 */
#include "platform/TaskbarEntry.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace brindlow {
namespace {

using TaskbarEntry::Look;
using TaskbarEntry::WmState;

// A Look is, in order, the manager's state (nullopt before the entry is managed), the hidden flag,
// whether it is mapped, then width and height. Iconic counts as minimised whatever the rest,
// withdrawn never does, and a normal hidden entry counts when unmapped at any size or mapped small
// in both directions, so 640 by 20 or 20 by 400 does not.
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
  // keptMinimised needs no state, so each row is judged alone.
  for (const auto& c : cases) EXPECT_EQ(TaskbarEntry::keptMinimised(c.look), c.minimised) << c.name;
}

TEST(TaskbarEntry, RestoredOnlyWhenAMinimisedEntryLosesItsHiddenState) {
  // Two minimised Looks (iconic, and normal but hidden while mapped small), one hidden before any
  // manager state, and two shown ones.
  const Look iconic{WmState::iconic, true, false, 1, 1};
  const Look mutterMinimised{WmState::normal, true, true, 1, 1};
  const Look unmanagedHidden{std::nullopt, true, false, 1, 1};
  const Look shown{WmState::normal, false, true, 1, 1};
  const Look shownUnmanaged{std::nullopt, false, false, 1, 1};
  struct Case {
    std::string name;
    Look before, now;
    bool settled, restored;
  };
  // Losing the hidden flag is a restore only from a Look that counted as minimised: the same
  // change from an entry that was hidden before it was ever managed is not one.
  const std::vector<Case> cases{
      {"the user restores the iconic entry", iconic, shown, true, true},
      {"restored from mutter's minimised look before it was judged", mutterMinimised, shown, false, true},
      {"still hidden: another property changed", iconic, iconic, true, false},
      {"already shown: our own iconify not through yet", shown, shown, true, false},
      {"KWin 6 placing the entry: hidden taken away before any WM_STATE", unmanagedHidden, shownUnmanaged, false, false},
  };
  // The third argument says whether the entry was already judged; rows differ in it as well as in
  // the two Looks.
  for (const auto& c : cases) EXPECT_EQ(TaskbarEntry::restored(c.before, c.now, c.settled), c.restored) << c.name;
}

}  // namespace
}  // namespace brindlow
