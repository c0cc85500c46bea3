/*
 * Picks each workaround by matching substrings of the manager's name; the restack flag is copied
 * through unchanged.
 */
#include "platform/WindowManagerQuirks.h"

namespace brindlow {

WindowManagerQuirks WindowManagerQuirks::of(std::string_view name, bool takesRestackMessage) {
  const auto has = [name](std::string_view part) { return name.find(part) != std::string_view::npos; };
  WindowManagerQuirks quirks;
  // Checked first, so a name holding KWin and another listed name gets pagerMoved; an empty or
  // unknown name keeps overrideRedirect.
  if (has("KWin")) {
    quirks.below = BelowMode::pagerMoved;
  } else if (has("Mutter") || has("GNOME Shell") || has("Muffin") || has("Metacity") || has("Marco") ||
             has("Xfwm4")) {
    quirks.below = BelowMode::dock;
  }
  const bool mutter = has("Mutter") || has("GNOME Shell") || has("Muffin");
  quirks.losesDamageOnMove = mutter;
  quirks.drawsUnmanagedInMapOrder = mutter;
  quirks.raisesByMessage = takesRestackMessage;
  return quirks;
}

}  // namespace brindlow
