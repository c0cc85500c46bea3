/*
 * Checks FakeMouseMonitor: global and local monitors receive only emitted events of their own kind
 * whose type is in their mask, and dropping a subscription records the removal with its kind and
 * mask.
 */
#include "platform/fake/FakeMouseMonitor.h"

#include <gtest/gtest.h>

#include <optional>
#include <vector>

namespace brindlow::fake {
namespace {

using platform::MouseEventType;

TEST(FakeMouseMonitor, DeliversByKindAndMaskAndRecordsRemovals) {
  FakeMouseMonitor monitor;
  std::vector<int> seen;
  auto moved = monitor.addGlobalMonitor({MouseEventType::mouseMoved}, [&](const platform::MouseEvent&) { seen.push_back(1); });
  const platform::MouseEventTypes dragTypes{MouseEventType::leftMouseUp, MouseEventType::mouseMoved,
                                            MouseEventType::leftMouseDragged};
  std::optional<platform::Subscription> drag;
  drag = monitor.addLocalMonitor(dragTypes, [&](const platform::MouseEvent& e) {
    seen.push_back(2);
    if (e.type == MouseEventType::leftMouseUp) drag.reset();  // removing itself while delivered
  });
  // Trace: the first emit is skipped because the global monitor wants only mouseMoved; the second
  // reaches the drag monitor, the third the move monitor, the fourth the drag monitor, which then
  // drops itself, and the fifth reaches nobody, giving {2, 1, 2}.
  monitor.emitGlobal(MouseEventType::leftMouseUp, 1);  // no global monitor wants it
  monitor.emitLocal(MouseEventType::leftMouseDragged, 2);
  monitor.emitGlobal(MouseEventType::mouseMoved, 3);
  monitor.emitLocal(MouseEventType::leftMouseUp, 4);
  monitor.emitLocal(MouseEventType::leftMouseUp, 5);
  EXPECT_EQ(seen, (std::vector<int>{2, 1, 2}));
  EXPECT_EQ(monitor.removed(), (std::vector<FakeMouseMonitor::Record>{{FakeMouseMonitor::Kind::local, dragTypes}}));
  EXPECT_EQ(monitor.liveCount(FakeMouseMonitor::Kind::global), 1u);
}

}  // namespace
}  // namespace brindlow::fake
