/*
 * Checks EwmhWindow::layer, which maps a window's type atoms and state atoms to a Layer or to no
 * layer at all. The type list is scanned in order and the first recognised type decides, passing
 * over extension and unknown names even when they share the standard prefix; with no recognised
 * type the window counts as normal. State atoms can then raise, lower or drop that result, as the
 * cases show.
 */
#include "platform/EwmhWindow.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "support/WindowPrinters.h"

namespace brindlow {
namespace {

TEST(EwmhWindow, TheFirstKnownTypeDecidesAndStatesPlaceOrdinaryWindows) {
  struct Case {
    std::string name;
    std::vector<std::string> types;
    std::vector<std::string> states;
    std::optional<platform::Layer> layer;
  };
  const std::string normal = "_NET_WM_WINDOW_TYPE_NORMAL", dialog = "_NET_WM_WINDOW_TYPE_DIALOG";
  const std::string dock = "_NET_WM_WINDOW_TYPE_DOCK", desktop = "_NET_WM_WINDOW_TYPE_DESKTOP";
  const std::string utility = "_NET_WM_WINDOW_TYPE_UTILITY", kde = "_KDE_NET_WM_WINDOW_TYPE_OVERRIDE";
  using platform::Layer;
  // Traced cases: utility before normal gives raised because utility is met first, and the dock
  // kept above stays floating, so in these cases above and below only move windows whose type
  // gives Layer::normal.
  const std::vector<Case> cases{
      {"no type", {}, {}, Layer::normal},
      {"normal", {normal}, {}, Layer::normal},
      {"dialog", {dialog}, {}, Layer::normal},
      {"an extension type before normal", {kde, normal}, {}, Layer::normal},
      {"an unknown prefix-alike before dock", {"_NET_WM_WINDOW_TYPE_FANCY", dock}, {}, Layer::floating},
      {"only unknown types", {kde, "", "_NET_WM_WINDOW_TYPE_"}, {}, Layer::normal},
      {"the first known wins over a later one", {utility, normal}, {}, Layer::raised},
      {"normal before utility", {normal, utility}, {}, Layer::normal},
      {"desktop", {kde, desktop}, {}, std::nullopt},
      {"hidden", {normal}, {"_NET_WM_STATE_HIDDEN"}, std::nullopt},
      {"kept above", {normal}, {"_NET_WM_STATE_STICKY", "_NET_WM_STATE_ABOVE"}, Layer::raised},
      {"kept below", {dialog}, {"_NET_WM_STATE_BELOW"}, Layer::desktop},
      {"a dock kept above stays a dock", {dock}, {"_NET_WM_STATE_ABOVE"}, Layer::floating},
  };
  for (const auto& c : cases) EXPECT_EQ(EwmhWindow::layer(c.types, c.states), c.layer) << c.name;
}

}  // namespace
}  // namespace brindlow
