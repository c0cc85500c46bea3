/*
 * Decides, on each pointer move or panel change, whether the pet panel catches clicks, and reports
 * the pointer while it is near the pet's frame. The page supplies hit rects through setRects, and
 * they are tested against the frame the webFrame callback gives, or the panel's own frame when it
 * gives none; forced accept makes the whole visible panel catch clicks. Near reports are throttled
 * to fifteen a second with one trailing report, and leaving sends a single empty report. The panel
 * is held weakly, so all work stops once it is gone; start installs a global mouse-moved monitor,
 * and stop cancels it and any trailing report.
 */
#include "window/HitTester.h"

#include <cstdlib>
#include <utility>

#include "geometry/ScreenGeometry.h"
#include "platform/MouseMonitor.h"
#include "platform/PetPanel.h"
#include "platform/Screens.h"
#include "platform/WeakCallback.h"
#include "util/Log.h"
#include "window/HitTest.h"

namespace brindlow {
namespace {

// Shortest gap between two near reports, so at most fifteen go out each second.
constexpr platform::Seconds kNearInterval = 1.0 / 15.0;

}  // namespace

HitTester::HitTester(platform::MainLoop& loop, platform::Screens& screens, platform::MouseMonitor& monitor)
    : loop_(loop), screens_(screens), monitor_(monitor) {}

HitTester::~HitTester() = default;

void HitTester::setForceAccept(bool accept) {
  if (forceAccept_ == accept) return;
  forceAccept_ = accept;
  update();
}

GRect HitTester::currentWebFrame(const platform::PetPanel& p) const {
  if (webFrame) {
    if (auto frame = webFrame()) return *frame;
  }
  return p.frame();
}

void HitTester::setRects(const std::vector<GRect>& pageRects) {
  auto p = panel.lock();
  if (!p) return;
  const GRect frame = currentWebFrame(*p);
  // Rects are checked against the web frame's size, and bad or extra ones are dropped; the warning
  // is logged only once under its key.
  auto sanitized = HitTest::sanitize(pageRects, frame.w, frame.h);
  if (sanitized.dropped) warnOnce("hit.rects", "hit.rects: dropped invalid or extra rects");
  rects = std::move(sanitized.kept);
  update();
}

GPoint HitTester::readPointer() {
  lastPointer_ = ScreenGeometry::mouseTopLeft(screens_);
  return *lastPointer_;
}

void HitTester::update() {
  if (panel.expired()) return;
  evaluate(readPointer());
}

void HitTester::updateAfterMove() {
  if (panel.expired()) return;
  // After a panel move the pointer itself has not moved, so the last reading is reused when there
  // is one.
  evaluate(lastPointer_ ? *lastPointer_ : readPointer());
}

void HitTester::evaluate(GPoint pointer) {
  auto p = panel.lock();
  if (!p) return;
  const GRect frame = currentWebFrame(*p);
  const bool accept = p->isVisible() && (forceAccept_ || HitTest::contains(rects, pointer, frame));
  // Click-through changes only when it disagrees with the result: accepting clicks needs
  // clickThrough to be false.
  if (p->clickThrough() == accept) p->setClickThrough(!accept);
  updateNear(p.get(), pointer, frame);
}

void HitTester::updateNear(const platform::PetPanel* p, GPoint pointer, GRect frame) {
  if (!onPointerNear) return;
  const bool near = nearEnabled && !forceAccept_ && p && p->isVisible() && HitTest::isNear(pointer, frame);
  if (!near) {
    if (!nearInside_) return;
    nearInside_ = false;
    nearTrailing_.cancel();
    auto report = onPointerNear;  // the callback may replace itself
    report(std::nullopt);
    return;
  }
  nearInside_ = true;
  const platform::Seconds now = loop_.uptime();
  // Example: a report sent at uptime 1.00 and a move at 1.03 give a wait of about 0.037 s, so one
  // trailing report is armed, and moves before it fires arm nothing more.
  const platform::Seconds wait = lastNearSent_ + kNearInterval - now;
  if (wait <= 0) {
    lastNearSent_ = now;
    nearTrailing_.cancel();
    auto report = onPointerNear;
    report(pointer);
  } else if (!nearTrailing_.isPending()) {
    nearTrailing_ =
        loop_.scheduleAfter(wait, weakCallback(weak_from_this(), loop_, [](HitTester& t) { t.trailingFired(); }));
  }
}

void HitTester::trailingFired() {
  // The handle is emptied first so that updateNear below may arm a new trailing report.
  nearTrailing_ = {};
  if (!nearInside_) return;
  auto p = panel.lock();
  if (!p) return;
  const GPoint pointer = readPointer();
  const GRect frame = currentWebFrame(*p);
  // Zeroing the last send time lets the report go out now, with the pointer read when the timer
  // fires rather than when it was scheduled.
  lastNearSent_ = 0;
  updateNear(p.get(), pointer, frame);
}

void HitTester::start() {
  // A second start while a monitor is installed does nothing.
  if (globalMonitor_) return;
  auto added = monitor_.addGlobalMonitor({platform::MouseEventType::mouseMoved},
                                         weakCallback(weak_from_this(), loop_, [](HitTester& t) { t.update(); }));
  if (added) globalMonitor_ = std::move(*added);
}

void HitTester::stop() {
  globalMonitor_.cancel();
  nearTrailing_.cancel();
}

}  // namespace brindlow
