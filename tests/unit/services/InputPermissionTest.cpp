/*
 * Checks InputPermission, which tells whether keyboard listening is allowed, asks the system for
 * it, opens the settings page and polls until it is granted. It works from a fake key tap, fake
 * defaults holding the perm.inputAsked flag, a fake main loop for timers and wall clock, and
 * UrlRecorder as the workspace. Until the flag is set, status comes from the tap's listen access
 * alone; once set, it comes from a probe whose answer is kept for 1.5 s of wall clock. Status
 * changes after the first reach onChange, whether seen by refresh or by the poll timer.
 */
#include "services/InputPermission.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/Workspace.h"
#include "platform/fake/FakeDefaults.h"
#include "platform/fake/FakeKeyTap.h"
#include "platform/fake/FakeMainLoop.h"

namespace brindlow {
namespace {

// Records the URLs opened; nothing else is needed here.
class UrlRecorder : public platform::Workspace {
 public:
  bool openUrl(std::string_view url) override {
    opened.emplace_back(url);
    return opens;
  }
  std::vector<int32_t> runningInstancePids(std::string_view) override { return {}; }
  bool isApplicationRunning(int32_t) override { return false; }
  bool reopenRunningInstance(std::string_view) override { return false; }
  void openNewInstance(std::vector<std::string>, bool, std::function<void(platform::Result<void>)>) override {}
  platform::Subscription observe(platform::WorkspaceEvent, std::function<void()>) override { return {}; }

  bool opens = true;
  std::vector<std::string> opened;
};

// A status string paired with whether permission has been asked for.
const PermissionInfo kGrantedAsked{"granted", true};
const PermissionInfo kNotGranted{"notGranted", false};
const PermissionInfo kNotGrantedAsked{"notGranted", true};

struct InputPermissionTest : ::testing::Test {
  InputPermissionTest() {
    permission->onChange = [this](const PermissionInfo& info) { changes.push_back(info); };
  }
  fake::FakeMainLoop loop;
  fake::FakeKeyTap tap;
  fake::FakeDefaults defaults;
  UrlRecorder workspace;
  std::shared_ptr<InputPermission> permission = std::make_shared<InputPermission>(tap, defaults, loop, workspace);
  std::vector<PermissionInfo> changes;
};

TEST_F(InputPermissionTest, PreflightOrNeverAskedNeedsNoProbe) {
  // Neither access nor the asked flag: not granted, never asked.
  EXPECT_EQ(permission->status(), kNotGranted);
  tap.listenAccess = true;
  EXPECT_EQ(permission->status(), (PermissionInfo{"granted", false}));
  EXPECT_EQ(tap.probeCalls, 0);
  EXPECT_EQ(tap.requestCalls, 0);
}

TEST_F(InputPermissionTest, ProbeIsCachedForOneAndAHalfSecondsOfWallClock) {
  // The asked flag moves status to the probe; the first call probes and stores the answer.
  defaults.setBool("perm.inputAsked", true);
  tap.probeResult = true;
  EXPECT_TRUE(permission->isGranted());
  tap.probeResult = false;
  // 1.25 s later the stored yes is still used although the probe would now say no.
  loop.advance(1.25);
  EXPECT_TRUE(permission->isGranted());
  loop.setWall(loop.now() - 100);  // set back: still fresh
  EXPECT_TRUE(permission->isGranted());
  EXPECT_EQ(tap.probeCalls, 1);

  loop.setWall(loop.now() + 100.25);  // 1.5 s after the probe
  EXPECT_FALSE(permission->isGranted());
  // At 1.5 s the stored answer has expired and the probe runs again.
  EXPECT_EQ(tap.probeCalls, 2);
  tap.probeResult = true;
  EXPECT_FALSE(permission->isGranted()) << "a failed probe is cached too";
  EXPECT_EQ(tap.probeCalls, 2);
}

TEST_F(InputPermissionTest, FirstRequestAsksOnceOpensSettingsAndPolls) {
  // The first request asks the system, opens the settings URL the tap gives and starts polling,
  // yet the status is still not granted.
  EXPECT_EQ(permission->request(), kNotGrantedAsked);
  EXPECT_EQ(tap.requestCalls, 1);
  EXPECT_EQ(workspace.opened, std::vector<std::string>{*tap.settingsUrl});
  EXPECT_TRUE(permission->isPolling());

  loop.advance(30);
  // A second request 30 s later opens settings again without asking again, and polling keeps a
  // single timer.
  EXPECT_EQ(permission->request(), kNotGrantedAsked);
  EXPECT_EQ(tap.requestCalls, 1) << "the system is asked once";
  EXPECT_EQ(workspace.opened.size(), 2u);
  EXPECT_EQ(loop.pendingTimers(), 1u);
  EXPECT_TRUE(changes.empty()) << "the first status is the baseline";
}

// Where the user's yes is the permission, a yes withdrawn later can be given again by a request.
TEST_F(InputPermissionTest, AYesThatIsThePermissionIsRecordedByEveryRequestWhileNotGranted) {
  // In consent mode the tap's request itself grants listen access.
  tap.consentMode = true;
  tap.settingsUrl.reset();
  EXPECT_EQ(permission->status(), kNotGranted);
  // Not asked yet, so status reads listen access and does not probe.
  EXPECT_EQ(tap.probeCalls, 0);
  EXPECT_EQ(permission->request(), kGrantedAsked);
  EXPECT_EQ(tap.requestCalls, 1);
  EXPECT_EQ(permission->request(), kGrantedAsked);
  EXPECT_EQ(tap.requestCalls, 1) << "nothing to record while granted";

  tap.listenAccess = false;  // withdrawn
  // Two seconds let the stored probe answer expire before status looks again.
  loop.advance(2);
  EXPECT_EQ(permission->status(), kNotGrantedAsked) << "the probe reads the withdrawal too";
  // While not granted, request asks the tap again and the answer is granted once more.
  EXPECT_EQ(permission->request(), kGrantedAsked);
  EXPECT_EQ(tap.requestCalls, 2);
}

TEST_F(InputPermissionTest, PollingEndsAtTheFirstTickAfterTheLatestDeadline) {
  permission->request();
  // Polling stops at the first tick once 120 s have passed since the latest request: still on at
  // 119.5 s, off by 120.5 s.
  loop.advance(119.5);
  EXPECT_TRUE(permission->isPolling());
  loop.advance(1);
  EXPECT_FALSE(permission->isPolling());

  permission->request();  // at 120.5: polls again, and a request at 179.5 moves the deadline to 299.5
  loop.advance(59);
  permission->request();
  loop.advance(120.5);
  EXPECT_TRUE(permission->isPolling());
  loop.advance(1);  // the tick at 300.5
  EXPECT_FALSE(permission->isPolling());
  // No timer remains once polling has ended.
  EXPECT_EQ(loop.pendingTimers(), 0u);
}

TEST_F(InputPermissionTest, GrantWhilePollingIsReportedAndEndsPolling) {
  permission->request();
  // Four seconds of polling see no grant, so nothing is reported.
  loop.advance(4);
  EXPECT_TRUE(changes.empty());
  tap.probeResult = true;
  // Within the next 2 s a poll tick sees the grant, reports it once and ends polling.
  loop.advance(2);
  EXPECT_EQ(changes, std::vector<PermissionInfo>{kGrantedAsked});
  EXPECT_FALSE(permission->isPolling());

  permission->refresh();
  EXPECT_EQ(changes.size(), 1u) << "no change, no report";
  EXPECT_EQ(permission->request(), kGrantedAsked);
  EXPECT_EQ(workspace.opened.size(), 1u) << "nothing is opened once granted";
  EXPECT_FALSE(permission->isPolling());
}

TEST_F(InputPermissionTest, RefreshReportsAGrantSeenOutsideThePoll) {
  permission->refresh();
  // Status matches the first one, so refresh reports nothing.
  EXPECT_TRUE(changes.empty());
  // Listen access alone makes the status granted, still not asked, and refresh reports it.
  tap.listenAccess = true;
  permission->refresh();
  EXPECT_EQ(changes, std::vector<PermissionInfo>{(PermissionInfo{"granted", false})});
}

TEST_F(InputPermissionTest, StoppedOrReleasedPollRunsNothing) {
  permission->request();
  // stopPolling cancels the timer, so the grant that follows is never reported.
  permission->stopPolling();
  EXPECT_FALSE(permission->isPolling());
  tap.probeResult = true;
  loop.advance(10);
  EXPECT_TRUE(changes.empty());

  permission->request();
  // Releasing the owner removes the poll timer at once.
  permission.reset();
  EXPECT_EQ(loop.pendingTimers(), 0u);
  loop.advance(10);
  EXPECT_TRUE(changes.empty());
}

TEST_F(InputPermissionTest, WithoutASettingsPageTheRequestStillAsksAndPolls) {
  tap.settingsUrl.reset();
  // openSettings fails when the tap gives no URL; request still asks and polls.
  EXPECT_FALSE(permission->openSettings());
  EXPECT_EQ(permission->request(), kNotGrantedAsked);
  EXPECT_EQ(tap.requestCalls, 1);
  EXPECT_TRUE(workspace.opened.empty());
  EXPECT_TRUE(permission->isPolling());

  tap.settingsUrl = "x-test:settings";
  // With a URL, openSettings returns what openUrl returns.
  workspace.opens = false;
  EXPECT_FALSE(permission->openSettings());
  workspace.opens = true;
  EXPECT_TRUE(permission->openSettings());
}

}  // namespace
}  // namespace brindlow
