/*
 * Drives AppWindows with a fake main loop, window list, mouse monitor, workspace and process info,
 * checking when it reads the window list and when it reports through onChange. Watching starts
 * when followSurface gets a window surface in windows mode. It then installs global mouse
 * monitors, workspace observers and one timer whose idle wait backs off from 1 s to 4 s while the
 * list stays the same. Mouse releases, drags, workspace events and key batches bring a read
 * forward, each limited by its own gap since the last read. Each read is compared with a baseline
 * set by list() and by earlier reports, so only differences reach onChange.
 */
#include "services/AppWindows.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/fake/FakeCapabilities.h"
#include "platform/fake/FakeMainLoop.h"
#include "platform/fake/FakeMouseMonitor.h"
#include "platform/fake/FakeProcessInfo.h"
#include "platform/fake/FakeWindowList.h"
#include "platform/fake/FakeWorkspace.h"
#include "services/WindowWatchPace.h"
#include "support/LogCapture.h"

namespace brindlow {
namespace {

using platform::MouseEventType;
using platform::RawWindowEntry;

// Builds a window entry numbered `number` at (x, 20), sized 300 by 200, with every other field
// fixed; two entries then differ only by number or x, as when x moves from 10 to 50 to make a
// changed list.
RawWindowEntry window(int64_t number, double x = 10) {
  return RawWindowEntry{number, 77, platform::Layer::normal, std::nullopt, GRect{x, 20, 300, 200}};
}
// A window-kind surface, the only kind for which followSurface starts watching; onBottom below
// gives a screen-bottom surface, which stops it.
Surface onWindow() { return Surface{"w1", SurfaceKind::window, 10, 20, 300, "s"}; }
Surface onBottom() { return Surface{"b", SurfaceKind::screenBottom, 0, 900, 1440, "s"}; }

class AppWindowsTest : public ::testing::Test {
 protected:
  // Every report is kept in `reports` so tests can count them; the list starts with window 1,
  // which is what the first read sees.
  AppWindowsTest() {
    windows = std::make_shared<AppWindows>(loop, list, mouse, workspace, process, fake::kEveryCapability);
    windows->onChange = [this](const std::vector<AppWindow>& w) { reports.push_back(w); };
    windows->mode = GroundMode::windows;
    list.setEntries({window(1)});
  }

  // Starts watching and lets the first tick (1 s after the start) read.
  void startAndFirstTick() {
    windows->followSurface(onWindow());
    loop.advance(1.0);
    // Exactly one read shows that followSurface itself read nothing and that the read came from
    // the 1 s timer.
    ASSERT_EQ(list.reads(), 1u);
  }
  double sinceStart() const { return loop.uptime() - start; }

  test::LogCapture log;
  fake::FakeMainLoop loop;
  // Declared after loop because members initialise in declaration order, so loop exists when its
  // uptime is read here; sinceStart measures from this value.
  double start = loop.uptime();
  fake::FakeWindowList list;
  fake::FakeMouseMonitor mouse;
  fake::FakeWorkspace workspace;
  fake::FakeProcessInfo process;
  std::shared_ptr<AppWindows> windows;
  std::vector<std::vector<AppWindow>> reports;
};

TEST_F(AppWindowsTest, ListReadsOnlyInWindowsModeAndSetsTheBaseline) {
  for (auto mode : {GroundMode::bottom, GroundMode::placed}) {
    windows->mode = mode;
    EXPECT_TRUE(windows->list().empty());
  }
  // Outside windows mode list() returns empty without touching the window list.
  EXPECT_EQ(list.reads(), 0u);
  windows->mode = GroundMode::windows;
  EXPECT_EQ(windows->list(), (std::vector<AppWindow>{{1, 10, 20, 300, 200}}));
  // list() reads and converts the raw entries but schedules no tick; ticks come only from
  // followSurface.
  EXPECT_EQ(loop.pendingTimers(), 0u);
  // The page already has this list: the first tick reports nothing.
  windows->followSurface(onWindow());
  loop.advance(1.0);
  // Two reads: the one by list(), which also became the baseline, and the tick's.
  EXPECT_EQ(list.reads(), 2u);
  EXPECT_TRUE(reports.empty());
}

TEST_F(AppWindowsTest, HiddenProgramsAreHeardOnlyWhereTheDesktopHidesThem) {
  for (const bool hides : {true, false}) {
    platform::Capabilities capabilities;
    capabilities.hiddenApplications = hides;
    // Each pass builds a separate watcher with hiddenApplications set or cleared; hidden and
    // unhidden observers exist only when it is set, while the activation observer is added either
    // way.
    auto other = std::make_shared<AppWindows>(loop, list, mouse, workspace, process, capabilities);
    other->mode = GroundMode::windows;
    other->followSurface(onWindow());
    for (auto event : {platform::WorkspaceEvent::applicationHidden, platform::WorkspaceEvent::applicationUnhidden})
      EXPECT_EQ(workspace.observerCount(event), hides ? 1u : 0u) << hides;
    EXPECT_EQ(workspace.observerCount(platform::WorkspaceEvent::applicationActivated), 1u) << hides;
    // Stopping here removes this watcher's observers, so the next pass starts its counts from
    // zero.
    other->followSurface(onBottom());
  }
}

TEST_F(AppWindowsTest, FollowSurfaceStartsOnceOnAWindowAndStopsOtherwise) {
  windows->followSurface(onWindow());
  // A second call with a window surface keeps the running watch: still one observer per event, one
  // timer and the same two global monitors.
  windows->followSurface(onWindow());
  EXPECT_TRUE(windows->watching());
  EXPECT_EQ(mouse.liveCount(fake::FakeMouseMonitor::Kind::global), 2u);
  EXPECT_EQ(workspace.observerCount(platform::WorkspaceEvent::workspaceChanged), 1u);
  EXPECT_EQ(workspace.observerCount(platform::WorkspaceEvent::applicationEnded), 1u);
  EXPECT_EQ(loop.pendingTimers(), 1u);

  // A screen-bottom surface ends the monitors, the observers and the timer together.
  windows->followSurface(onBottom());
  EXPECT_FALSE(windows->watching());
  EXPECT_EQ(mouse.liveCount(fake::FakeMouseMonitor::Kind::global), 0u);
  EXPECT_EQ(workspace.observerCount(platform::WorkspaceEvent::workspaceChanged), 0u);
  EXPECT_EQ(loop.pendingTimers(), 0u);

  windows->followSurface(onWindow());
  // A mode change takes effect at the next followSurface call: in placed mode the same window
  // surface stops the watch.
  windows->mode = GroundMode::placed;
  windows->followSurface(onWindow());
  EXPECT_FALSE(windows->watching());
  windows->mode = GroundMode::windows;
  windows->followSurface(std::nullopt);
  EXPECT_FALSE(windows->watching());
  loop.advance(10);
  // Ten seconds pass without a read, so nothing from the earlier watches survived the stops.
  EXPECT_EQ(list.reads(), 0u);
}

TEST_F(AppWindowsTest, IdleIntervalGrowsToFourSecondsAndFallsBackOnAChange) {
  startAndFirstTick();
  EXPECT_EQ(reports.size(), 1u);  // the first list differs from the empty baseline
  std::vector<double> readsAt;
  list.setEntries({window(1)});
  for (int i = 0; i < 4; ++i) {
    // Advances exactly to the pending deadline so each pass performs one read.
    loop.advance(*loop.nextDeadline() - loop.uptime());
    readsAt.push_back(sinceStart());
  }
  // 1 s after the changed first read, then 2, 4, 4.
  EXPECT_EQ(readsAt, (std::vector<double>{2, 4, 8, 12}));
  // idle() is the current wait between unchanged reads; it doubles from 1 s and stops at 4.
  EXPECT_DOUBLE_EQ(windows->idle(), 4.0);
  EXPECT_EQ(reports.size(), 1u);

  // Moving the window to x = 50 makes the read due 4 s after the one at 12 differ; it is reported
  // and the wait drops back to 1 s.
  list.setEntries({window(1, 50)});
  loop.advance(4);
  EXPECT_EQ(reports.size(), 2u);
  EXPECT_EQ(reports.back(), (std::vector<AppWindow>{{1, 50, 20, 300, 200}}));
  EXPECT_DOUBLE_EQ(windows->idle(), 1.0);
  EXPECT_EQ(*loop.nextDeadline() - loop.uptime(), 1.0);
}

TEST_F(AppWindowsTest, MouseReleaseWaitsOutTheEventGap) {
  startAndFirstTick();
  const double read = loop.uptime();
  // The event gap is counted from the last read: a release 62.5 ms after it is held until read +
  // 0.2.
  loop.advance(0.0625);
  mouse.emitGlobal(MouseEventType::leftMouseUp, loop.uptime());
  // No read at the release itself, since it falls inside the gap.
  EXPECT_EQ(list.reads(), 1u);
  EXPECT_NEAR(*loop.nextDeadline() - read, 0.2, 1e-9);  // 0.1375 s after the release
  loop.advance(0.2 - 0.0625);
  EXPECT_EQ(list.reads(), 2u);

  // Released well after the last read: reads at once.
  loop.advance(0.3);
  // The last read was 0.3 s ago, past the 0.2 s gap.
  mouse.emitGlobal(MouseEventType::leftMouseUp, loop.uptime());
  EXPECT_EQ(list.reads(), 3u);
}

TEST_F(AppWindowsTest, DragsAndSwitchesAreThrottledByTheirGaps) {
  startAndFirstTick();
  // A drag at 60 events a second for one second reads at most 15 times.
  for (int i = 0; i < 64; ++i) {
    // Each drag event carries the current uptime; reads are spaced by the drag gap rather than
    // made once per event.
    mouse.emitGlobal(MouseEventType::leftMouseDragged, loop.uptime());
    loop.advance(1.0 / 64);
  }
  // One read either side of 15 is accepted, since the 64 events and the throttle need not line up.
  EXPECT_GE(list.reads(), 1u + 14u);
  EXPECT_LE(list.reads(), 1u + 16u);

  // Five quiet seconds put the last read outside every gap before the workspace events.
  loop.advance(5);
  const size_t before = list.reads();
  // Activation reads at once; the workspace change right after it is postponed until its gap has
  // passed, within 0.25 s.
  workspace.emit(platform::WorkspaceEvent::applicationActivated);
  workspace.emit(platform::WorkspaceEvent::workspaceChanged);
  EXPECT_EQ(list.reads(), before + 1);  // the second is within the event gap
  loop.advance(0.25);
  EXPECT_EQ(list.reads(), before + 2);
}

TEST_F(AppWindowsTest, KeyBatchesUseTheKeyGap) {
  startAndFirstTick();
  const double read = loop.uptime();
  loop.advance(0.25);
  // A key batch asks for a read no sooner than the key gap after the last read: asked 0.25 s after
  // it, the read is set for read + 1.0.
  windows->throttle(WindowWatchPace::keyGap);
  EXPECT_NEAR(*loop.nextDeadline() - read, 1.0, 1e-9);
  windows->stop();
  // After stop, throttle starts no timer.
  windows->throttle(WindowWatchPace::keyGap);
  EXPECT_EQ(loop.pendingTimers(), 0u);
}

TEST_F(AppWindowsTest, ScheduleKeepsTheEarlierDeadline) {
  windows->followSurface(onWindow());  // a tick is due in 1 s
  // A later request does not push back the pending tick, an earlier one replaces it, and a single
  // timer remains.
  windows->schedule(2.0);
  EXPECT_EQ(*loop.nextDeadline() - start, 1.0);
  windows->schedule(0.5);
  EXPECT_EQ(*loop.nextDeadline() - start, 0.5);
  EXPECT_EQ(loop.pendingTimers(), 1u);
  loop.advance(0.5);
  EXPECT_EQ(list.reads(), 1u);
}

TEST_F(AppWindowsTest, StopEndsEveryTriggerAndKeepsTheBaseline) {
  startAndFirstTick();
  // After stop, mouse releases, workspace events, a direct tick() and ten seconds of timers all
  // leave the read count at one.
  windows->stop();
  mouse.emitGlobal(MouseEventType::leftMouseUp, loop.uptime());
  workspace.emit(platform::WorkspaceEvent::applicationHidden);
  windows->tick();
  loop.advance(10);
  EXPECT_EQ(list.reads(), 1u);
  // Watching again with the same windows reports nothing new.
  windows->followSurface(onWindow());
  loop.advance(1);
  // The restart reads at its 1 s tick, but the list matches the baseline kept through stop, so
  // there is still one report.
  EXPECT_EQ(list.reads(), 2u);
  EXPECT_EQ(reports.size(), 1u);
}

TEST_F(AppWindowsTest, RefusedMonitorsLeaveTheIdleTicks) {
  // With monitors refused no global mouse monitor exists, yet the 1 s idle tick still reads.
  mouse.setRefuseMonitors(true);
  windows->followSurface(onWindow());
  EXPECT_EQ(mouse.liveCount(fake::FakeMouseMonitor::Kind::global), 0u);
  loop.advance(1);
  EXPECT_EQ(list.reads(), 1u);
}

TEST_F(AppWindowsTest, UnavailableListReportsEmptyOnceAndLogsOnce) {
  startAndFirstTick();
  // Both later reads fail; only the first reports the empty list, and a single line is logged for
  // the two.
  list.setUnavailable();
  loop.advance(1);
  loop.advance(2);
  EXPECT_EQ(list.reads(), 3u);
  ASSERT_EQ(reports.size(), 2u);
  EXPECT_TRUE(reports.back().empty());
  EXPECT_EQ(log.lines(), std::vector<std::string>{"windows: window list unavailable"});
}

TEST_F(AppWindowsTest, NothingRunsOnceTheWatcherIsGone) {
  windows->followSurface(onWindow());
  // Dropping the only owner ends the watch: the mouse, workspace and timer callbacks that follow
  // read nothing.
  windows.reset();
  mouse.emitGlobal(MouseEventType::leftMouseUp, loop.uptime());
  workspace.emit(platform::WorkspaceEvent::applicationActivated);
  loop.advance(5);
  EXPECT_EQ(list.reads(), 0u);
}

TEST_F(AppWindowsTest, AReportMayStopOrDropTheWatcher) {
  // The listener switches to a bottom surface while its report is delivered; the watch ends and
  // leaves no timer.
  windows->onChange = [this](const std::vector<AppWindow>&) { windows->followSurface(onBottom()); };
  windows->followSurface(onWindow());
  loop.advance(1);
  EXPECT_FALSE(windows->watching());
  EXPECT_EQ(loop.pendingTimers(), 0u);

  // A listener that asks for the list again still holds the list it was given.
  windows->onChange = [this](const std::vector<AppWindow>& w) {
    // The listener changes the entries and calls list(), which reads the three new windows while w
    // still holds window 2; that call also makes the three-window list the baseline.
    list.setEntries({window(3), window(4), window(5)});
    EXPECT_EQ(windows->list().size(), 3u);
    EXPECT_EQ(w, (std::vector<AppWindow>{{2, 10, 20, 300, 200}}));
  };
  // Window 2 differs from window 1, the list reported in the step above, so the first tick reports
  // it.
  list.setEntries({window(2)});
  windows->followSurface(onWindow());
  loop.advance(1);
  windows->followSurface(onBottom());

  // The listener destroys the watcher inside its own report; nothing may use it afterwards and no
  // timer is left.
  windows->onChange = [this](const std::vector<AppWindow>&) { windows.reset(); };
  // Window 2 counts as a change again because the listener's list() call above made the
  // three-window list the baseline.
  list.setEntries({window(2)});
  windows->followSurface(onWindow());
  loop.advance(1);
  EXPECT_EQ(windows, nullptr);
  EXPECT_EQ(loop.pendingTimers(), 0u);
}

}  // namespace
}  // namespace brindlow
