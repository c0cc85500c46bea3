#include "platform/TaskbarEntry.h"

namespace brindlow::TaskbarEntry {

namespace {

// Larger on either side, the window has been laid out on the screen. The entry asks for 1 x 1; some
// managers give a window a minimum size of their own (KWin makes it 41 high).
constexpr int kSmallSide = 64;

}  // namespace

bool keptMinimised(const Look& look) {
  if (!look.wmState) return false;
  if (*look.wmState == WmState::iconic) return true;
  if (*look.wmState != WmState::normal || !look.hidden) return false;
  return !look.viewable || (look.width <= kSmallSide && look.height <= kSmallSide);
}

bool restored(const Look& before, const Look& now, bool settled) {
  return before.hidden && !now.hidden && (settled || keptMinimised(before));
}

}  // namespace brindlow::TaskbarEntry
