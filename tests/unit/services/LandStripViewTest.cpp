/*
 * Tests LandStripView, which draws a row of columns as stacked blocks in a strip window, each
 * column's height taken from levels and coloured with top and side. A draw pass begins with a
 * copy-mode erase, then fills a side rectangle and a top band for each non-zero column inside the
 * pass; a trail ghost can be drawn behind chosen columns. applyChanges stores new levels, marks
 * changed columns dirty and, while the window is shown, starts a spring pop on grown columns, up
 * to 24, driven by animation frames and loop timers. The fake window records fills, dirty
 * rectangles and animation clients.
 */
#include "services/LandStripView.h"

#include <gtest/gtest.h>

#include <memory>

#include "platform/fake/FakeMainLoop.h"
#include "platform/fake/FakeStripWindow.h"
#include "platform/fake/FakeWindowServer.h"

namespace brindlow {
namespace {

using platform::BlendMode;
using Fill = fake::FakeCanvas::Fill;

constexpr Color kTop{0.5, 0.8, 0.4, 1};
constexpr Color kSide{0.3, 0.6, 0.3, 1};

// Ten 24-point columns take 240 of the 300 points, centred with 30 on each side, so column c
// starts at 30 + 24c and column 9 at 246.
GRect column(int c) { return {30 + 24.0 * c, 0, 24, 32}; }  // 10 columns in 300 points

class LandStripViewTest : public ::testing::Test {
 protected:
  LandStripViewTest() {
    // The fake server keeps the window it made so tests can draw it and read its dirty rectangles.
    window = server.createStripWindow({0, 868, 300, 32});
    fakeWindow = server.strips().front();
    view = std::make_unique<LandStripView>(loop, *window);
    view->cols = 10;
    // All ten columns start at level 0, which draws nothing.
    view->levels.assign(10, 0);
    view->top = kTop;
    view->side = kSide;
  }

  // The fills of a full draw pass after the erase.
  std::vector<Fill> drawn() {
    // Draws the whole strip and drops the first fill, which must be the copy-mode erase.
    auto fills = fakeWindow->drawAll().fills();
    EXPECT_FALSE(fills.empty());
    EXPECT_EQ(fills.front().mode, BlendMode::copy);
    fills.erase(fills.begin());
    return fills;
  }

  fake::FakeMainLoop loop;
  fake::FakeWindowServer server;
  std::unique_ptr<platform::StripWindow> window;
  fake::FakeStripWindow* fakeWindow = nullptr;
  std::unique_ptr<LandStripView> view;
};

TEST_F(LandStripViewTest, DrawsCentredBlocksWithBandOnTop) {
  // Content is drawn at alpha 0.85.
  EXPECT_EQ(fakeWindow->contentAlpha(), 0.85);
  view->levels[0] = 2;
  view->levels[9] = 9;  // above the top level: drawn as level 3
  const auto fills = drawn();
  // Level 0 columns draw nothing, so two columns give four fills; levels 1, 2 and 3 have side
  // heights 2, 6 and 10, each with a 3-point band above.
  ASSERT_EQ(fills.size(), 4u);
  EXPECT_EQ(fills[0], (Fill{{30, 0, 24, 6}, {30, 0, 24, 6}, kSide, BlendMode::sourceOver}));
  EXPECT_EQ(fills[1], (Fill{{30, 6, 24, 3}, {30, 6, 24, 3}, kTop, BlendMode::sourceOver}));
  EXPECT_EQ(fills[2].rect, (GRect{246, 0, 24, 10}));
  EXPECT_EQ(fills[3].rect, (GRect{246, 10, 24, 3}));

  // A partial pass draws only the columns its rectangle touches.
  const auto part = fakeWindow->draw(column(9)).fills();
  // The erase, then column 9's side and band only.
  ASSERT_EQ(part.size(), 3u);
  EXPECT_EQ(part[0].rect, column(9));
  EXPECT_EQ(part[1].rect.x, 246);

  // With no columns only the erase is drawn.
  view->cols = 0;
  EXPECT_TRUE(drawn().empty());
}

TEST_F(LandStripViewTest, TrailGhostReachesUpToTheTrailLevel) {
  view->levels[2] = 1;
  // Trail level 3 on column 2, whose block is at level 1.
  view->setTrail(3, {2});
  auto fills = drawn();
  ASSERT_EQ(fills.size(), 4u);
  // Ghost first, then the block itself.
  EXPECT_EQ(fills[0], (Fill{{80, 5, 20, 8}, {80, 5, 20, 8}, {0.3, 0.6, 0.3, 0.4}, BlendMode::sourceOver}));
  EXPECT_EQ(fills[1], (Fill{{80, 10, 20, 3}, {80, 10, 20, 3}, {0.5, 0.8, 0.4, 0.85}, BlendMode::sourceOver}));
  EXPECT_EQ(fills[2].rect, (GRect{78, 0, 24, 2}));

  // No ghost when the trail level is not above the block: trail 1 over level 1, then trail 3 over
  // level 3.
  view->setTrail(1, {2});
  EXPECT_EQ(drawn().size(), 2u);
  view->setTrail(3, {2});
  view->levels[2] = 3;
  EXPECT_EQ(drawn().size(), 2u);
}

TEST_F(LandStripViewTest, SetTrailRedrawsOnlyColumnsWhoseGhostChanges) {
  // A trail level of 5 is stored as 3, and 0 below becomes 1.
  view->setTrail(5, {2, 3});
  EXPECT_EQ(view->trailLevel(), 3);
  fakeWindow->takeDirty();
  // Column 3 keeps its level-3 ghost; only column 2, which lost one, and column 4, which gained
  // one, are redrawn.
  view->setTrail(3, {3, 4});
  EXPECT_EQ(fakeWindow->takeDirty(), (std::vector<GRect>{column(2), column(4)}));
  // A new level changes every ghost; columns outside the strip are kept but never drawn.
  view->setTrail(0, {4, 12});
  EXPECT_EQ(view->trailLevel(), 1);
  // Column 3 loses its ghost and column 4 changes level; 12 lies outside ten columns and is not
  // redrawn.
  EXPECT_EQ(fakeWindow->takeDirty(), (std::vector<GRect>{column(3), column(4)}));
  EXPECT_EQ(view->trail, (std::set<int>{4, 12}));
}

TEST_F(LandStripViewTest, GrownColumnSpringsUpAndSettles) {
  window->show();
  view->levels[1] = 1;
  const double start = loop.uptime();
  // Growing column 1 from level 1 to 2 while shown starts a pop and redraws the column.
  view->applyChanges({{1, 1, 2}});
  EXPECT_TRUE(view->isPopping(1));
  EXPECT_EQ(fakeWindow->takeDirty(), std::vector<GRect>{column(1)});

  // Drawn only by its pop, scaled from the bottom edge.
  auto fills = drawn();
  ASSERT_EQ(fills.size(), 2u);
  // The side has its full level-2 height of 6; the band's effective top is the block height 9
  // scaled by 0.35 when the pop starts.
  EXPECT_EQ(fills[0].rect, (GRect{54, 0, 24, 6}));
  EXPECT_DOUBLE_EQ(fills[1].effective.y + fills[1].effective.h, 9 * 0.35);

  // Each animation frame redraws the popping column at the spring's value for the elapsed time.
  fakeWindow->deliverAnimationFrame(start + 0.05);
  EXPECT_EQ(fakeWindow->takeDirty(), std::vector<GRect>{column(1)});
  fills = drawn();
  EXPECT_NEAR(fills[1].effective.y + fills[1].effective.h, 9 * Spring{}.value(0.05), 1e-9);

  // By 0.3 s the pop has ended, its animation client is gone and a last redraw shows the band at
  // full size.
  loop.advance(0.3);
  EXPECT_FALSE(view->isPopping(1));
  EXPECT_EQ(fakeWindow->animationClients(), 0u);
  EXPECT_EQ(fakeWindow->takeDirty(), std::vector<GRect>{column(1)});
  fills = drawn();
  EXPECT_EQ(fills[1].effective, (GRect{54, 6, 24, 3}));

  // Shrinking only redraws.
  view->applyChanges({{1, 2, 1}});
  EXPECT_FALSE(view->isPopping(1));
  EXPECT_EQ(fakeWindow->takeDirty(), std::vector<GRect>{column(1)});
}

TEST_F(LandStripViewTest, AtMost24PopsAndNoneWhileOrderedOut) {
  // Thirty 24-point columns across a 720-point strip.
  window->setFrame({0, 868, 30 * 24, 32}, true);
  view->cols = 30;
  view->levels.assign(30, 0);
  std::vector<CellChange> grow;
  for (int c = 0; c < 30; ++c) grow.push_back({c, 0, 1});

  view->applyChanges(grow);  // ordered out
  // With the window ordered out no pop starts, yet all 30 columns are redrawn.
  EXPECT_EQ(view->livePops(), 0u);
  EXPECT_EQ(fakeWindow->takeDirty().size(), 30u);

  // Levels reset so the same changes grow again once shown.
  view->levels.assign(30, 0);
  window->show();
  view->applyChanges(grow);
  // Only 24 pops run, on columns 0 to 23; every column is still redrawn and stored at level 1.
  EXPECT_EQ(view->livePops(), 24u);
  EXPECT_FALSE(view->isPopping(24));
  EXPECT_EQ(fakeWindow->takeDirty().size(), 30u);
  EXPECT_EQ(view->levels, std::vector<uint8_t>(30, 1));
}

TEST_F(LandStripViewTest, SecondGrowthReplacesTheFirstPop) {
  window->show();
  view->applyChanges({{4, 0, 1}});
  loop.advance(0.25);
  // A second growth 0.25 s after the first restarts column 4's pop instead of adding one.
  view->applyChanges({{4, 1, 3}});
  ASSERT_TRUE(view->isPopping(4));
  EXPECT_EQ(view->livePops(), 1u);
  loop.advance(0.1);  // the first pop's end has passed and left the newer one alone
  EXPECT_TRUE(view->isPopping(4));
  const auto fills = drawn();
  ASSERT_EQ(fills.size(), 2u);
  // The newer level-3 band: x = 30 + 24 × 4 = 126, top at 10.
  EXPECT_EQ(fills[1].rect, (GRect{126, 10, 24, 3}));  // the newer block, level 3
  // The newer pop, begun at 0.25 s, has ended by 0.55 s.
  loop.advance(0.2);
  EXPECT_FALSE(view->isPopping(4));
}

TEST_F(LandStripViewTest, ClearPopsDropsThemWithoutRedrawAndSkipsUnknownColumns) {
  window->show();
  // Column 10 is outside ten columns, so only two pops start.
  view->applyChanges({{0, 0, 1}, {1, 0, 1}, {10, 0, 3}});
  EXPECT_EQ(view->livePops(), 2u);
  fakeWindow->takeDirty();
  // clearPops ends the pops without marking anything dirty or keeping animation clients, and no
  // later timer redraws.
  view->clearPops();
  EXPECT_EQ(view->livePops(), 0u);
  EXPECT_TRUE(fakeWindow->dirtyRects().empty());
  EXPECT_EQ(fakeWindow->animationClients(), 0u);
  loop.advance(1);
  EXPECT_TRUE(fakeWindow->dirtyRects().empty());
}

TEST_F(LandStripViewTest, WindowOutlivesTheView) {
  window->show();
  view->applyChanges({{0, 0, 1}});
  // The view goes first; later timers, animation frames and draws reach nothing of it, so the draw
  // yields no fills at all.
  view.reset();
  loop.advance(1);
  fakeWindow->deliverAnimationFrame(loop.uptime());
  EXPECT_EQ(fakeWindow->drawAll().fills().size(), 0u);
}

}  // namespace
}  // namespace brindlow
