/*
 * Drives one pet panel through its two modes and keeps its hit tester, drag controller and web
 * view in step with it. The bridge supplies pet frames, standing lines, modes and drag starts. A
 * placement may widen the panel and move only the web view inside it, and a timer narrows it back
 * after a quiet spell. Hiding, unhiding, new screens, drags and placements arm an off-screen
 * timer, which asks for a summon when less than the required share of the pet is visible. Timers
 * and platform callbacks hold the controller weakly through weakCallback, so create must put it in
 * a shared_ptr before wire runs, and stop cancels that work.
 */
#include "window/PetWindowController.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <utility>

#include "geometry/ScreenGeometry.h"
#include "geometry/WindowLevel.h"
#include "model/AppOrigin.h"
#include "model/Constants.h"
#include "platform/MainThread.h"
#include "platform/PetPanel.h"
#include "platform/Screens.h"
#include "platform/WeakCallback.h"
#include "platform/WebEngine.h"
#include "platform/WebView.h"
#include "platform/WindowServer.h"
#include "util/Log.h"
#include "util/Url.h"
#include "window/DragController.h"
#include "window/HitTester.h"

namespace brindlow {
namespace {

constexpr GRect kPetBox{0, 0, PetBox::width, PetBox::height};
// Used for the panel when no screen is known at all.
constexpr GRect kFallbackScreen{0, 0, 1440, 900};
// Scale reported when neither the panel nor any screen gives one.
constexpr double kFallbackScale = 2.0;
// Each side must be within this of the pet box: a width of PetBox::width + 0.4 passes, and
// PetBox::width + 0.6 is dropped.
constexpr double kSizeTolerance = 0.5;
// A frame with |x| or |y| at or past this is dropped, as is a non-finite one.
constexpr double kCoordinateBound = 100000;
// Floor on the narrow timer, so a hold that has already run out still narrows on a later turn of
// the loop.
constexpr double kShortestNarrowDelay = 0.05;
// Off-screen check delays: after a placement, a return to pet mode or a drag; new screens; unhiding.
constexpr double kCheckAfterPlacement = 2.0;
constexpr double kCheckAfterScreens = 1.0;
constexpr double kCheckAfterUnhide = 0.5;

bool validPetFrame(const GRect& r) {
  return r.isFinite() && std::abs(r.w - PetBox::width) < kSizeTolerance &&
         std::abs(r.h - PetBox::height) < kSizeTolerance && std::abs(r.x) < kCoordinateBound &&
         std::abs(r.y) < kCoordinateBound;
}

// Calls a callback property through a copy, so the callback may replace or clear it.
template <class F, class... Args>
void call(const F& callback, Args&&... args) {
  if (auto f = callback) f(std::forward<Args>(args)...);
}

}  // namespace

std::shared_ptr<PetWindowController> PetWindowController::create(
    platform::MainLoop& loop, platform::Screens& screens, platform::WindowServer& windows,
    platform::WebEngine& engine, platform::MouseMonitor& mouse, std::shared_ptr<platform::WebViewConfig> config,
    bool onTop) {
  auto controller =
      std::make_shared<PetWindowController>(Private{}, loop, screens, windows, engine, mouse, std::move(config), onTop);
  // Wiring needs weak_from_this, which stays empty until make_shared owns the object, so it cannot
  // run in the constructor.
  controller->wire();
  return controller;
}

// lastPlaceAt_ starts at minus infinity, so the time since it is infinite and the first placement
// never counts as part of a burst.
PetWindowController::PetWindowController(Private, platform::MainLoop& loop, platform::Screens& screens,
                                         platform::WindowServer& windows, platform::WebEngine& engine,
                                         platform::MouseMonitor& mouse,
                                         std::shared_ptr<platform::WebViewConfig> config, bool onTop)
    : loop_(loop),
      screensSource_(screens),
      panel_(windows.createPetPanel()),
      hitTester_(std::make_shared<HitTester>(loop, screens, mouse)),
      drag_(std::make_shared<DragController>(loop, screens, mouse)),
      webView_(engine.createWebView(std::move(config))),
      onTop_(onTop),
      lastPlaceAt_(-std::numeric_limits<double>::infinity()) {}

PetWindowController::~PetWindowController() = default;

void PetWindowController::wire() {
  // Every callback runs on the controller while it lives; a gone one refuses navigation.
  auto on = [this, weak = weak_from_this()](auto action) { return weakCallback(weak, loop_, std::move(action)); };

  webView_->setNavigationHandlers(platform::NavigationHandlers{
      on([](PetWindowController&, const std::optional<std::string>& url) { return allowNavigation(url); }),
      on([](PetWindowController& c) { c.webDidCommit(); }),
      on([](PetWindowController& c) { c.webTerminated(); })});

  // The holder: the pet's box, carrying the web view.
  panel_->setWebView(*webView_);
  // The web view starts as the pet box at the panel's origin.
  panel_->setWebViewFrame(kPetBox, false);
  // Pointer activity inside the panel reruns the hit test with a fresh pointer reading.
  panel_->setPointerActivityHandler(on([](PetWindowController& c) { c.refreshHits(); }));
  panel_->setLayer(onTop_ ? levels::floating : levels::petBase);

  // The hit tester asks for the web frame, so a widened panel is tested against the pet's box
  // rather than the whole panel.
  hitTester_->panel = panel_;
  // No frame at all once the controller is gone, not an empty one.
  hitTester_->webFrame = on([](PetWindowController& c) { return std::optional<GRect>(c.webFrameOnScreen()); });

  drag_->panel = panel_;
  // A finished drag returns the hit tester to the rule for the current mode and checks the
  // off-screen state again.
  drag_->onFinish = on([](PetWindowController& c) { c.syncHitMode(); });

  // The reported window carries the backing scale, so a scale change is reported again; the
  // subscription lasts until stop clears tokens_.
  tokens_.push_back(panel_->onBackingPropertiesChanged(on([](PetWindowController& c) { c.reportWindow(); })));
}

void PetWindowController::assertMainThread() const { platform::assertMainThread(loop_); }

const std::vector<ScreenInfo>& PetWindowController::currentScreens(std::vector<ScreenInfo>& scratch) const {
  // The returned reference points into either screens_ or scratch, so the caller's scratch must
  // outlive its use.
  if (!screens_.empty()) return screens_;
  scratch = ScreenGeometry::screens(screensSource_);
  return scratch;
}

void PetWindowController::cancelDrag() { drag_->cancel(); }

void PetWindowController::clearHits() {
  // With no rects, the panel lets clicks through unless it is forced to accept them.
  hitTester_->rects.clear();
  hitTester_->update();
}

void PetWindowController::refreshHits() { hitTester_->update(); }

void PetWindowController::reportWindow() { call(onWindow, windowInfo()); }

void PetWindowController::reportShown(bool shown) { call(onShownChanged, shown); }

// ---- Geometry reads.

GRect PetWindowController::webFrameOnScreen() const {
  const GRect frame = panel_->frame();
  if (!wide_) return frame;
  // The holder lives in the content's bottom-up coordinates.
  const GRect holder = panel_->webViewFrame();
  // Example: panel (100, 50, 600, 300) and holder (120, 40, 200, 200) give holder.maxY() = 240, so
  // the box is at (220, 50 + 300 − 240 = 110, 200, 200).
  return {frame.x + holder.x, frame.y + frame.h - holder.maxY(), holder.w, holder.h};
}

GRect PetWindowController::panelScreenRect() const {
  // The screen is found from the pet's foot point moved up by one, or from the pointer while no
  // pet frame is known.
  const GPoint point = petFrame_ ? GPoint{petFrame_->x + PetBox::footX, petFrame_->y + PetBox::footY - 1}
                                 : ScreenGeometry::mouseTopLeft(screensSource_);
  std::vector<ScreenInfo> scratch;
  const auto& list = currentScreens(scratch);
  if (auto i = ScreenGeometry::screenIndex(point, list)) return list[*i].visible;
  return kFallbackScreen;
}

PetWindowController::VisibleFraction PetWindowController::visibleFraction() const {
  std::vector<ScreenInfo> scratch;
  const double fraction = ScreenGeometry::visibleFraction(webFrameOnScreen(), currentScreens(scratch));
  return {fraction, fraction >= enoughOnScreen};
}

WindowInfo PetWindowController::windowInfo() const {
  std::vector<ScreenInfo> scratch;
  const auto& list = currentScreens(scratch);
  const GRect frame = webFrameOnScreen();
  double scale = kFallbackScale;
  // Scale comes from the panel's own backing scale first, then from the first screen, then from
  // kFallbackScale.
  if (auto own = panel_->backingScale()) {
    scale = *own;
  } else if (!list.empty()) {
    scale = list.front().scale;  // the main screen
  }
  return {mode_.isPet() ? "pet" : "panel", frame, scale, ScreenGeometry::screenKeyAtCentre(frame, list)};
}

bool PetWindowController::allowNavigation(const std::optional<std::string>& url) {
  if (!url) return false;
  auto parsed = parseUrl(*url);
  if (!parsed) return false;
  // The app's scheme loads only from the app's host, and about: only as exactly about:blank; any
  // other scheme, and any URL that fails to parse, is refused.
  if (parsed->scheme == AppOrigin::scheme) return parsed->host == AppOrigin::host;
  if (parsed->scheme == "about") return *url == "about:blank";
  return false;
}

// ---- Wide window.

void PetWindowController::narrow() {
  // Any pending narrow is cancelled, whether or not the panel is wide.
  narrowWork_.cancel();
  if (!wide_) return;
  wide_.reset();
  // Only the holder moves back to the origin, and it keeps its size; the panel frame is left to
  // the callers, which set it right after.
  GRect holder = panel_->webViewFrame();
  holder.x = 0;
  holder.y = 0;
  panel_->setWebViewFrame(holder, false);
}

void PetWindowController::collapseWide() {
  if (!wide_) return;
  narrow();
  // The pet frame is put back only in pet mode, and only once one is known.
  if (mode_.isPet() && petFrame_) panel_->setFrame(*petFrame_, false);
  hitTester_->update();
}

void PetWindowController::placeWide(const GRect& pet, const GRect& wide) {
  // The panel is resized only when the wide rect changes, so later placements within one wide
  // window move only the web view.
  if (wide_ != wide) {
    wide_ = wide;
    panel_->setFrame(wide, false);
  }
  // The pet's offset inside the wide rect is snapped using the panel's backing scale, or 1 when it
  // has none.
  const GPoint offset = ScreenGeometry::snapOffset(pet, wide, panel_->backingScale().value_or(1));
  const GRect holder = panel_->webViewFrame();
  // Example: wide.h 400, offset.y 150 and a pet height of 200 put the holder's bottom edge at 50
  // in bottom-up coordinates.
  const double holderY = wide.h - offset.y - PetBox::height;  // bottom-up
  if (holder.x != offset.x || holder.y != holderY) {
    panel_->setWebViewFrame({offset.x, holderY, PetBox::width, PetBox::height}, false);
  }
  scheduleNarrow();
}

void PetWindowController::scheduleNarrow() {
  if (narrowWork_.isPending()) return;
  // A pending timer keeps its deadline; otherwise the timer fires when the hold after the last
  // placement ends, and never sooner than kShortestNarrowDelay. Example: lastPlaceAt_ 10.0, hold H
  // and uptime 10.2 give a delay of H − 0.2.
  const double delay = std::max(lastPlaceAt_ + WideWindow::hold - loop_.uptime(), kShortestNarrowDelay);
  narrowWork_ = loop_.scheduleAfter(
      delay, weakCallback(weak_from_this(), loop_, [](PetWindowController& c) { c.narrowIfIdle(); }));
}

void PetWindowController::narrowIfIdle() {
  assertMainThread();
  narrowWork_ = {};
  if (!wide_) return;
  // A placement made since the timer was armed extends the hold, so the timer is armed again
  // instead of narrowing.
  if (loop_.uptime() - lastPlaceAt_ < WideWindow::hold) {
    scheduleNarrow();
    return;
  }
  narrow();
  if (mode_.isPet() && petFrame_) panel_->setFrame(*petFrame_, false);
  hitTester_->update();
}

void PetWindowController::setStandingLine(std::optional<SurfaceLine> line) {
  // An unchanged line keeps the wide window.
  if (line == standingLine_) return;
  standingLine_ = line;
  collapseWide();
}

// ---- Placement.

void PetWindowController::applyPetFrame(GRect r) {
  // An invalid frame leaves both petFrame_ and the panel untouched.
  if (!validPetFrame(r)) {
    warnOnce("pet.frame", "pet.frame: wrong size or value, ignored");
    return;
  }
  petFrame_ = r;
  if (!mode_.isPet() || drag_->active()) return;  // placed later, on entering pet mode or collapsing

  // Keeps the controller alive through this call, even if a reported callback drops its last
  // owner.
  auto keepAlive = shared_from_this();
  const platform::Seconds now = loop_.uptime();
  // A placement less than WideWindow::burst after the previous one is passed to chooseWide as part
  // of a run of placements.
  const platform::Seconds since = now - lastPlaceAt_;
  lastPlaceAt_ = now;

  std::vector<ScreenInfo> scratch;
  // Widening is allowed only when the panel is on top, has been shown once, and is not hidden by
  // the user.
  const bool allowed = onTop_ && shownOnce_ && !userHidden_;
  const auto wide = ScreenGeometry::chooseWide(r, currentScreens(scratch), standingLine_, wide_,
                                               since < WideWindow::burst, allowed);
  if (wide) {
    placeWide(r, *wide);
  } else {
    narrow();
    panel_->setFrame(r, false);
  }

  // The first valid placement in pet mode is what first shows the panel; a user hide in force
  // keeps it hidden, but it still counts as shown once.
  if (!shownOnce_) {
    shownOnce_ = true;
    if (!userHidden_) panel_->show();
    reportShown(!userHidden_);
  }
  // The panel moved under a pointer that stayed still, so the last pointer reading is reused.
  hitTester_->updateAfterMove();
  scheduleOffscreenCheck(kCheckAfterPlacement);
}

// ---- Modes.

void PetWindowController::setMode(Mode m) {
  // Switching from pet to pet does nothing; a switch to panel mode always lays the panel out
  // again, even for the same panel kind.
  if (m.isPet() && mode_.isPet()) return;
  auto keepAlive = shared_from_this();
  cancelDrag();
  // The drag, the hits and the wide window are undone before mode_ changes, while the old mode
  // still holds.
  clearHits();
  narrow();
  mode_ = m;

  if (m.isPet()) {
    const bool wasKey = panel_->hasKeyboard();
    panel_->setKeyboardAllowed(false);
    panel_->setLayer(onTop_ ? levels::floating : levels::petBase);
    GRect frame;
    // With no known pet frame, the pet starts at the bottom of the screen under the pointer, at
    // its horizontal middle.
    if (petFrame_) {
      frame = *petFrame_;
    } else {
      const GRect area = panelScreenRect();
      frame = ScreenGeometry::petFrameAtBottom(area.midX(), area);
    }
    panel_->setFrame(frame, true);
    panel_->setWebViewFrame(kPetBox, false);
    // In pet mode, clicks land only on the page's rects, and near reports resume.
    hitTester_->setForceAccept(false);
    hitTester_->nearEnabled = true;
    if (wasKey && panel_->isVisible()) {
      // Ordering out and back in is how a panel stops being key while staying on screen.
      panel_->hide();
      panel_->show();
    }
    scheduleOffscreenCheck(kCheckAfterPlacement);
  } else {
    // Panel mode frames the panel on the screen under the pet or the pointer, makes the web view
    // fill its content, and lets the whole panel take clicks.
    const GRect frame = ScreenGeometry::panelFrame(panelScreenRect());
    panel_->setKeyboardAllowed(true);
    panel_->setLayer(levels::floating);
    panel_->setFrame(frame, true);
    panel_->setWebViewFrame(panel_->contentBounds(), true);
    hitTester_->setForceAccept(true);
    hitTester_->nearEnabled = false;
    if (!userHidden_) {
      panel_->show();
      panel_->takeKeyboard();
    }
    // Entering panel mode before any placement also counts as the first show.
    if (!shownOnce_) {
      shownOnce_ = true;
      reportShown(!userHidden_);
    }
  }
  reportWindow();
}

void PetWindowController::setOnTop(bool onTop) {
  onTop_ = onTop;
  // Turning on top keeps any wide window; turning it off gives the window up, since widening needs
  // onTop_.
  if (onTop) {
    if (mode_.isPet()) panel_->setLayer(levels::floating);
    return;
  }
  collapseWide();
  if (mode_.isPet()) panel_->setLayer(levels::petBase);
}

void PetWindowController::setFullScreenAux(bool aux) {
  // The flags are read, changed and written back, so the other workspace flags stay as they were.
  platform::WorkspaceBehavior behavior = panel_->workspaceBehavior();
  behavior.besideFullscreen = aux;
  panel_->setWorkspaceBehavior(behavior);
}

// ---- Hiding and screens.

void PetWindowController::setUserHidden(bool hidden, double seconds) {
  auto keepAlive = shared_from_this();
  // Each call replaces any pending unhide timer.
  unhideWork_.cancel();
  userHidden_ = hidden;
  if (!hidden) {
    // Unhiding before the first show shows nothing; the first placement or panel mode does that.
    if (shownOnce_) {
      panel_->show();
      scheduleOffscreenCheck(kCheckAfterUnhide);
    }
  } else {
    cancelDrag();
    collapseWide();
    panel_->hide();
    // The unhide is timed by wall-clock time. The task empties its own handle first, so the cancel
    // at the top of setUserHidden has nothing to cancel.
    unhideWork_ = loop_.scheduleAtWallTime(loop_.now() + seconds,
                                           weakCallback(weak_from_this(), loop_, [](PetWindowController& c) {
                                             c.unhideWork_ = {};
                                             c.setUserHidden(false);
                                           }));
  }
  hitTester_->update();
  // Being shown is reported only after the first show.
  reportShown(!hidden && shownOnce_);
}

void PetWindowController::setScreens(std::vector<ScreenInfo> screens) {
  auto keepAlive = shared_from_this();
  screens_ = std::move(screens);
  collapseWide();
  if (!mode_.isPet()) {
    // In panel mode, the panel is framed again for the screen now under the pet or the pointer.
    panel_->setFrame(ScreenGeometry::panelFrame(panelScreenRect()), true);
    reportWindow();
  }
  scheduleOffscreenCheck(kCheckAfterScreens);
}

// ---- Off-screen recovery.

void PetWindowController::scheduleOffscreenCheck(double delay) {
  // Only a pet that has been shown and is not hidden gets checked.
  if (!mode_.isPet() || !shownOnce_ || userHidden_) return;
  // If enough of the pet is on screen now, any pending check is dropped.
  if (visibleFraction().enough) {
    offscreenWork_.cancel();
    return;
  }
  if (offscreenWork_.isPending()) return;  // keeps its deadline
  offscreenWork_ = loop_.scheduleAfter(
      delay, weakCallback(weak_from_this(), loop_, [](PetWindowController& c) { c.summonIfOffscreen(); }));
}

void PetWindowController::summonIfOffscreen() {
  assertMainThread();
  offscreenWork_ = {};
  // The conditions are checked again when the timer fires; a drag in progress or a user hide skips
  // the summon.
  if (!mode_.isPet() || drag_->active() || userHidden_) return;
  if (visibleFraction().enough) return;
  // The summon carries the current pointer position.
  call(onSummonNeeded, ScreenGeometry::mouseTopLeft(screensSource_));
}

// ---- Dragging.

void PetWindowController::beginDrag() {
  if (!mode_.isPet() || !shownOnce_ || userHidden_) return;
  auto keepAlive = shared_from_this();
  // The wide window is given up first, so the drag moves the pet-sized panel, and forced accept
  // stops the panel letting clicks through while the drag runs.
  collapseWide();
  hitTester_->setForceAccept(true);
  drag_->begin();
  // A drag that could not start (the panel is not on screen) must not leave the panel catching
  // every click; one that ended at once has already synced through onFinish.
  if (!drag_->active()) hitTester_->setForceAccept(!mode_.isPet());
}

void PetWindowController::syncHitMode() {
  // Pet mode tests clicks against the page's rects, and panel mode takes them all; the check
  // follows because a drag can leave the pet off screen.
  hitTester_->setForceAccept(!mode_.isPet());
  scheduleOffscreenCheck(kCheckAfterPlacement);
}

// ---- The page.

void PetWindowController::webDidCommit() {
  assertMainThread();
  auto keepAlive = shared_from_this();
  cancelDrag();
  // The old page's rects do not belong to the new page, so they are cleared, and a drag over the
  // old page ends.
  clearHits();
  call(onWebNavigated);
}

void PetWindowController::webTerminated() {
  assertMainThread();
  auto keepAlive = shared_from_this();
  logError("web: content process terminated");
  cancelDrag();
  clearHits();
  call(onWebTerminated);
}

void PetWindowController::stop() {
  auto keepAlive = shared_from_this();
  // Dropping the subscriptions ends the backing-scale reports.
  tokens_.clear();
  // The drag goes first: its end schedules an off-screen check, which must not outlive the stop.
  cancelDrag();
  offscreenWork_.cancel();
  unhideWork_.cancel();
  narrowWork_.cancel();
  hitTester_->stop();
  // The handlers are removed before the load stops, so the web view no longer calls back into the
  // controller.
  webView_->setNavigationHandlers(std::nullopt);
  webView_->stopLoading();
}

}  // namespace brindlow
