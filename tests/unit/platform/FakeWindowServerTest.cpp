/*
 * Checks the fake window server and what it creates: it tracks live panels and strips, each fake
 * logs the operations called on it, the canvas records fills with the current transform applied,
 * and a strip delivers animation frames only while shown.
 */
#include "platform/fake/FakeWindowServer.h"

#include <gtest/gtest.h>

#include "platform/fake/FakePetPanel.h"
#include "platform/fake/FakeStripWindow.h"

namespace brindlow::fake {
namespace {

TEST(FakeWindowServer, TracksLiveWindowsAndRecordsOperations) {
  FakeWindowServer server;
  auto panel = server.createPetPanel();
  auto strip = server.createStripWindow({0, 868, 1440, 32});
  ASSERT_EQ(server.panel(), panel.get());
  ASSERT_EQ(server.strips().size(), 1u);

  EXPECT_TRUE(panel->clickThrough());  // click-through from the start
  panel->setFrame({1, 2, 200, 200}, true);
  panel->setClickThrough(false);
  panel->show();
  EXPECT_EQ(server.panel()->ops(), (std::vector<std::string>{"setFrame", "setClickThrough", "show"}));
  EXPECT_EQ(panel->frame(), (GRect{1, 2, 200, 200}));

  // Destroying the strip drops it from strips(), while stripsCreated keeps its count of 1.
  strip.reset();
  EXPECT_TRUE(server.strips().empty());
  EXPECT_EQ(server.stripsCreated(), 1);
}

TEST(FakeWindowServer, PanelBecomesKeyOnlyWhileAllowed) {
  FakeWindowServer server;
  auto panel = server.createPetPanel();
  panel->takeKeyboard();
  EXPECT_FALSE(panel->hasKeyboard());
  panel->setKeyboardAllowed(true);
  panel->takeKeyboard();
  EXPECT_TRUE(panel->hasKeyboard());
  // As on the desktop: clearing the flag does not take the keyboard away; leaving the screen does.
  panel->setKeyboardAllowed(false);
  EXPECT_TRUE(panel->hasKeyboard());
  panel->hide();
  EXPECT_FALSE(panel->hasKeyboard());
}

TEST(FakeCanvas, ScalesAboutPivotAndRestores) {
  FakeCanvas canvas;
  canvas.save();
  // Scaling by 0.5 about y = 10 keeps y at 10 + (10 − 10) × 0.5 = 10 and halves the height 8 to 4;
  // restore() undoes it for the second fill.
  canvas.scaleY(0.5, 10);
  canvas.fill({0, 10, 24, 8}, {}, platform::BlendMode::copy);
  canvas.restore();
  canvas.fill({0, 10, 24, 8}, {}, platform::BlendMode::sourceOver);
  ASSERT_EQ(canvas.fills().size(), 2u);
  EXPECT_EQ(canvas.fills()[0].effective, (GRect{0, 10, 24, 4}));
  EXPECT_EQ(canvas.fills()[1].effective, (GRect{0, 10, 24, 8}));
  EXPECT_EQ(canvas.unbalancedSaves(), 0);
}

TEST(FakeStripWindow, AnimationFramesOnlyWhileMapped) {
  FakeWindowServer server;
  auto strip = server.createStripWindow({0, 0, 100, 32});
  auto* fake = server.strips().front();
  int frames = 0;
  auto sub = strip->requestAnimationFrames([&](platform::Seconds) { ++frames; });
  // Frame 1 arrives before show() and frame 3 after cancel(), so only frame 2 is counted.
  fake->deliverAnimationFrame(1);
  strip->show();
  fake->deliverAnimationFrame(2);
  sub.cancel();
  fake->deliverAnimationFrame(3);
  EXPECT_EQ(frames, 1);
}

}  // namespace
}  // namespace brindlow::fake
