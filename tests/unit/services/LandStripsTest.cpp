/*
 * Checks how LandStrips turns a strip state into one borderless window per strip, built on fake
 * main-loop, window-server and strip-window doubles. Each test feeds entries through applyState,
 * then drives applyPaint, applyTrail, noteKey, stand, setScreens or clearAll and reads back the
 * stored data, the views and the fake windows' frames, layers and visibility. The fixture
 * registers two screens, A and B, before any state arrives, so only entries keyed to those screens
 * or carrying a surface line make windows. Timing checks advance the fake loop clock, and log
 * checks read the warn-once lines captured by LogCapture.
 */
#include "services/LandStrips.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>

#include "platform/fake/FakeCapabilities.h"
#include "platform/fake/FakeMainLoop.h"
#include "platform/fake/FakeStripWindow.h"
#include "platform/fake/FakeWindowServer.h"
#include "support/LogCapture.h"
#include "support/WindowPrinters.h"

namespace brindlow {
namespace {

constexpr platform::Layer kBase = platform::Layer::desktop;
constexpr platform::Layer kLifted = platform::Layer::raised;
const char* const kOver = "land.state: over 16 strips, extra dropped";
const char* const kBadLine = "land.state: bad surface line, strip skipped";
const char* const kBadLevels = "land.state: bad levels, screen skipped";

// Builds a screen entry whose levels are all zero, one per column; a negative column count gives
// an empty level list because the size is clamped at zero.
LandScreen screenStrip(std::string key, int64_t cols = 10) {
  return {std::move(key), cols, std::vector<uint8_t>(static_cast<size_t>(std::max<int64_t>(cols, 0)), 0), std::nullopt};
}

// Same as screenStrip but with a surface line, which makes the entry a window strip; the default
// line is x 100, y 500, length 300.
LandScreen windowStrip(std::string key, SurfaceLine line = {100, 500, 300}, int64_t cols = 10) {
  auto s = screenStrip(std::move(key), cols);
  s.line = line;
  return s;
}

class LandStripsTest : public ::testing::Test {
 protected:
  // kEveryCapability lets the strips ask to stay put during the overview, so the default behavior
  // matches kBaseBehavior.
  LandStripsTest() : land(std::make_shared<LandStrips>(loop, server, fake::kEveryCapability)) {
    land->setScreens({{"A", {0, 0, 1440, 900}, {0, 25, 1440, 875}, 2, true},
                      {"B", {1440, 0, 1920, 1080}, {1440, 0, 1920, 1080}, 1, false}});
  }

  void state(const std::vector<LandScreen>& entries, std::optional<Color> top = {}, std::optional<Color> side = {}) {
    land->applyState(top, side, entries);
  }
  // The cast holds because every window here comes from the fake server; a key with no window
  // gives null.
  fake::FakeStripWindow* window(const std::string& key) const {
    auto it = land->windows().find(key);
    return it == land->windows().end() ? nullptr : static_cast<fake::FakeStripWindow*>(it->second.window.get());
  }
  // at() throws on a missing key, so callers must check with window() first when the strip may be
  // gone.
  LandStripView& view(const std::string& key) const { return *land->windows().at(key).strip; }
  // A strip with no window counts as not visible.
  bool visible(const std::string& key) const { return window(key) != nullptr && window(key)->isVisible(); }

  test::LogCapture log;
  fake::FakeMainLoop loop;
  fake::FakeWindowServer server;
  std::shared_ptr<LandStrips> land;
};

TEST_F(LandStripsTest, StateMakesOneWindowPerStrip) {
  auto a = screenStrip("A", 3);
  // Levels are clamped to at most three, both in the stored data and in the view.
  a.levels = std::vector<uint8_t>{0, 9, 2};  // nine is stored as three
  const Color top{0x88 / 255.0, 0xcc / 255.0, 0x44 / 255.0, 1};
  // Four entries: a screen strip, a window strip, an unknown screen and screen B with zero
  // columns, which is still valid.
  state({a, windowStrip("w1"), screenStrip("Z"), screenStrip("B", 0)}, top, std::nullopt);

  EXPECT_EQ(land->data().size(), 3u);  // Z is no screen: dropped without a word
  EXPECT_TRUE(log.lines().empty());
  EXPECT_EQ(land->data().at("A").levels, (std::vector<uint8_t>{0, 3, 2}));
  EXPECT_EQ(land->top(), top);
  EXPECT_EQ(land->side(), (Color{0.35, 0.62, 0.30, 1}));  // no colour given: the side keeps its own

  ASSERT_NE(window("A"), nullptr);
  // A screen strip is 32 tall, as wide as the visible frame, and ends at its top edge: 25 + 875 -
  // 32 = 868.
  EXPECT_EQ(window("A")->frame(), (GRect{0, 868, 1440, 32}));
  // A window strip takes the line's x and length and ends at its y: 500 - 32 = 468.
  EXPECT_EQ(window("w1")->frame(), (GRect{100, 468, 300, 32}));
  // B's visible frame is 1080 tall from 0, so 1080 - 32 = 1048.
  EXPECT_EQ(window("B")->frame(), (GRect{1440, 1048, 1920, 32}));
  for (const char* key : {"A", "w1", "B"}) {
    EXPECT_EQ(window(key)->layer(), kBase) << key;
    EXPECT_EQ(window(key)->workspaceBehavior(),
              (platform::WorkspaceBehavior{.onEveryWorkspace = true, .stationary = true, .outOfSwitcher = true}))
        << key;
    EXPECT_TRUE(window(key)->isVisible()) << key;  // "always"
  }
  EXPECT_EQ(view("A").cols, 3);
  EXPECT_EQ(view("A").levels, (std::vector<uint8_t>{0, 3, 2}));
  EXPECT_EQ(view("A").top, land->top());
  // A fresh state marks the whole view for redraw.
  EXPECT_TRUE(window("A")->needsDisplayAll());

  // The next state replaces every strip: the windows of strips that went are closed.
  auto* w1 = window("w1");
  w1->clearOps();
  // Only A is in the new state, so w1 and B are closed and A's view picks up the new ten-column
  // width.
  state({screenStrip("A")});
  EXPECT_EQ(window("w1"), nullptr);
  EXPECT_EQ(server.strips().size(), 1u);
  EXPECT_EQ(view("A").cols, 10);
}

TEST_F(LandStripsTest, StripsAskToStayPutDuringTheOverviewOnlyWhereTheDesktopCanDoIt) {
  EXPECT_EQ(land->behavior, LandStrips::kBaseBehavior);
  LandStrips bare(loop, server, platform::Capabilities{});
  platform::WorkspaceBehavior expected = LandStrips::kBaseBehavior;
  // Without the capability only stationary is dropped; the other workspace flags stay.
  expected.stationary = false;
  EXPECT_EQ(bare.behavior, expected);
}

TEST_F(LandStripsTest, BadEntriesAreDroppedWholeAndLoggedOnce) {
  struct Case {
    const char* name;
    LandScreen entry;
    const char* line;
  };
  // Copies an entry and applies one edit to it, so each case starts from a valid strip.
  auto with = [](LandScreen s, auto edit) {
    edit(s);
    return s;
  };
  const std::vector<Case> cases = {
      {"levels unreadable", with(screenStrip("A", 3), [](auto& s) { s.levels.reset(); }), kBadLevels},
      {"too few levels", with(screenStrip("A", 4), [](auto& s) { s.levels->pop_back(); }), kBadLevels},
      {"too many levels", with(screenStrip("A", 4), [](auto& s) { s.levels->push_back(0); }), kBadLevels},
      {"negative cols", with(screenStrip("A", 0), [](auto& s) { s.cols = -1; }), kBadLevels},
      {"513 cols", screenStrip("A", 513), kBadLevels},
      {"no length", windowStrip("w", {0, 0, 0}), kBadLine},
      {"NaN line", windowStrip("w", {NAN, 0, 10}), kBadLine},
      {"far line", windowStrip("w", {100000, 0, 10}), kBadLine},
      {"long key", windowStrip(std::string(81, 'k')), kBadLine},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    log.sink.clear();
    // Clears the warn-once memory so each case can log its own line; the two identical states
    // below then prove the line is written once.
    resetWarnOnceForTesting();
    state({c.entry});
    state({c.entry});
    EXPECT_EQ(log.lines(), std::vector<std::string>{c.line});
    // A bad entry leaves no stored data and no window at all.
    EXPECT_TRUE(land->data().empty());
    EXPECT_TRUE(land->windows().empty());
  }

  // Limits count characters, not bytes; 512 columns is the most a strip holds.
  log.sink.clear();
  std::string flags;
  // The key is 640 bytes, far past the 81-byte key that fails above, yet it is accepted, so the
  // key limit is not measured in bytes.
  for (int i = 0; i < 80; ++i) flags += "\xF0\x9F\x87\xAF\xF0\x9F\x87\xB5";
  state({windowStrip(flags), screenStrip("A", 512)});
  EXPECT_TRUE(log.lines().empty());
  EXPECT_EQ(land->data().size(), 2u);
}

TEST_F(LandStripsTest, StripsOverTheLimitsAreDropped) {
  std::vector<LandScreen> seventeen;
  // Sixteen entries all keyed A with column counts 0 to 15 fill the sixteen places, so the
  // seventeenth, B, is over the limit.
  for (int i = 0; i < 16; ++i) seventeen.push_back(screenStrip("A", i));
  seventeen.push_back(screenStrip("B"));
  state(seventeen);
  state(seventeen);
  EXPECT_EQ(log.count(kOver), 1u);
  ASSERT_EQ(land->data().size(), 1u);  // the later entry of a key replaces the earlier one
  EXPECT_EQ(land->data().at("A").cols, 15);

  // A window strip with bad levels still takes one of the eight places.
  std::vector<LandScreen> nine;
  // A window strip with unreadable levels is rejected with the bad-levels line yet still uses one
  // of the eight window places.
  nine.push_back(windowStrip("bad"));
  nine.back().levels.reset();
  for (int i = 0; i < 8; ++i) nine.push_back(windowStrip("w" + std::to_string(i)));
  state(nine);
  EXPECT_EQ(log.count(kBadLevels), 1u);
  EXPECT_EQ(log.count(kBadLine), 1u);
  // With "bad" holding one place, w0 to w6 get windows and the ninth entry, w7, is left out.
  EXPECT_EQ(land->windows().size(), 7u);
  EXPECT_EQ(window("w7"), nullptr);
}

TEST_F(LandStripsTest, PaintClampsAndSkipsBadChangesAndPopsGrownCells) {
  state({screenStrip("A")});
  window("A")->takeDirty();
  // Trace: {2,5} sets column 2 to 3 after clamping and starts a pop, the repeat changes nothing,
  // {99,1} is out of range, {1} and {3,1,1} have the wrong size and {-1,2} is negative, so only
  // column 2 changes.
  land->applyPaint("A", {{2, 5}, {2, 5}, {99, 1}, {1}, {-1, 2}, {3, 1, 1}});
  EXPECT_EQ(land->data().at("A").levels[2], 3);
  EXPECT_EQ(view("A").levels[2], 3);
  EXPECT_EQ(view("A").livePops(), 1u);
  EXPECT_TRUE(view("A").isPopping(2));
  EXPECT_EQ(land->activeKey(), "A");

  window("A")->takeDirty();
  // Both changes clamp to the level already stored, so the window gets no dirty rect; an unknown
  // key is ignored.
  land->applyPaint("A", {{2, 3}, {2, 7}});  // nothing changes: no redraw
  land->applyPaint("nope", {{0, 1}});
  EXPECT_TRUE(window("A")->dirtyRects().empty());

  // Only the first 512 changes are taken.
  std::vector<std::vector<int64_t>> many(512, {0, 0});
  // The 513th change is past the limit, so column 5 stays at zero.
  many.push_back({5, 2});
  land->applyPaint("A", many);
  EXPECT_EQ(land->data().at("A").levels[5], 0);
}

TEST_F(LandStripsTest, TypingShowsOnlyTheStripPaintedLastUntilTheLingerEnds) {
  // In typing mode strips start hidden and only a paint shows one.
  land->setShow(LandShow::typing);
  state({screenStrip("A"), screenStrip("B")});
  EXPECT_FALSE(visible("A"));
  EXPECT_FALSE(visible("B"));

  land->applyPaint("A", {{0, 1}});
  EXPECT_TRUE(visible("A"));
  EXPECT_FALSE(visible("B"));
  // A was ordered out when painted, so it is shown redrawn instead of animating the grown cell.
  EXPECT_EQ(view("A").livePops(), 0u);  // ordered out while painted: redrawn, not popped

  // The linger lasts six seconds; a key just before it ends pushes the end out by reusing the one
  // timer.
  loop.advance(6 - 1.0 / 64);
  EXPECT_TRUE(visible("A"));
  land->noteKey();  // moves the linger without a second pending check
  loop.advance(1.0 / 64);
  EXPECT_TRUE(visible("A"));
  EXPECT_EQ(loop.pendingTimers(), 1u);
  // Time since the key is now 1/64 + 6 - 2/64 = 6 - 1/64 seconds, still inside the linger.
  loop.advance(6 - 2.0 / 64);
  EXPECT_TRUE(visible("A"));
  loop.advance(1.0 / 64);  // exactly 6 s after the last key
  EXPECT_FALSE(visible("A"));
  EXPECT_EQ(loop.pendingTimers(), 0u);

  // Painting B after A moves the shown strip to B; only the last painted strip is shown.
  land->applyPaint("A", {{0, 2}});
  land->applyPaint("B", {{0, 1}});
  EXPECT_FALSE(visible("A"));
  EXPECT_TRUE(visible("B"));
  EXPECT_EQ(land->shownKeys(), (std::set<std::string>{"B"}));
}

TEST_F(LandStripsTest, KeysRaiseScreenStripsOnlyWhileOnTop) {
  state({screenStrip("A"), windowStrip("w")});
  land->noteKey();
  // With the always show mode and on-top off, a key is not even recorded.
  EXPECT_EQ(land->lastKey(), std::nullopt);  // "always" without on-top: keys do nothing
  EXPECT_EQ(loop.pendingTimers(), 0u);

  land->setOnTop(true);
  land->noteKey();
  // A key while on top lifts only screen strips, for six seconds.
  EXPECT_TRUE(land->raised());
  EXPECT_EQ(window("A")->layer(), kLifted);
  EXPECT_EQ(window("w")->layer(), kBase);
  loop.advance(6);
  EXPECT_FALSE(land->raised());
  EXPECT_EQ(window("A")->layer(), kBase);
  EXPECT_TRUE(visible("A"));

  // Hidden: nothing raised, nothing shown, until the pet is back.
  land->hidden = true;
  // refresh(true) applies the hidden flag to every window at once.
  land->refresh(true);
  land->noteKey();
  EXPECT_FALSE(land->raised());
  EXPECT_FALSE(visible("A"));
  EXPECT_FALSE(visible("w"));
  land->hidden = false;
  land->refresh(true);
  EXPECT_TRUE(visible("A"));
  EXPECT_TRUE(visible("w"));
  // No clock time passed since the key noted while hidden, and A comes back on the lifted layer.
  EXPECT_EQ(window("A")->layer(), kLifted);
}

TEST_F(LandStripsTest, StandingOnAWindowStripLiftsItWithOnTop) {
  state({screenStrip("A"), windowStrip("w"), windowStrip("v", {0, 200, 100})});
  // Standing alone changes nothing; the lift needs on-top as well.
  land->stand("w");
  EXPECT_EQ(window("w")->layer(), kBase);
  land->setOnTop(true);
  EXPECT_EQ(window("w")->layer(), kLifted);
  EXPECT_EQ(window("v")->layer(), kBase);
  // At most one window strip is lifted: standing on v lowers w.
  land->stand("v");
  EXPECT_EQ(window("w")->layer(), kBase);
  EXPECT_EQ(window("v")->layer(), kLifted);
  window("A")->clearOps();
  land->stand(std::nullopt);
  EXPECT_EQ(window("v")->layer(), kBase);
  // Leaving every strip leaves screen strips' layers untouched.
  EXPECT_EQ(window("A")->count("setLayer"), 0);
}

TEST_F(LandStripsTest, ScreensThatGoTakeTheirStripsAlong) {
  state({screenStrip("A"), screenStrip("B"), windowStrip("w")});
  // A trail on B lets the test see it go with B's screen.
  land->applyTrail("B", 2, {1, 2});
  // Both new screens share key A and B is gone, so B's window, data and trail are removed while
  // window strip w stays.
  land->setScreens({{"A", {0, 0, 1440, 900}, {0, 0, 1440, 880}, 2, true},
                    {"A", {1440, 0, 100, 100}, {1440, 0, 100, 100}, 1, false}});
  EXPECT_EQ(window("B"), nullptr);
  EXPECT_EQ(server.strips().size(), 2u);
  EXPECT_EQ(land->data().count("B"), 0u);
  EXPECT_EQ(land->trails().count("B"), 0u);
  EXPECT_NE(window("w"), nullptr);
  // Moved once, to the first screen of the shared key.
  EXPECT_EQ(window("A")->frame(), (GRect{0, 848, 1440, 32}));
  EXPECT_EQ(window("A")->count("setFrame"), 1);
  // Setting the same screens again moves nothing.
  land->setScreens(land->screens());
  EXPECT_EQ(window("A")->count("setFrame"), 1);
}

TEST_F(LandStripsTest, TrailsAreKeptInRangeAndReachTheView) {
  state({screenStrip("A")});
  // Columns are kept only if in range for ten columns and are deduplicated: 1, 1, 3 give {1, 3},
  // while 10 and -1 are dropped.
  land->applyTrail("A", 2, {1, 1, 3, 10, -1});
  EXPECT_EQ(land->trails().at("A"), (LandStrips::Trail{2, {1, 3}}));
  EXPECT_EQ(view("A").trail, (std::set<int>{1, 3}));
  EXPECT_EQ(view("A").trailLevel(), 2);

  // Levels 0 and 4 are rejected, as is an unknown key, so the earlier trail stays.
  for (int64_t bad : {0, 4}) land->applyTrail("A", bad, {5});
  land->applyTrail("nope", 2, {1});
  EXPECT_EQ(land->trails().size(), 1u);
  EXPECT_EQ(land->trails().at("A").cols, (std::set<int64_t>{1, 3}));

  // Every column is out of range, so the trail is removed rather than stored empty.
  land->applyTrail("A", 3, {10, 11});
  EXPECT_EQ(land->trails().count("A"), 0u);
  EXPECT_TRUE(view("A").trail.empty());

  // A new state clears trails; the view keeps its trail level.
  land->applyTrail("A", 3, {2});
  state({screenStrip("A")});
  EXPECT_TRUE(land->trails().empty());
  EXPECT_TRUE(view("A").trail.empty());
  EXPECT_EQ(view("A").trailLevel(), 3);
}

TEST_F(LandStripsTest, ClearAllClosesEverythingAndStopsTheLinger) {
  land->setShow(LandShow::typing);
  state({screenStrip("A")}, Color{0x12 / 255.0, 0x34 / 255.0, 0x56 / 255.0, 1});
  land->applyPaint("A", {{0, 1}});
  auto* a = window("A");
  a->clearOps();
  // clearAll closes every window and cancels the linger timer but keeps the screen list and the
  // colours.
  land->clearAll();
  EXPECT_TRUE(server.strips().empty());
  EXPECT_TRUE(land->data().empty());
  EXPECT_TRUE(land->shownKeys().empty());
  EXPECT_EQ(loop.pendingTimers(), 0u);
  EXPECT_EQ(land->screens().size(), 2u);
  EXPECT_EQ(land->top(), (Color{0x12 / 255.0, 0x34 / 255.0, 0x56 / 255.0, 1}));
}

TEST_F(LandStripsTest, LingerAfterTheStripsAreGoneDoesNothing) {
  land->setShow(LandShow::typing);
  state({screenStrip("A")});
  land->applyPaint("A", {{0, 1}});
  // Dropping the last owner closes the windows; the pending linger timer must then find nothing to
  // act on.
  land.reset();
  loop.advance(10);
  EXPECT_TRUE(server.strips().empty());
}

}  // namespace
}  // namespace brindlow
