/*
 * Unit tests for how the pet window controller places pet frames, run against the fixture's fake
 * panel, run loop and screens. When a second placement follows closely on a standing line, the
 * panel is widened once to a wide rect. The line is the screen bottom unless a surface line is
 * set. After that, only the web view holder moves inside the wide rect, snapped to device pixels,
 * and a hold with no placements narrows the panel back to the pet box. Because the burst and the
 * hold depend on elapsed time, each test advances the fake loop between placements.
 */
#include <cmath>
#include <limits>

#include "window/PetWindowFixture.h"

namespace brindlow {
namespace {

// One frame at 60 Hz; placements this close together count as a burst.
constexpr double kFrameStep = 1.0 / 60;
// The bottom of the visible frame (0, 25, 1440, 850) is y = 875; the pet stands on it at y = 691.
constexpr double kStandingY = 691;
// The expected wide rect on the default screen is 1640 wide, running from x = -100 to 1540. It
// starts 32 points above the standing pet (691 − 659), and its bottom at 659 + 232 = 891 meets the
// pet's bottom at 691 + 200.
constexpr GRect kBottomWide{-100, 659, 1640, 232};

class PetPlacement : public test::PetWindowFixture {
 protected:
  // The default build is the one in which wide windows are allowed; the on-top-off case below
  // rebuilds with make(false).
  PetPlacement() { make(); }
  // Every pet box is 200 by 200; the default y stands on the screen-bottom line.
  static GRect pet(double x, double y = kStandingY) { return {x, y, 200, 200}; }
};

TEST_F(PetPlacement, AnimationWidensOnceThenMovesOnlyTheHolderAndNarrowsAfterTheHold) {
  // The first placement has no earlier one to form a burst, so it goes straight to the panel,
  // shows it and reports shown once.
  controller->applyPetFrame(pet(600));
  EXPECT_EQ(panel->frame(), pet(600));
  EXPECT_FALSE(controller->wide());
  EXPECT_TRUE(panel->isVisible());
  EXPECT_EQ(shownReports, std::vector<bool>{true});

  loop.advance(kFrameStep);
  // Only 1/60 s after the last placement, so the panel widens.
  controller->applyPetFrame(pet(601.25));
  EXPECT_EQ(panel->frame(), kBottomWide);
  EXPECT_EQ(controller->wide(), kBottomWide);
  // Snapped at scale 2 to 701.5 from the wide window's left; bottom-up, the holder sits on the floor.
  EXPECT_EQ(panel->webViewFrame(), (GRect{701.5, 0, 200, 200}));
  // The holder's screen rect is the wide x of -100 plus 701.5, giving 601.5; windowInfo reports
  // this rect, not the wide panel.
  EXPECT_EQ(controller->webFrameOnScreen(), (GRect{601.5, 691, 200, 200}));
  EXPECT_EQ(controller->windowInfo().frame, (GRect{601.5, 691, 200, 200}));

  // Three seconds of frames, longer than the hold: the panel's frame is never set again.
  panel->clearOps();
  double x = 601.25;
  // 180 frames of 1/60 s each make three seconds.
  for (int i = 0; i < 180; ++i) {
    loop.advance(kFrameStep);
    x += 1;
    controller->applyPetFrame(pet(x));
  }
  EXPECT_EQ(panel->count("setFrame"), 0);
  EXPECT_EQ(panel->count("setWebViewFrame"), 180);
  EXPECT_EQ(panel->frame(), kBottomWide);
  // x ends at 601.25 + 180 = 781.25; doubled this is 1562.5, which std::round takes to 1563, so
  // the holder sits at 781.5.
  EXPECT_EQ(controller->webFrameOnScreen(), pet(std::round(x * 2) / 2));

  // A frame whose snapped place does not change leaves the holder alone.
  loop.advance(kFrameStep);
  // 781.35 doubled is 1562.7, which also rounds to 1563, so the holder would land on 781.5 again.
  controller->applyPetFrame(pet(x + 0.1));
  EXPECT_EQ(panel->count("setWebViewFrame"), 180);

  // The hold ends between 1.9 and 2.1 s after the last placement.
  loop.advance(1.9);
  EXPECT_EQ(controller->wide(), kBottomWide);
  loop.advance(0.2);
  EXPECT_FALSE(controller->wide());
  EXPECT_FALSE(controller->narrowPending());
  // Narrowing applies the last stored frame, including the 0.1 that never moved the holder.
  EXPECT_EQ(panel->frame(), pet(x + 0.1));
  EXPECT_EQ(panel->webViewFrame(), (GRect{0, 0, 200, 200}));
  // The only setFrame since clearOps is the narrowing itself.
  EXPECT_EQ(panel->count("setFrame"), 1);
}

TEST_F(PetPlacement, AWalkUnderAStillPointerReadsThePointerOnceAndStillFlipsClickThrough) {
  screens.setPointer({1000, 800});  // on the floor, ahead of the pet
  controller->applyPetFrame(pet(600));
  // One hit rect covering the whole pet box in the holder's own coordinates.
  controller->hitTester()->setRects({{0, 0, 200, 200}});
  ASSERT_TRUE(panel->clickThrough());
  const int reads = screens.pointerReads();
  double x = 600;
  // The walk runs x from 605 to 950 in steps of 5, crossing the pointer at x = 800.
  while (x < 950) {
    loop.advance(kFrameStep);
    x += 5;
    controller->applyPetFrame(pet(x));
    // The pet's box covers the pointer once its left edge passes 800.
    EXPECT_EQ(panel->clickThrough(), x <= 800) << "x = " << x;
  }
  ASSERT_TRUE(controller->wide());
  // Click-through flipped during the walk with no new pointer reads.
  EXPECT_EQ(screens.pointerReads(), reads);

  // A pointer event reads it afresh.
  screens.setPointer({100, 100});
  // A hit-tester update is what reads the pointer again.
  controller->hitTester()->update();
  EXPECT_TRUE(panel->clickThrough());
  EXPECT_GT(screens.pointerReads(), reads);
}

TEST_F(PetPlacement, NoWideWindowWithoutOnTopOrWhileHidden) {
  struct Case {
    const char* name;
    bool onTop;
    bool hidden;
  };
  for (const Case& c : {Case{"on top off", false, false}, Case{"hidden", true, true}}) {
    SCOPED_TRACE(c.name);
    make(c.onTop);
    if (c.hidden) controller->setUserHidden(true);
    controller->applyPetFrame(pet(600));
    for (int i = 1; i <= 3; ++i) {
      loop.advance(kFrameStep);
      controller->applyPetFrame(pet(600 + i));
      EXPECT_FALSE(controller->wide());
      // Without a wide window, each placement goes straight to the panel.
      EXPECT_EQ(panel->frame(), pet(600 + i));
    }
    EXPECT_EQ(panel->isVisible(), !c.hidden);
    EXPECT_FALSE(controller->narrowPending());
  }
}

TEST_F(PetPlacement, SlowPlacementsStayNarrowUntilABurst) {
  controller->applyPetFrame(pet(600));
  // 0.25 s apart is slower than a burst, while 0.125 s below is fast enough.
  loop.advance(0.25);  // not closer than the burst
  controller->applyPetFrame(pet(610));
  EXPECT_FALSE(controller->wide());
  loop.advance(0.125);
  controller->applyPetFrame(pet(620));
  EXPECT_EQ(controller->wide(), kBottomWide);
  // Once wide, a slow placement on the same wide window keeps it.
  loop.advance(1.5);
  controller->applyPetFrame(pet(630));
  EXPECT_EQ(controller->wide(), kBottomWide);
  // Leaving the line (jumping higher than the headroom) is applied narrow at once.
  loop.advance(kFrameStep);
  // y = 600 is 91 points above the pet's standing y of 691, more than the 32 points of headroom in
  // kBottomWide.
  controller->applyPetFrame(pet(640, 600));
  EXPECT_FALSE(controller->wide());
  EXPECT_EQ(panel->frame(), pet(640, 600));
}

TEST_F(PetPlacement, WindowLineTakesOnlyFramesInsideItsWideRect) {
  const SurfaceLine line{500, 300, 400};
  struct Case {
    GRect frame;
    bool wide;
  };
  // The wide rect for this line is {400, 84, 600, 232}. A frame fits only with x from 400 to 800
  // and y from 84 to 116, since 116 + 200 = 316 = 84 + 232. So 399 and 117 each fall one point
  // outside.
  for (const Case& c : {Case{{400, 116, 200, 200}, true}, Case{{399, 116, 200, 200}, false},
                        Case{{400, 117, 200, 200}, false}, Case{{800, 84, 200, 200}, true}}) {
    SCOPED_TRACE(testing::PrintToString(c.frame));
    make();
    controller->setStandingLine(line);
    // The first placement stands on the line; the case frame one frame later decides whether the
    // panel widens.
    controller->applyPetFrame(pet(500, 116));
    loop.advance(kFrameStep);
    controller->applyPetFrame(c.frame);
    if (c.wide) {
      EXPECT_EQ(controller->wide(), (GRect{400, 84, 600, 232}));
      EXPECT_EQ(controller->webFrameOnScreen(), c.frame);
    } else {
      EXPECT_FALSE(controller->wide());
      EXPECT_EQ(panel->frame(), c.frame);
    }
  }
}

TEST_F(PetPlacement, AStandingLineThatMissesThePetDoesNotFallBackToTheScreenBottom) {
  // The pet at the default y of 691 is not on this line, so no wide rect is used.
  controller->setStandingLine(SurfaceLine{500, 300, 400});
  controller->applyPetFrame(pet(600));
  loop.advance(kFrameStep);
  controller->applyPetFrame(pet(601));
  EXPECT_FALSE(controller->wide());
}

TEST_F(PetPlacement, ChangingTheStandingLineGivesUpTheWideWindowAtOnce) {
  controller->applyPetFrame(pet(600));
  loop.advance(kFrameStep);
  controller->applyPetFrame(pet(601));
  ASSERT_TRUE(controller->wide());

  controller->setStandingLine(std::nullopt);  // the same (absent) line: nothing happens
  EXPECT_TRUE(controller->wide());

  // A different line narrows at once: the panel returns to the pet box and the holder to its
  // origin.
  controller->setStandingLine(SurfaceLine{500, 300, 400});
  EXPECT_FALSE(controller->wide());
  EXPECT_EQ(panel->frame(), pet(601));
  EXPECT_EQ(panel->webViewFrame(), (GRect{0, 0, 200, 200}));

  panel->clearOps();
  // Setting the line it already has touches the panel not at all.
  controller->setStandingLine(SurfaceLine{500, 300, 400});
  EXPECT_TRUE(panel->ops().empty());
}

TEST_F(PetPlacement, HolderSnapsToDevicePixels) {
  struct Case {
    std::optional<double> scale;
    double holderX;
  };
  // The line's wide rect starts at x = 400, so the pet at 410.3 is 10.3 points in.
  for (const Case& c : {Case{2.0, 10.5}, Case{0.5, 10}, Case{3.0, 31.0 / 3}, Case{std::nullopt, 10}}) {
    // -1 labels the no-scale case in the trace.
    SCOPED_TRACE(c.scale.value_or(-1));
    make();
    panel->setBackingScaleForTest(c.scale);
    controller->setStandingLine(SurfaceLine{500, 300, 400});
    controller->applyPetFrame(pet(410, 116));
    loop.advance(kFrameStep);
    controller->applyPetFrame(pet(410.3, 116));
    ASSERT_TRUE(controller->wide());
    EXPECT_DOUBLE_EQ(panel->webViewFrame().x, c.holderX);
    EXPECT_EQ(panel->webViewFrame().y, 0);
  }
}

TEST_F(PetPlacement, InvalidFramesAreIgnoredWithOneWarning) {
  controller->applyPetFrame(pet(600));
  panel->clearOps();
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const double inf = std::numeric_limits<double>::infinity();
  // These are rejected: a NaN x, a width of 201, a height off by exactly 0.5, x or y out of range,
  // an infinite y and a NaN height. All seven give one log line between them, and the stored frame
  // stays as it was.
  for (const GRect& bad : {GRect{nan, 691, 200, 200}, GRect{600, 691, 201, 200}, GRect{600, 691, 200, 199.5},
                           GRect{100000, 691, 200, 200}, GRect{600, -100000, 200, 200}, GRect{600, inf, 200, 200},
                           GRect{600, 691, 200, nan}}) {
    SCOPED_TRACE(testing::PrintToString(bad));
    loop.advance(kFrameStep);
    controller->applyPetFrame(bad);
    EXPECT_EQ(controller->petFrame(), pet(600));
  }
  EXPECT_TRUE(panel->ops().empty());
  EXPECT_FALSE(controller->wide());
  EXPECT_EQ(log.lines(), std::vector<std::string>{"pet.frame: wrong size or value, ignored"});

  // Within half a point of the pet box is still the pet box.
  loop.advance(1);
  controller->applyPetFrame({600, 691, 200.4, 199.6});
  EXPECT_EQ(panel->frame(), (GRect{600, 691, 200.4, 199.6}));
}

TEST_F(PetPlacement, FirstFrameWhileHiddenIsStoredButNotShown) {
  // Clearing removes the report made by hiding, leaving only what the first placement reports.
  controller->setUserHidden(true);
  shownReports.clear();
  controller->applyPetFrame(pet(600));
  EXPECT_TRUE(controller->shownOnce());
  EXPECT_FALSE(panel->isVisible());
  EXPECT_EQ(panel->frame(), pet(600));
  EXPECT_EQ(shownReports, std::vector<bool>{false});
}

TEST_F(PetPlacement, PlacementDuringADragLeavesThePanelWhereTheDragPutIt) {
  controller->applyPetFrame(pet(600));
  loop.advance(kFrameStep);
  controller->applyPetFrame(pet(601));
  ASSERT_TRUE(controller->wide());

  // beginDrag needs the left button held.
  screens.setPressedButtons({platform::MouseButton::left});
  screens.setPointer({700, 800});
  controller->beginDrag();
  ASSERT_TRUE(controller->drag()->active());
  EXPECT_FALSE(controller->wide());  // the drag moves the pet's own box
  EXPECT_EQ(panel->frame(), pet(601));
  EXPECT_TRUE(controller->hitTester()->forceAccept());

  screens.setPointer({750, 700});
  // The pointer moves by (+50, −100), taking the panel from (601, 691) to (651, 591).
  mouse.emitLocal(platform::MouseEventType::leftMouseDragged, 1001);
  const GRect dragged = panel->frame();
  EXPECT_EQ(dragged, pet(651, 591));
  // During the drag a placement is only stored; the panel stays where the drag put it.
  controller->applyPetFrame(pet(300));
  EXPECT_EQ(panel->frame(), dragged);
  EXPECT_EQ(controller->petFrame(), pet(300));

  // Mouse up ends the drag and gives up the forced hit acceptance.
  mouse.emitLocal(platform::MouseEventType::leftMouseUp, 1002);
  EXPECT_FALSE(controller->drag()->active());
  EXPECT_FALSE(controller->hitTester()->forceAccept());
}

}  // namespace
}  // namespace brindlow
