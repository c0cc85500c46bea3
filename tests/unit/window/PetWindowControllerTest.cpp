/*
 * Unit tests for the pet window controller's other duties, run on the fixture's fake loop, screens
 * and web view. They cover the panel's layer and workspace flags, and switching between pet mode
 * and centred keyboard panels. They also cover window reports naming screen and scale, and a
 * one-hour user hide held against wall-clock jumps. Further tests cover summoning an off-screen
 * pet after a delay that depends on its trigger, the web view's navigation policy, the reaction to
 * a commit or a content-process crash, and teardown by stop() or by destroying the controller.
 * Time only moves when a test calls loop.advance or loop.setWall.
 */
#include "platform/fake/FakeWebViewConfig.h"
#include "support/WindowPrinters.h"
#include "window/PetWindowFixture.h"

namespace brindlow {
namespace {

using Mode = PetWindowController::Mode;
using platform::Layer;

// Fully inside the default visible frame.
constexpr GRect kOnScreen{600, 691, 200, 200};
constexpr GRect kMostlyOff{1400, 691, 200, 200};  // 40 of 200 points on screen: 20 %

class PetWindow : public test::PetWindowFixture {
 protected:
  PetWindow() { make(); }
};

// The state right after construction, before any pet frame has been applied.
TEST_F(PetWindow, StartsHiddenClickThroughWithThePageInThePetBox) {
  EXPECT_FALSE(panel->isVisible());
  EXPECT_TRUE(panel->clickThrough());
  EXPECT_EQ(panel->webView(), web);
  EXPECT_EQ(panel->webViewFrame(), (GRect{0, 0, 200, 200}));
  EXPECT_EQ(panel->layer(), Layer::floating);
  EXPECT_TRUE(web->hasNavigationHandlers());

  // Rebuilt without on-top, the panel sits on the desktopFront layer; setOnTop switches between
  // the two layers.
  make(false);
  EXPECT_EQ(panel->layer(), Layer::desktopFront);
  controller->setOnTop(true);
  EXPECT_EQ(panel->layer(), Layer::floating);
  controller->setOnTop(false);
  EXPECT_EQ(panel->layer(), Layer::desktopFront);
}

TEST_F(PetWindow, FullScreenAuxiliaryFlipsOnlyItsFlag) {
  platform::WorkspaceBehavior behavior{.onEveryWorkspace = true, .stationary = true, .outOfSwitcher = true};
  // The flags every built panel starts with; setFullScreenAux changes only besideFullscreen.
  ASSERT_EQ(panel->workspaceBehavior(), behavior);
  controller->setFullScreenAux(true);
  behavior.besideFullscreen = true;
  EXPECT_EQ(panel->workspaceBehavior(), behavior);
  controller->setFullScreenAux(false);
  behavior.besideFullscreen = false;
  EXPECT_EQ(panel->workspaceBehavior(), behavior);
}

TEST_F(PetWindow, PanelModeCentresAKeyPanelAndReportsEachTime) {
  screens.setDisplays({display({0, 0, 1440, 900}, {0, 25, 1440, 875})});
  controller->setMode(Mode::panelOf(PanelKind::settings));
  // Centred in the visible frame (0, 25, 1440, 875): x = (1440 − 760) / 2 = 340 and y = 25 + (875
  // − 540) / 2.
  EXPECT_EQ(panel->frame(), (GRect{340, 193, 760, 540}));  // 192.5 rounds up
  EXPECT_TRUE(panel->keyboardAllowed());
  EXPECT_TRUE(panel->hasKeyboard());
  EXPECT_TRUE(panel->isVisible());
  EXPECT_EQ(panel->layer(), Layer::floating);
  EXPECT_EQ(panel->webViewFrame(), (GRect{0, 0, 760, 540}));
  EXPECT_TRUE(panel->webViewFillsContent());
  // In panel mode the hit tester accepts every click and its near check is off.
  EXPECT_TRUE(controller->hitTester()->forceAccept());
  EXPECT_FALSE(controller->hitTester()->nearEnabled);
  EXPECT_EQ(shownReports, std::vector<bool>{true});
  ASSERT_EQ(windowReports.size(), 1u);
  EXPECT_EQ(windowReports[0], (WindowInfo{"panel", {340, 193, 760, 540}, 2, "SCREEN-A"}));

  // Asking for the same panel again reports the window a second time but does not report shown
  // again.
  controller->setMode(Mode::panelOf(PanelKind::settings));
  EXPECT_EQ(windowReports.size(), 2u);
  EXPECT_EQ(shownReports.size(), 1u);

  // A narrow screen keeps the panel 320 wide.
  screens.setDisplays({display({0, 0, 300, 900}, {0, 0, 300, 900})});
  controller->setMode(Mode::panelOf(PanelKind::wardrobe));
  EXPECT_EQ(panel->frame().w, 320);
}

TEST_F(PetWindow, BackToPetModeFromAKeyPanel) {
  screens.setDisplays({display({0, 0, 1440, 900}, {0, 25, 1440, 875})});
  screens.setPointer({100, 100});
  panel->clearOps();
  controller->setMode(Mode::pet());  // already pet: nothing
  EXPECT_TRUE(windowReports.empty());
  EXPECT_TRUE(panel->ops().empty());

  controller->setMode(Mode::panelOf(PanelKind::onboarding));
  ASSERT_TRUE(panel->hasKeyboard());
  // Leaving panel mode gives up the keyboard and restores the pet-box holder and normal hit
  // testing.
  controller->setMode(Mode::pet());
  // No pet frame yet: the bottom centre of the screen under the pointer.
  EXPECT_EQ(panel->frame(), (GRect{620, 716, 200, 200}));
  EXPECT_EQ(controller->petFrame(), std::nullopt);
  EXPECT_TRUE(panel->isVisible());
  EXPECT_FALSE(panel->hasKeyboard());
  EXPECT_FALSE(panel->keyboardAllowed());
  EXPECT_EQ(panel->webViewFrame(), (GRect{0, 0, 200, 200}));
  EXPECT_FALSE(panel->webViewFillsContent());
  EXPECT_FALSE(controller->hitTester()->forceAccept());
  EXPECT_TRUE(controller->hitTester()->nearEnabled);
  EXPECT_EQ(windowReports.back().mode, "pet");

  // With a stored frame the pet returns there, and the frame is kept as it was.
  controller->applyPetFrame(kOnScreen);
  controller->setMode(Mode::panelOf(PanelKind::wardrobe));
  controller->applyPetFrame({10, 691, 200, 200});  // only stored in panel mode
  EXPECT_EQ(panel->frame(), (GRect{340, 193, 760, 540}));
  controller->setMode(Mode::pet());
  // Pet mode returns to the latest stored frame, even though it arrived while the panel was
  // showing.
  EXPECT_EQ(panel->frame(), (GRect{10, 691, 200, 200}));
}

TEST_F(PetWindow, PanelScreenRectFallsBackWithoutScreens) {
  screens.setDisplays({});
  // With no displays the panel rect falls back to 1440 by 900, so the settings panel sits at y =
  // (900 − 540) / 2 = 180.
  EXPECT_EQ(controller->panelScreenRect(), (GRect{0, 0, 1440, 900}));
  controller->setMode(Mode::panelOf(PanelKind::settings));
  EXPECT_EQ(panel->frame(), (GRect{340, 180, 760, 540}));
  panel->setBackingScaleForTest(std::nullopt);
  const WindowInfo info = controller->windowInfo();
  EXPECT_EQ(info.scale, 2.0);
  // With no screens and no backing scale, the scale is reported as 2 and no screen is named.
  EXPECT_EQ(info.screenKey, std::nullopt);
}

TEST_F(PetWindow, WindowInfoNamesTheScreenUnderThePetsCentre) {
  // Screen B spans x from 1440 to 2440 and y from 0 to 800.
  screens.setDisplays({display(), {2u, "SCREEN-B", {1440, 0, 1000, 800}, {1440, 0, 1000, 800}, 1}});
  controller->applyPetFrame({1400, 100, 200, 200});
  // The centre (1500, 200) lies inside B.
  EXPECT_EQ(controller->windowInfo().screenKey, "SCREEN-B");  // centre x 1500
  controller->applyPetFrame({1400, 700, 200, 200});
  EXPECT_EQ(controller->windowInfo().screenKey, std::nullopt);  // centre (1500, 800) is below B
  panel->setBackingScaleForTest(std::nullopt);
  EXPECT_EQ(controller->windowInfo().scale, 2.0);  // the primary screen's

  // A backing-scale change on its own sends a window report with the new scale.
  panel->changeBackingScale(1.0);
  ASSERT_EQ(windowReports.size(), 1u);
  EXPECT_EQ(windowReports[0].scale, 1.0);
}

TEST_F(PetWindow, HiddenForAnHourByTheWallClock) {
  controller->applyPetFrame(kOnScreen);
  controller->setUserHidden(true);
  EXPECT_FALSE(panel->isVisible());
  // Hiding arms an unhide timer and makes the panel click-through.
  EXPECT_TRUE(controller->unhidePending());
  EXPECT_TRUE(panel->clickThrough());

  loop.advance(3599);
  EXPECT_TRUE(controller->userHidden());
  // The hide lasts exactly 3600 s: still hidden at 3599 s, shown at 3600 s.
  loop.advance(1);
  EXPECT_FALSE(controller->userHidden());
  EXPECT_TRUE(panel->isVisible());
  // Reported shown by the first placement, hidden by the hide and shown again at the deadline.
  EXPECT_EQ(shownReports, (std::vector<bool>{true, false, true}));

  // A wall-clock jump (a suspend, a clock change) brings the pet back at the deadline.
  controller->setUserHidden(true);
  // The deadline counts from loop.now(); setWall moves only the wall clock.
  const double deadline = loop.now() + 3600;
  loop.setWall(deadline - 1);
  EXPECT_TRUE(controller->userHidden());
  loop.setWall(deadline);
  EXPECT_FALSE(controller->userHidden());
  EXPECT_TRUE(panel->isVisible());
  EXPECT_FALSE(controller->unhidePending());
}

TEST_F(PetWindow, ShowingAgainCancelsTheUnhideAndShowingBeforeTheFirstPlacementShowsNothing) {
  // With no placement yet, unhiding shows nothing, though both calls still report not shown.
  controller->setUserHidden(true);
  controller->setUserHidden(false);
  EXPECT_FALSE(panel->isVisible());
  EXPECT_FALSE(controller->unhidePending());
  EXPECT_EQ(shownReports, (std::vector<bool>{false, false}));

  controller->applyPetFrame(kOnScreen);
  controller->setUserHidden(true);
  controller->setUserHidden(false);
  EXPECT_TRUE(panel->isVisible());
  EXPECT_FALSE(controller->unhidePending());
  // Showing again cancels the unhide timer, leaving no timer at all.
  EXPECT_EQ(loop.pendingTimers(), 0u);
}

TEST_F(PetWindow, HidingDuringADragCancelsItFirst) {
  controller->applyPetFrame(kOnScreen);
  std::vector<std::string> phases;
  controller->drag()->onEvent = [&](const DragEvent& e) { phases.push_back(e.phase); };
  screens.setPressedButtons({platform::MouseButton::left});
  controller->beginDrag();
  ASSERT_TRUE(controller->drag()->active());
  // Hiding first ends the drag with one "cancel" event and drops the forced hit acceptance.
  controller->setUserHidden(true);
  EXPECT_EQ(phases, std::vector<std::string>{"cancel"});
  EXPECT_FALSE(controller->drag()->active());
  EXPECT_FALSE(controller->hitTester()->forceAccept());

  // While hidden, beginDrag refuses to start a drag.
  controller->beginDrag();  // hidden: no drag
  EXPECT_FALSE(controller->drag()->active());
}

TEST_F(PetWindow, OffScreenPetIsSummonedAfterTheDelay) {
  screens.setPointer({300, 400});
  controller->applyPetFrame(kMostlyOff);
  // Only 40 of the pet's 200 points are on screen.
  EXPECT_NEAR(controller->visibleFraction().fraction, 0.2, 1e-12);
  EXPECT_TRUE(controller->offscreenCheckPending());
  // The delay after a placement is 2 s. Nothing is summoned at 1.875 s, and the summon comes by
  // 2.125 s. Re-placing at 1.75 s does not push it back to 3.75 s.
  loop.advance(1.75);
  controller->applyPetFrame(kMostlyOff);  // a pending check keeps its deadline
  loop.advance(0.125);
  EXPECT_TRUE(summons.empty());
  loop.advance(0.25);
  // The summon goes to the pointer position.
  EXPECT_EQ(summons, (std::vector<GPoint>{{300, 400}}));

  // Back on screen (30 % is enough) before the delay: the check is dropped.
  controller->applyPetFrame(kMostlyOff);
  // At x = 1380, 60 of 200 points are on screen, which is 30 %.
  controller->applyPetFrame({1380, 691, 200, 200});
  EXPECT_FALSE(controller->offscreenCheckPending());
  loop.advance(5);
  EXPECT_EQ(summons.size(), 1u);
}

TEST_F(PetWindow, OffScreenCheckDelaysByTrigger) {
  struct Case {
    const char* name;
    std::function<void()> trigger;
    double delay;
  };
  // The delays differ by trigger: 2 s after a placement, 1 s after new screens, 0.5 s after
  // unhiding and 2 s after returning to pet mode.
  const std::vector<Case> cases{
      {"placement", [&] { controller->applyPetFrame(kMostlyOff); }, 2.0},
      {"new screens", [&] { controller->setScreens({}); }, 1.0},
      {"unhide", [&] { controller->setUserHidden(false); }, 0.5},
      {"back to pet mode",
       [&] {
         controller->setMode(Mode::panelOf(PanelKind::settings));
         controller->setMode(Mode::pet());
       },
       2.0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    make();
    // This setup consumes the first summon. Hiding, unhiding and a 3 s wait then use up the
    // unhide's own check, so the trigger starts from nothing pending. In the unhide case the pet
    // is left hidden so that the trigger itself unhides it.
    controller->applyPetFrame(kMostlyOff);
    loop.advance(3);
    ASSERT_EQ(summons.size(), 1u);
    summons.clear();
    controller->setUserHidden(true);
    if (std::string(c.name) != "unhide") controller->setUserHidden(false);
    loop.advance(3);
    summons.clear();

    c.trigger();
    // Nothing may fire by 1/32 s before the delay, and the summon must have come by 1/32 s after
    // it.
    loop.advance(c.delay - 0.03125);
    EXPECT_TRUE(summons.empty());
    loop.advance(0.0625);
    EXPECT_EQ(summons.size(), 1u);
  }
}

TEST_F(PetWindow, NoSummonWhileHiddenDraggingOrInPanelMode) {
  controller->applyPetFrame(kMostlyOff);
  controller->setUserHidden(true);
  loop.advance(3);
  EXPECT_TRUE(summons.empty());
  controller->setUserHidden(false);
  screens.setPressedButtons({platform::MouseButton::left});
  // A drag running for 3 s also blocks the summon.
  controller->beginDrag();
  loop.advance(3);
  EXPECT_TRUE(summons.empty());
  controller->drag()->cancel();  // a drag's end checks again, 2 s later
  controller->setMode(Mode::panelOf(PanelKind::settings));
  // In panel mode even the drag end's check at 2 s summons nothing.
  loop.advance(3);
  EXPECT_TRUE(summons.empty());
}

TEST_F(PetWindow, NavigationStaysOnTheAppsPages) {
  struct Case {
    std::optional<std::string> url;
    bool allowed;
  };
  // Only the brindlow scheme with host app (lower case, with or without a path) or exactly
  // about:blank passes. No URL, an empty string, other hosts, letter-case changes and other
  // schemes are refused.
  const std::vector<Case> cases{
      {"brindlow://app/index.html", true},
      {"brindlow://app", true},
      {"brindlow://app/sub/page.html?x=1#y", true},
      {"about:blank", true},
      {std::nullopt, false},
      {"", false},
      {"brindlow://other/index.html", false},
      {"brindlow://APP/index.html", false},
      {"Brindlow://app/index.html", false},
      {"brindlow:app", false},
      {"brindlow:///index.html", false},
      {"about:srcdoc", false},
      {"about:blank#top", false},
      {"https://app/index.html", false},
      {"file:///etc/passwd", false},
      {"javascript:alert(1)", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.url.value_or("(none)"));
    EXPECT_EQ(web->decide(c.url), c.allowed);
  }
}

TEST_F(PetWindow, CommitAndCrashClearTheHitRectsAndReport) {
  controller->applyPetFrame(kOnScreen);
  int navigated = 0;
  int terminated = 0;
  controller->onWebNavigated = [&] { ++navigated; };
  controller->onWebTerminated = [&] { ++terminated; };
  std::vector<std::string> phases;
  controller->drag()->onEvent = [&](const DragEvent& e) { phases.push_back(e.phase); };

  // The pointer sits inside the pet box, so a full-box hit rect makes the panel take clicks.
  screens.setPointer({650, 750});
  controller->hitTester()->setRects({{0, 0, 200, 200}});
  EXPECT_FALSE(panel->clickThrough());
  // A commit clears the hit rects, restores click-through and calls onWebNavigated without
  // logging.
  web->commit();
  EXPECT_TRUE(controller->hitTester()->rects.empty());
  EXPECT_TRUE(panel->clickThrough());
  EXPECT_EQ(navigated, 1);
  EXPECT_TRUE(log.lines().empty());

  controller->hitTester()->setRects({{0, 0, 200, 200}});
  screens.setPressedButtons({platform::MouseButton::left});
  controller->beginDrag();
  // A content-process crash also cancels the running drag, clears the rects and logs one line.
  web->terminateWebProcess();
  EXPECT_EQ(phases, std::vector<std::string>{"cancel"});
  EXPECT_TRUE(controller->hitTester()->rects.empty());
  EXPECT_TRUE(panel->clickThrough());
  EXPECT_EQ(terminated, 1);
  EXPECT_EQ(log.lines(), std::vector<std::string>{"web: content process terminated"});
}

TEST_F(PetWindow, StopCancelsEverythingAndDetachesTheWebView) {
  controller->applyPetFrame(kMostlyOff);
  loop.advance(1.0 / 60);
  controller->applyPetFrame({1240, 691, 200, 200});
  controller->setUserHidden(true);
  controller->setUserHidden(false, 10);
  controller->setUserHidden(true, 10);
  // At this point timers are pending from the off-screen check, the burst's wide window and the
  // hide.
  ASSERT_GT(loop.pendingTimers(), 0u);
  controller->hitTester()->start();
  // stop() cancels every timer and detaches the navigation handlers. It also stops loading once
  // and removes the hit tester's global monitor, and later scale changes send no reports.
  controller->stop();
  EXPECT_EQ(loop.pendingTimers(), 0u);
  EXPECT_FALSE(web->hasNavigationHandlers());
  EXPECT_EQ(web->stopLoadingCount(), 1);
  EXPECT_FALSE(controller->hitTester()->hasGlobalMonitor());
  panel->changeBackingScale(1);
  EXPECT_TRUE(windowReports.empty());
}

TEST_F(PetWindow, StopDuringADragLeavesNoCheckBehind) {
  controller->applyPetFrame(kMostlyOff);
  std::vector<std::string> phases;
  controller->drag()->onEvent = [&](const DragEvent& e) { phases.push_back(e.phase); };
  screens.setPressedButtons({platform::MouseButton::left});
  controller->beginDrag();
  ASSERT_TRUE(controller->drag()->active());
  // Stopping cancels the drag without arming the drag-end check, so nothing fires in the next 10
  // s.
  controller->stop();
  EXPECT_EQ(phases, std::vector<std::string>{"cancel"});
  EXPECT_EQ(loop.pendingTimers(), 0u);
  loop.advance(10);
  EXPECT_TRUE(summons.empty());
}

TEST_F(PetWindow, PendingWorkDiesWithTheController) {
  controller->applyPetFrame(kMostlyOff);
  loop.advance(1.0 / 60);
  controller->applyPetFrame({1240, 691, 200, 200});
  controller->setUserHidden(true);
  // Destroying the controller releases the panel and web view and cancels its timers. Two hours
  // then pass, beyond both the unhide and any summon, with nothing firing.
  controller.reset();
  EXPECT_EQ(windows.panel(), nullptr);
  EXPECT_EQ(engine.webView(), nullptr);
  EXPECT_EQ(loop.pendingTimers(), 0u);
  loop.advance(7200);
  EXPECT_TRUE(summons.empty());
}

}  // namespace
}  // namespace brindlow
