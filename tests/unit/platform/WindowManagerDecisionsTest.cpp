/*
 * Tables of cases for small pure helpers of the platform layer: per-manager quirks chosen from the
 * window manager's name, splitting a point offset into whole logical pixels and leftover device
 * pixels, judging whether a configure event echoes one of our own recent requests, building a
 * monitor identity from EDID bytes, and checking or repairing the stacking of our windows by
 * layer. Each helper takes plain values, so every row is evaluated in isolation and streams its
 * name on failure.
 */
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "platform/DevicePixels.h"
#include "platform/EdidIdentity.h"
#include "platform/RequestEchoes.h"
#include "platform/StackOrder.h"
#include "platform/WindowManagerQuirks.h"

namespace brindlow {
namespace {

TEST(WindowManagerQuirks, TheManagersNameDecidesTheBelowModeAndTheCompositorsWays) {
  struct Case {
    std::string name;
    BelowMode below;
    bool mutterCompositor;  // loses damage on a move, draws unmanaged windows in map order
  };
  // Names are matched exactly: the lower-case spelling falls through to override-redirect, like an
  // empty name. Both compositor quirks are checked against one flag per row, so here they are
  // always set or cleared together.
  const std::vector<Case> cases{
      {"", BelowMode::overrideRedirect, false},  // no manager
      {"Openbox", BelowMode::overrideRedirect, false},
      {"i3", BelowMode::overrideRedirect, false},
      {"KWin", BelowMode::pagerMoved, false},
      {"Mutter", BelowMode::dock, true},
      {"GNOME Shell", BelowMode::dock, true},
      {"Mutter (Muffin)", BelowMode::dock, true},
      {"Metacity (Marco)", BelowMode::dock, false},
      {"Marco", BelowMode::dock, false},
      {"Xfwm4", BelowMode::dock, false},
      {"xfwm4", BelowMode::overrideRedirect, false},  // names are matched as the managers spell them
  };
  for (const auto& c : cases) {
    // The second argument is false in every row, so only the name varies.
    const auto quirks = WindowManagerQuirks::of(c.name, false);
    EXPECT_EQ(quirks.below, c.below) << c.name;
    EXPECT_EQ(quirks.losesDamageOnMove, c.mutterCompositor) << c.name;
    EXPECT_EQ(quirks.drawsUnmanagedInMapOrder, c.mutterCompositor) << c.name;
  }
}

TEST(DevicePixels, AnOffsetSplitsIntoWholeLogicalPixelsAndTheDevicePixelsLeft) {
  struct Case {
    double points;
    int scale;
    DeviceSplit split;
  };
  // Points times scale are rounded to device pixels, then split with floor division. Trace: 210.6
  // at scale 2 is 421.2, rounded to 421, giving 210 and 1 left; -0.5 at scale 2 is -1, giving -1
  // and 1 left. A scale of zero or below acts as 1, so 7.5 rounds to 8 with nothing left.
  const std::vector<Case> cases{
      {0, 1, {0, 0}},         {210.6, 1, {211, 0}},  {210.5, 2, {210, 1}}, {211.3, 2, {211, 1}},
      {210.2, 2, {210, 0}},   {210.6, 2, {210, 1}},  {-0.5, 2, {-1, 1}},   {-1, 2, {-1, 0}},
      {-0.4, 3, {-1, 2}},     {7.5, 0, {8, 0}},      {7.5, -2, {8, 0}},    {100.25, 4, {100, 1}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(splitDevicePixels(c.points, c.scale), c.split) << c.points << " at scale " << c.scale;
  }
}

TEST(RequestEchoes, AConfigureAnsweringAnEarlierRequestIsLateOnlyWhileTheNewestMayStillBeAnswered) {
  const PixelRect a{0, 0, 200, 200}, b{10, 0, 200, 200}, c{20, 0, 200, 200}, elsewhere{500, 100, 300, 250};
  using V = RequestEchoes::Verdict;
  struct Case {
    std::string name;
    std::vector<std::pair<PixelRect, double>> requests;
    PixelRect actual;
    double now;
    V verdict;
  };
  // A configure matching the newest request answers it; one matching an earlier request is late
  // only while the newest can still be answered. Rows: b repeated at 0.9 is 0.6 old at 1.5, so a
  // still counts as late, while b last sent at 0.1 is too old by 1.2.
  const std::vector<Case> cases{
      {"nothing asked", {}, a, 0, V::someoneElse},
      {"the newest answered", {{a, 0}, {b, 0.1}}, b, 0.2, V::answersNewest},
      {"an earlier one answered last", {{a, 0}, {b, 0.1}, {c, 0.2}}, a, 0.5, V::lateAnswer},
      {"an earlier one, the newest too old for its answer", {{a, 0}, {b, 0.1}}, a, 1.2, V::someoneElse},
      {"a place never asked for", {{a, 0}, {b, 0.1}}, elsewhere, 0.2, V::someoneElse},
      {"a request older than the wait is forgotten", {{a, 0}, {b, 1.5}}, a, 1.6, V::someoneElse},
      {"a repeated request counts from its last time", {{a, 0}, {b, 0.1}, {b, 0.9}}, a, 1.5, V::lateAnswer},
  };
  for (const auto& c : cases) {
    RequestEchoes echoes;
    for (const auto& [rect, at] : c.requests) echoes.note(rect, at);
    EXPECT_EQ(echoes.judge(c.actual, c.now), c.verdict) << c.name;
  }
}

TEST(RequestEchoes, RemembersOnlyTheLastRequests) {
  RequestEchoes echoes;
  // Notes remembered plus one requests at x = 0, 1, and so on, so the one at x = 0 is pushed out
  // while x = 1 is still judged late.
  for (int i = 0; i <= static_cast<int>(RequestEchoes::remembered); ++i) echoes.note({i, 0, 200, 200}, 0.01 * i);
  EXPECT_EQ(echoes.judge({1, 0, 200, 200}, 0.2), RequestEchoes::Verdict::lateAnswer);
  EXPECT_EQ(echoes.judge({0, 0, 200, 200}, 0.2), RequestEchoes::Verdict::someoneElse);
}

TEST(EdidIdentity, ManufacturerProductAndSerialNameTheMonitorTheConnectorOnlyWithoutSerial) {
  // The EDID header, then manufacturer (2 bytes), product (2) and serial number (4).
  const auto block = [](const std::vector<unsigned char>& identity, std::size_t size = 128) {
    // Zero-filled block of the given size; the header and the eight identity bytes fill its first
    // 16 bytes, cut off where the size ends, so smaller sizes give truncated input.
    std::vector<unsigned char> out(size, 0);
    const unsigned char header[] = {0x00, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0x00};
    for (std::size_t i = 0; i < size && i < 16; ++i) out[i] = i < 8 ? header[i] : identity[i - 8];
    return out;
  };
  // The identity is these eight bytes in lower-case hex; when the four serial bytes are zero, a
  // colon and the connector name follow unless the connector is empty.
  const std::vector<unsigned char> serial{0x10, 0xac, 0x2f, 0xa0, 0x4c, 0x30, 0x32, 0x41};
  const std::vector<unsigned char> noSerial{0x10, 0xac, 0x2f, 0xa0, 0, 0, 0, 0};
  struct Case {
    std::string name;
    std::vector<unsigned char> edid;
    std::string connector;
    std::optional<std::string> identity;
  };
  // Sixteen bytes are enough; fifteen or none give no identity.
  const std::vector<Case> cases{
      {"with a serial", block(serial), "DP-1", "10ac2fa04c303241"},
      {"only the bytes it reads", block(serial, 16), "DP-1", "10ac2fa04c303241"},
      {"without a serial", block(noSerial), "HDMI-2", "10ac2fa000000000:HDMI-2"},
      {"without a serial nor a connector", block(noSerial), "", "10ac2fa000000000"},
      {"one byte short", block(serial, 15), "DP-1", std::nullopt},
      {"empty", block(serial, 0), "DP-1", std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(edidIdentity(c.edid, c.connector), c.identity) << c.name;
}

TEST(StackOrder, EveryWindowIsAboveTheLowerLayersAndAnyOrderWithinALayer) {
  struct Case {
    std::string name;
    std::vector<StackedWindow> windows;  // {layer, place}
    bool inOrder;
  };
  // A larger place is higher in the stack. The order holds when no window of a lower layer sits
  // above a window of a higher layer, whatever the vector order or the order within one layer.
  const std::vector<Case> cases{
      {"none", {}, true},
      {"one", {{1, 4}}, true},
      {"the pet above a strip", {{1, 3}, {2, 7}}, true},
      {"a strip shown after the pet, above it", {{2, 3}, {1, 7}}, false},
      {"two strips either way under the pet", {{1, 5}, {1, 2}, {2, 9}}, true},
      {"the pet between two strips", {{1, 2}, {2, 5}, {1, 8}}, false},
      {"other windows between ours", {{0, 0}, {1, 10}, {3, 20}}, true},
  };
  for (const auto& c : cases) EXPECT_EQ(inLayerOrder(c.windows), c.inOrder) << c.name;
}

TEST(StackOrder, WhatIsMappedAgainLeavesEveryWindowDrawnAboveTheLowerLayers) {
  struct Case {
    std::string name;
    std::vector<StackedWindow> windows;  // {layer, the order it was mapped in}
    std::vector<std::size_t> mapAgain;
  };
  // The result lists the indices to map again, in the order to map them: each window with a
  // lower-layer window mapped after it, lowest layer first and earlier map order first within a
  // layer. Trace for {5,1},{4,2},{3,3}: both higher windows lie under layer 3, so index 1 (layer
  // 4) then index 0 (layer 5).
  const std::vector<Case> cases{
      {"none", {}, {}},
      {"the pet mapped after the strip", {{3, 1}, {4, 2}}, {}},
      {"a strip lifted after the pet", {{4, 1}, {3, 2}}, {0}},
      {"two strips mapped after the pet", {{4, 1}, {3, 2}, {3, 3}}, {0}},
      {"one layer in any order", {{3, 2}, {3, 1}}, {}},
      {"a strip of the pet's layer mapped before it stays", {{3, 1}, {4, 2}, {3, 3}}, {1}},
      {"a lower strip mapped last: both above it, bottom layer first", {{3, 1}, {4, 2}, {2, 3}}, {0, 1}},
      {"a higher window in order still goes above the ones mapped again", {{5, 1}, {4, 2}, {3, 3}}, {1, 0}},
      {"windows of one layer keep their order", {{4, 3}, {4, 1}, {3, 5}}, {1, 0}},
  };
  for (const auto& c : cases) EXPECT_EQ(toMapAgain(c.windows), c.mapAgain) << c.name;
}

TEST(StackOrder, AManagedWindowWaitsForTheManagedWindowsOfLowerLayersStillWaitingToMap) {
  struct Case {
    std::string name;
    WindowToMap window;  // {layer, managed, waiting}
    std::vector<WindowToMap> others;
    bool mapsNow;
  };
  // A managed window waits only for managed windows of lower layers still waiting; unmanaged
  // windows on either side and windows of the same or higher layers never hold it back.
  const std::vector<Case> cases{
      {"alone", {4, true, false}, {}, true},
      {"the pet while the strip below waits for the manager", {4, true, false}, {{3, true, true}}, false},
      {"the pet once the strip is handed back", {4, true, false}, {{3, true, false}}, true},
      {"a strip while the pet above it waits", {3, true, false}, {{4, true, true}}, true},
      {"windows of one layer in any order", {3, true, false}, {{3, true, true}}, true},
      {"an unmanaged pet is stacked by us", {4, false, false}, {{3, true, true}}, true},
      {"an unmanaged window below is stacked by us", {4, true, false}, {{3, false, true}}, true},
      {"one of several lower ones waits", {5, true, false}, {{3, true, false}, {4, true, true}}, false},
  };
  for (const auto& c : cases) EXPECT_EQ(mayMapNow(c.window, c.others), c.mapsNow) << c.name;
}

}  // namespace
}  // namespace brindlow
