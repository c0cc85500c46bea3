/*
 * Drags the pet panel by keeping the offset between the pointer and the panel's top-left corner,
 * taken at `begin`. On each dragged event from the local or global mouse monitor, it places the
 * panel at pointer minus offset. Events arrive through a weak callback posted on the main loop, so
 * a destroyed controller receives none. `finish` cancels both monitors, reports the final position
 * and then runs `onFinish`.
 */
#include "window/DragController.h"

#include <cmath>
#include <cstdlib>
#include <utility>

#include "geometry/ScreenGeometry.h"
#include "platform/PetPanel.h"
#include "platform/Screens.h"
#include "platform/WeakCallback.h"

namespace brindlow {
namespace {

GPoint minus(GPoint a, GPoint b) { return {a.x - b.x, a.y - b.y}; }

}  // namespace

DragController::DragController(platform::MainLoop& loop, platform::Screens& screens, platform::MouseMonitor& monitor)
    : loop_(loop), screens_(screens), monitor_(monitor) {}

DragController::~DragController() = default;

// Every reported timestamp goes through here: 2.0 s becomes 2000.
double DragController::milliseconds(platform::Seconds t) { return std::round(t * 1000.0); }

void DragController::begin() {
  // A second `begin` during a drag is ignored, keeping the first offset and monitors.
  if (active_) return;
  auto p = panel.lock();
  // With no panel, or a hidden one, nothing is reported and `onFinish` does not run.
  if (!p || !p->isVisible()) return;
  const GRect frame = p->frame();
  // For example, a pointer at (120,80) over a frame at (100,50) gives an offset of (20,30); a
  // later pointer at (200,200) puts the origin at (180,170).
  offset_ = minus(ScreenGeometry::mouseTopLeft(screens_), {frame.x, frame.y});
  // Set before the button check, so the immediate `finish` below reports an end for this drag.
  active_ = true;
  if (!screens_.pressedMouseButtons().contains(platform::MouseButton::left)) {
    // No monitor is installed in this case; the end carries the panel's unmoved origin.
    finish(DragPhase::end, loop_.uptime());  // the press is already over
    return;
  }
  const auto handler = weakCallback(weak_from_this(), loop_,
                                    [](DragController& d, const platform::MouseEvent& event) { d.handle(event); });
  // A refused monitor stays absent; the other one or a cancel still ends the drag.
  if (auto local = monitor_.addLocalMonitor(monitoredTypes, handler)) localMonitor_ = std::move(*local);
  if (auto global = monitor_.addGlobalMonitor(monitoredTypes, handler)) globalMonitor_ = std::move(*global);
}

void DragController::handle(const platform::MouseEvent& event) {
  if (!active_) return;
  switch (event.type) {
    case platform::MouseEventType::leftMouseUp:
      // The panel is placed before finishing, so the end event's origin, read from the frame,
      // includes this last step.
      if (auto p = panel.lock()) p->setFrameOrigin(minus(ScreenGeometry::mouseTopLeft(screens_), offset_));
      finish(DragPhase::end, event.timestamp);
      break;
    case platform::MouseEventType::mouseMoved:
      // The button was released without an up event reaching us.
      finish(DragPhase::end, event.timestamp);
      break;
    case platform::MouseEventType::leftMouseDragged:
      // The position is read from the screens at handling time, not from the event.
      move(DragPhase::move, event.timestamp);
      break;
  }
}

void DragController::move(DragPhase phase, platform::Seconds t) {
  auto p = panel.lock();
  if (!p) return;
  const GPoint pointer = ScreenGeometry::mouseTopLeft(screens_);
  const GPoint origin = minus(pointer, offset_);
  p->setFrameOrigin(origin);
  report(phase, pointer, origin, t);
}

void DragController::finish(DragPhase phase, platform::Seconds t) {
  // Holding this reference keeps the object alive for the remaining lines even if a callback
  // releases its last owner.
  auto keepAlive = weak_from_this().lock();  // onEvent may drop the last owner
  // The monitors are cancelled first, and `active_` is cleared, so no further event moves the
  // panel after the end is reported.
  localMonitor_.cancel();
  globalMonitor_.cancel();
  active_ = false;
  const GPoint cursor = ScreenGeometry::mouseTopLeft(screens_);
  GPoint origin = minus(cursor, offset_);
  // The panel's actual frame is reported when it still exists; the pointer-derived origin is used
  // only when the panel is gone.
  if (auto p = panel.lock()) origin = {p->frame().x, p->frame().y};
  report(phase, cursor, origin, t);
  // The local copy stays callable even if the callback replaces `onFinish`.
  if (auto done = onFinish) done();
}

void DragController::cancel() {
  // An idle controller reports nothing and does not run `onFinish`.
  if (active_) finish(DragPhase::cancel, loop_.uptime());
}

void DragController::report(DragPhase phase, GPoint cursor, GPoint origin, platform::Seconds t) {
  // The phase goes out as its raw name, such as "cancel", with the time in whole milliseconds.
  if (auto event = onEvent) event(DragEvent{std::string(rawValue(phase)), cursor, origin, milliseconds(t)});
}

}  // namespace brindlow
