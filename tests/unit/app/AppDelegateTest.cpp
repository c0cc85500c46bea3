/*
 * Tests the application delegate's life cycle on a fake desktop: start-up, the single-instance
 * checks, waiting for a relaunched predecessor to end, the quit handshake with the page,
 * relaunching, and the crash limit for the web content. Each fixture test first sets up the fakes,
 * then calls launch(), which runs the fake application with the delegate. The fake loop's advance
 * and runPosted then fire timers and posted work so that their effects can be checked. started()
 * reads the idle-exit reasons, because start-up records one. The log capture checks which messages
 * were written and in what order.
 */
#include "app/AppDelegate.h"

#include <gtest/gtest.h>

#include "platform/fake/FakePlatform.h"
#include "platform/fake/FakeWebView.h"
#include "support/LogCapture.h"

namespace brindlow {
namespace {

using platform::TerminateReply;

// The fake process reports this id, and the constructor lists only kSelf under it, so by default
// no other instance is seen.
constexpr std::string_view kAppId = "org.example.brindlow";
// This process's fake id; relaunching passes it on as the decimal argument "4242".
constexpr int32_t kSelf = 4242;

class AppDelegateTest : public testing::Test {
 protected:
  // With this process as the only listed instance, start-up passes the single-instance check
  // unless a test adds another id or a lock.
  AppDelegateTest() {
    fakes.processInfo.setProcessId(kSelf);
    fakes.processInfo.setApplicationId(std::string(kAppId));
    fakes.workspace.setInstances(std::string(kAppId), {kSelf});
  }

  // The executable path comes first so that extra arguments follow it, as they would on a real
  // command line; timers started during the run only fire when the loop is advanced.
  void launch(std::vector<std::string> extra = {}) {
    std::vector<std::string> args{"/usr/bin/brindlow"};
    args.insert(args.end(), extra.begin(), extra.end());
    fakes.processInfo.setArguments(args);
    fakes.application.run(*delegate);
  }
  // A normal start records one idle-exit reason, so an empty list means the delegate quit or is
  // still waiting instead of starting.
  bool started() const { return !fakes.processInfo.idleExitReasons().empty(); }

  test::LogCapture log;
  fake::FakePlatform fakes;
  // Held by shared_ptr so tests can drop it and watch a weak_ptr, which shows whether a retry
  // timer or a launch completion keeps the delegate alive.
  std::shared_ptr<AppDelegate> delegate = std::make_shared<AppDelegate>(fakes.platform());
};

// The first preferred system language, "ja-JP", resolves to Lang::ja, and a normal start writes
// nothing to the log.
TEST_F(AppDelegateTest, StartDisablesAutomaticTerminationDetectsLanguageAndCreatesUpdater) {
  fakes.locale.setPreferredLanguages({"ja-JP"});
  launch();
  EXPECT_EQ(fakes.processInfo.idleExitReasons(), std::vector<std::string>{"pet lives on the desktop"});
  EXPECT_EQ(delegate->lang(), Lang::ja);
  EXPECT_TRUE(delegate->updater().hasController());
  EXPECT_TRUE(log.lines().empty());
}

TEST_F(AppDelegateTest, LanguagePreferenceWinsOverTheSystemLanguage) {
  fakes.locale.setPreferredLanguages({"es-MX"});
  // A stored "ko" preference overrides the system's "es-MX".
  fakes.defaults.store("prefs.lang", std::string("ko"));
  launch();
  EXPECT_EQ(delegate->lang(), Lang::ko);
}

// A desktop where the user's yes is the permission: nothing is counted before it, the request records
// it, and once it is withdrawn the next refresh stops the counting.
TEST_F(AppDelegateTest, KeysAreCountedOnlyWhileTheUsersYesIsRecorded) {
  // In consent mode the fake creates no tap until the user's yes is recorded, so a key pressed
  // before the request is never batched.
  fakes.keyTap.consentMode = true;
  launch();
  EXPECT_EQ(fakes.keyTap.createCalls, 0);
  EXPECT_EQ(delegate->permission().status(), (PermissionInfo{"notGranted", false}));
  fakes.keyTap.emitKeyDown();
  // Two seconds is well past the 0.1 s batch delay seen in the wiring test, so an empty
  // pendingKeys means the key was not counted.
  fakes.loop.advance(2);
  EXPECT_FALSE(delegate->bridge().pendingKeys);

  delegate->status()->actions.permission();  // before the hello: the request itself
  // One poll interval after the request, the permission sees access and opens exactly one tap.
  fakes.loop.advance(InputPermission::pollInterval);
  EXPECT_EQ(fakes.keyTap.liveTaps(), 1u);
  fakes.keyTap.emitKeyDown();
  fakes.loop.advance(0.5);
  ASSERT_TRUE(delegate->bridge().pendingKeys);
  EXPECT_EQ(delegate->bridge().pendingKeys->n, 1);

  fakes.keyTap.listenAccess = false;
  delegate->permission().refresh();  // as before the menu opens
  EXPECT_EQ(fakes.keyTap.liveTaps(), 0u);
  // The status stays notGranted but its flag turns true, and the tap is gone without waiting for a
  // poll.
  EXPECT_EQ(delegate->permission().status(), (PermissionInfo{"notGranted", true}));
}

// With access granted from the start, one tap opens at once; a pending permission poll and the tap
// both end with termination.
TEST_F(AppDelegateTest, StartCountsKeysAndHandsTheScreensToTheLandTerminationStopsCounting) {
  fakes.keyTap.listenAccess = true;
  launch();
  EXPECT_EQ(fakes.keyTap.liveTaps(), 1u);
  EXPECT_EQ(delegate->land().screens().size(), 1u);

  fakes.keyTap.listenAccess = false;
  delegate->permission().request();
  ASSERT_TRUE(delegate->permission().isPolling());
  fakes.application.terminate();
  // The quit finishes through posted work, so the checks follow runPosted.
  fakes.loop.runPosted();
  ASSERT_TRUE(fakes.application.terminated());
  EXPECT_EQ(fakes.keyTap.liveTaps(), 0u);
  EXPECT_FALSE(delegate->permission().isPolling());
}

// The process entry returns 0, sets the taskbar presence exactly once, to unlisted, and starts the
// delegate.
TEST_F(AppDelegateTest, ProcessEntryRunsAsAnAccessory) {
  EXPECT_EQ(runApplication(fakes.platform()), 0);
  EXPECT_EQ(fakes.application.presencesSet(), std::vector{platform::TaskbarPresence::unlisted});
  EXPECT_TRUE(started());
}

// The value after the first flag is accepted only as an optional single sign followed by decimal
// digits, within int32 range. Blanks, an empty value, a bare or doubled sign, trailing letters and
// overflow all give nullopt. For example, 2147483648 is one past INT32_MAX and is rejected, while
// -2147483648 is INT32_MIN and is accepted. A number without the flag is ignored.
TEST(AppDelegateArguments, RelaunchedPidIsASigned32BitDecimal) {
  struct Case {
    std::vector<std::string> args;
    std::optional<int32_t> pid;
  };
  const std::string flag = "-brindlow-relaunched";
  const std::vector<Case> cases = {
      {{"/bin/b", flag, "812"}, 812},
      {{"/bin/b", flag, "+12"}, 12},
      {{"/bin/b", flag, "-3"}, -3},
      {{"/bin/b", flag, "2147483647"}, 2147483647},
      {{"/bin/b", flag, "-2147483648"}, INT32_MIN},
      {{"/bin/b", "-x", flag, "7", flag, "8"}, 7},  // the first flag counts
      {{"/bin/b", flag}, std::nullopt},             // flag last
      {{"/bin/b", flag, ""}, std::nullopt},
      {{"/bin/b", flag, "abc"}, std::nullopt},
      {{"/bin/b", flag, "12a"}, std::nullopt},
      {{"/bin/b", flag, " 12"}, std::nullopt},
      {{"/bin/b", flag, "+"}, std::nullopt},
      {{"/bin/b", flag, "+-3"}, std::nullopt},
      {{"/bin/b", flag, "2147483648"}, std::nullopt},
      {{"/bin/b", flag, "-2147483649"}, std::nullopt},
      {{"/bin/b", flag, "99999999999999999999999"}, std::nullopt},
      {{"/bin/b", "812"}, std::nullopt},
  };
  for (const Case& c : cases) {
    // Prints the argument list on failure so the failing case can be identified.
    EXPECT_EQ(AppDelegate::relaunchedPid(c.args), c.pid) << testing::PrintToString(c.args);
  }
}

// A malformed id is treated as no id: the delegate starts at once without ever asking whether 99
// is running, even though it is.
TEST_F(AppDelegateTest, MalformedRelaunchIdStartsWithoutWaiting) {
  fakes.workspace.setRunning(99, true);
  launch({"-brindlow-relaunched", "99x"});
  EXPECT_TRUE(started());
  EXPECT_EQ(fakes.workspace.runningQueries(99), 0);
}

// Process 99 is not running, so the delegate starts after a single query and sets no retry timer,
// as the unchanged count one second later shows.
TEST_F(AppDelegateTest, OldProcessAlreadyGoneStartsAtOnce) {
  launch({"-brindlow-relaunched", "99"});
  EXPECT_TRUE(started());
  fakes.loop.advance(1);
  EXPECT_EQ(fakes.workspace.runningQueries(99), 1);
}

TEST_F(AppDelegateTest, WaitsForTheOldProcessToEndThenStarts) {
  fakes.workspace.setRunning(99, true);
  launch({"-brindlow-relaunched", "99"});
  EXPECT_FALSE(started());
  // 0.6 s covers three 0.2 s retries, each of which still finds 99 running.
  fakes.loop.advance(0.2 * 3);
  EXPECT_FALSE(started());
  fakes.workspace.setRunning(99, false);
  // 99 is also removed from the instances, so the single-instance check that follows the wait
  // passes.
  fakes.workspace.setInstances(std::string(kAppId), {kSelf});  // the old instance is gone
  // 0.25 s reaches the next retry, which finds 99 gone and starts.
  fakes.loop.advance(0.25);
  EXPECT_TRUE(started());
  const int queries = fakes.workspace.runningQueries(99);
  fakes.loop.advance(1);
  // After starting, polling stops.
  EXPECT_EQ(fakes.workspace.runningQueries(99), queries);
}

// Retries run every 0.2 s, so attempt 0 at 0 s and retry 50 at 10.0 s make 51 queries. At 9.9 s
// the last retry has not yet run, so nothing is logged. At 10.1 s it has failed, and the delegate
// quits as a second instance instead of starting.
TEST_F(AppDelegateTest, OldProcessThatNeverEndsIsGivenFiftyRetriesThenTheNewOneQuits) {
  fakes.workspace.setRunning(99, true);
  fakes.workspace.setInstances(std::string(kAppId), {99, kSelf});
  launch({"-brindlow-relaunched", "99"});
  const double begin = fakes.loop.uptime();
  fakes.loop.advance(9.9);
  EXPECT_EQ(log.count("already running, quitting"), 0u);
  fakes.loop.advance(0.2);
  EXPECT_EQ(fakes.workspace.runningQueries(99), 51);  // attempt 0 and 50 retries
  EXPECT_NEAR(fakes.loop.uptime() - begin, 10.1, 1e-9);
  EXPECT_EQ(log.lines(), std::vector<std::string>{"already running, quitting"});
  EXPECT_FALSE(started());
  fakes.loop.runPosted();
  EXPECT_TRUE(fakes.application.terminated());
  EXPECT_EQ(fakes.application.quitRequestedAnswers(), std::vector{TerminateReply::now});
  // No timer is left pending, so nothing keeps polling after the give-up.
  EXPECT_EQ(fakes.loop.pendingTimers(), 0u);
  EXPECT_TRUE(fakes.workspace.reopenRequests().empty());  // the old one is on its way out
}

// A quit while waiting cancels the wait: after the first query nothing asks again, and the
// delegate does not start even once 99 ends.
TEST_F(AppDelegateTest, QuitWhileWaitingForTheOldProcessNeverStarts) {
  fakes.workspace.setRunning(99, true);
  launch({"-brindlow-relaunched", "99"});
  fakes.application.terminate();
  fakes.loop.runPosted();
  ASSERT_TRUE(fakes.application.terminated());
  fakes.workspace.setRunning(99, false);
  fakes.loop.advance(1);
  EXPECT_FALSE(started());
  EXPECT_EQ(fakes.workspace.runningQueries(99), 1);
}

// The pending retry does not keep the delegate alive, and once the delegate is gone the retry
// makes no query.
TEST_F(AppDelegateTest, RetryDoesNothingOnceTheDelegateIsGone) {
  fakes.workspace.setRunning(99, true);
  launch({"-brindlow-relaunched", "99"});
  std::weak_ptr<AppDelegate> weak = delegate;
  delegate.reset();
  EXPECT_TRUE(weak.expired());
  fakes.loop.advance(1);
  EXPECT_EQ(fakes.workspace.runningQueries(99), 1);
}

// A second instance sends one reopen request under the application id, logs, and has its quit
// answered at once, because no page flush is pending.
TEST_F(AppDelegateTest, SecondCopyAsksTheRunningOneToReopenThenQuitsWithoutAFlush) {
  fakes.workspace.setInstances(std::string(kAppId), {kSelf, 17});
  launch();
  EXPECT_EQ(fakes.workspace.reopenRequests(), std::vector<std::string>{std::string(kAppId)});
  EXPECT_EQ(log.lines(), std::vector<std::string>{"already running, quitting"});
  EXPECT_TRUE(delegate->terminating());
  fakes.loop.runPosted();
  EXPECT_TRUE(fakes.application.terminated());
  EXPECT_EQ(fakes.application.quitRequestedAnswers(), std::vector{TerminateReply::now});
  EXPECT_FALSE(started());
}

// A failed reopen is logged before the quitting line, and the delegate still quits.
TEST_F(AppDelegateTest, SecondCopyWhoseReopenGoesUnansweredSaysSoAndStillQuits) {
  fakes.workspace.setInstances(std::string(kAppId), {kSelf, 17});
  fakes.workspace.setReopenResult(false);
  launch();
  EXPECT_EQ(log.lines(),
            (std::vector<std::string>{"reopen: the running instance did not answer", "already running, quitting"}));
  fakes.loop.runPosted();
  EXPECT_TRUE(fakes.application.terminated());
  EXPECT_FALSE(started());
}

// Another instance on another session bus is not among the bus's names; its lock on the data folder
// tells. It cannot be asked to reopen from here.
TEST_F(AppDelegateTest, AnInstanceHoldingTheDataFolderKeepsASecondOneOutWhateverTheBus) {
  // A lock held elsewhere on the data folder is enough to quit, and no reopen is sent.
  fakes.files.lockedElsewhere.insert("/home/user/.local/share/Brindlow/instance.lock");
  launch();
  EXPECT_EQ(log.lines(), std::vector<std::string>{"already running, quitting"});
  EXPECT_TRUE(fakes.workspace.reopenRequests().empty());
  fakes.loop.runPosted();
  EXPECT_TRUE(fakes.application.terminated());
  EXPECT_EQ(fakes.application.quitRequestedAnswers(), std::vector{TerminateReply::now});
  EXPECT_FALSE(started());

}

// The lock check works without an application id.
TEST_F(AppDelegateTest, WithoutAnApplicationIdTheDataFolderStillKeepsASecondOneOut) {
  fakes.processInfo.setApplicationId(std::nullopt);
  fakes.files.lockedElsewhere.insert("/home/user/.local/share/Brindlow/instance.lock");
  launch();
  EXPECT_EQ(log.lines(), std::vector<std::string>{"already running, quitting"});
  EXPECT_FALSE(started());
}

// A started instance takes exactly one lock, which leaves a file at the lock path.
TEST_F(AppDelegateTest, AStartedInstanceHoldsTheDataFolder) {
  launch();
  EXPECT_TRUE(started());
  EXPECT_EQ(fakes.files.count(fake::FakeFileSystem::Op::lock), 1u);
  EXPECT_EQ(fakes.files.nodeAt("/home/user/.local/share/Brindlow/instance.lock"), fake::FakeFileSystem::Node::file);
}

// Without an application id the listed instance 17 is not consulted, and the delegate starts
// silently.
TEST_F(AppDelegateTest, WithoutAnApplicationIdTheSingleInstanceCheckIsSkipped) {
  fakes.processInfo.setApplicationId(std::nullopt);
  fakes.workspace.setInstances("", {17});
  launch();
  EXPECT_TRUE(started());
  EXPECT_TRUE(log.lines().empty());
}

// The first quit is answered later; the second, which arrives before the first has finished, is
// answered now. The deferred request gets one reply, and aboutToQuit runs once.
TEST_F(AppDelegateTest, QuitAnswersLaterAndRepliesOnceThenASecondQuitIsImmediate) {
  launch();
  fakes.application.terminate();
  fakes.application.terminate();  // asked again before the first one finished
  fakes.loop.runPosted();
  EXPECT_EQ(fakes.application.quitRequestedAnswers(), (std::vector{TerminateReply::later, TerminateReply::now}));
  EXPECT_EQ(fakes.application.replies(), std::vector{true});
  EXPECT_TRUE(fakes.application.terminated());
  EXPECT_EQ(fakes.application.aboutToQuitCalls(), 1);
  EXPECT_TRUE(delegate->terminating());
}

// The page of a started delegate, ready since its hello.
struct ReadyPage {
  // Marking the bridge ready stands in for the page's hello, so the delegate starts scripting the
  // fake view.
  ReadyPage(Bridge& bridge, fake::FakeWebEngine& engine) : engine(engine) { bridge.ready = true; }
  fake::FakeWebView& fakeView() { return *engine.webView(); }
  // Reads the "arg" field of the most recent script call made on the view.
  Json lastArgument() { return fakeView().scriptCalls().back().arguments.at("arg"); }

  fake::FakeWebEngine& engine;
};

// A ready page receives one flush script with the reason "quit". The deferred quit is not replied
// to until that script completes, even after 0.25 s. Once it completes, the reply is sent and the
// bridge detaches.
TEST_F(AppDelegateTest, QuitWaitsForThePagesFlushAndASecondQuitEndsAtOnce) {
  launch();
  ReadyPage page(delegate->bridge(), fakes.webEngine);

  fakes.application.terminate();
  fakes.loop.runPosted();
  EXPECT_EQ(fakes.application.quitRequestedAnswers(), std::vector{TerminateReply::later});
  ASSERT_EQ(page.fakeView().scriptCalls().size(), 1u);
  EXPECT_EQ(page.lastArgument(), Json::parse(R"({"reason": "quit"})"));
  fakes.loop.advance(0.25);
  EXPECT_TRUE(fakes.application.replies().empty());
  page.fakeView().completeScript(0, true);
  fakes.loop.runPosted();
  EXPECT_EQ(fakes.application.replies(), std::vector{true});
  EXPECT_TRUE(fakes.application.terminated());
  EXPECT_FALSE(delegate->bridge().attached());
}

// A second quit during the flush ends the application at once, without sending a second script.
TEST_F(AppDelegateTest, QuitDuringTheFlushTerminatesWithoutWaiting) {
  launch();
  ReadyPage page(delegate->bridge(), fakes.webEngine);
  fakes.application.terminate();
  fakes.loop.runPosted();
  fakes.application.terminate();
  fakes.loop.runPosted();
  EXPECT_EQ(fakes.application.quitRequestedAnswers(), (std::vector{TerminateReply::later, TerminateReply::now}));
  EXPECT_TRUE(fakes.application.terminated());
  EXPECT_EQ(page.fakeView().scriptCalls().size(), 1u);
  // The first request was answered by the second: its flush, settling late, replies to nothing.
  fakes.loop.advance(2);
  EXPECT_TRUE(fakes.application.replies().empty());
}

// After a power-off notice the flush reason becomes "logout", and an unanswered flush is given up
// on after a timeout: there is no reply after 1.25 s, and one after 1.5 s.
TEST_F(AppDelegateTest, AfterAPowerOffNoticeAnUnansweredFlushSaysLogoutAndEndsAfterTheTimeout) {
  launch();
  ReadyPage page(delegate->bridge(), fakes.webEngine);
  fakes.systemEvents.emit(platform::SystemEvent::aboutToPowerOff);
  fakes.application.terminate();
  fakes.loop.runPosted();
  EXPECT_EQ(page.lastArgument(), Json::parse(R"({"reason": "logout"})"));
  fakes.loop.advance(1.25);
  EXPECT_TRUE(fakes.application.replies().empty());
  fakes.loop.advance(0.25);
  EXPECT_EQ(fakes.application.replies(), std::vector{true});
  EXPECT_TRUE(fakes.application.terminated());
}

// Reopen returns false and, with a ready page, calls its onMenu function with the settings
// command.
TEST_F(AppDelegateTest, ReopenAsksAReadyPageForItsSettings) {
  launch();
  ReadyPage page(delegate->bridge(), fakes.webEngine);
  EXPECT_FALSE(fakes.application.simulateReopen(true));
  ASSERT_EQ(page.fakeView().scriptCalls().size(), 1u);
  EXPECT_EQ(page.fakeView().scriptCalls()[0].arguments.at("fn"), "onMenu");
  EXPECT_EQ(page.lastArgument(), Json::parse(R"({"command": "settings"})"));
}

// Losing the web content process clears the bridge's ready flag, so later calls do not script a
// page that is gone.
TEST_F(AppDelegateTest, ACrashedPageIsNoLongerReady) {
  launch();
  ReadyPage page(delegate->bridge(), fakes.webEngine);
  delegate->webContentTerminated();
  EXPECT_FALSE(delegate->bridge().ready);
}

// Without a ready page, reopen still returns false whichever flag the platform passes.
TEST_F(AppDelegateTest, ReopenAnswersNo) {
  launch();
  EXPECT_FALSE(fakes.application.simulateReopen(false));
  EXPECT_FALSE(fakes.application.simulateReopen(true));
}

// Relaunch starts one new instance, without activating it, and passes it the flag and this
// process's id. A second call is refused while the first launch is outstanding. This instance
// quits only after the launch completes, and its quit is answered later; relaunching() stays true.
TEST_F(AppDelegateTest, RelaunchStartsOneNewInstanceThatWaitsForThisOne) {
  launch();
  EXPECT_TRUE(delegate->relaunch());
  EXPECT_FALSE(delegate->relaunch());  // one outstanding request at a time
  ASSERT_EQ(fakes.workspace.launches().size(), 1u);
  EXPECT_EQ(fakes.workspace.launches()[0].arguments, (std::vector<std::string>{"-brindlow-relaunched", "4242"}));
  EXPECT_FALSE(fakes.workspace.launches()[0].activates);
  EXPECT_FALSE(fakes.application.terminated());

  fakes.workspace.completeLaunch();
  fakes.loop.runPosted();
  EXPECT_TRUE(fakes.application.terminated());
  EXPECT_EQ(fakes.application.quitRequestedAnswers(), std::vector{TerminateReply::later});
  EXPECT_TRUE(delegate->relaunching());
}

// A failed launch is logged with the "relaunch: " prefix and clears relaunching(). Nothing is
// terminated, and relaunch can be called again.
TEST_F(AppDelegateTest, FailedRelaunchLogsAndKeepsRunning) {
  launch();
  ASSERT_TRUE(delegate->relaunch());
  fakes.workspace.completeLaunch("no such executable");
  fakes.loop.runPosted();
  EXPECT_EQ(log.lines(), std::vector<std::string>{"relaunch: no such executable"});
  EXPECT_FALSE(delegate->relaunching());
  EXPECT_EQ(fakes.application.terminateCalls(), 0);
  EXPECT_TRUE(delegate->relaunch());  // may be tried again
}

// The launch completion holds the only remaining reference, and it releases the delegate after
// logging.
TEST_F(AppDelegateTest, RelaunchOutlivesItsOwnerUntilItCompletes) {
  launch();
  ASSERT_TRUE(delegate->relaunch());
  std::weak_ptr<AppDelegate> weak = delegate;
  delegate.reset();
  EXPECT_FALSE(weak.expired());  // the completion holds it
  fakes.workspace.completeLaunch("gone");
  EXPECT_TRUE(weak.expired());
  EXPECT_EQ(log.lines(), std::vector<std::string>{"relaunch: gone"});
}

// A delegate that is terminating launches nothing.
TEST_F(AppDelegateTest, RelaunchRefusedWhileTerminating) {
  launch();
  fakes.application.terminate();
  fakes.loop.runPosted();
  EXPECT_FALSE(delegate->relaunch());
  EXPECT_TRUE(fakes.workspace.launches().empty());
}

// Crashes are dated by wall-clock time, and only those less than 60 s old are kept. The fourth
// crash within that window stops reloading. For {0, 10, 20, 60}, the crash at 0 is exactly 60 s
// old when the last one comes, so it is dropped and only three remain.
TEST(AppDelegateCrashes, FourthCrashWithinAMinuteStopsReloading) {
  struct Case {
    std::vector<double> at;  // seconds after the first crash
    bool stopped;
  };
  const std::vector<Case> cases = {
      {{0, 10, 20}, false},
      {{0, 10, 20, 30}, true},
      {{0, 10, 20, 60}, false},  // the first is exactly 60 s old and dropped
      {{0, 10, 20, 59.5}, true},
      {{0, 70, 80, 90}, false},
  };
  for (const Case& c : cases) {
    test::LogCapture log;
    // A fresh platform and delegate for each case, so the crash history does not carry over
    // between cases.
    fake::FakePlatform p;
    auto d = std::make_shared<AppDelegate>(p.platform());
    p.application.run(*d);
    const double t0 = p.loop.now();
    for (double at : c.at) {
      p.loop.setWall(t0 + at);
      d->webContentTerminated();
    }
    EXPECT_EQ(d->webStopped(), c.stopped) << testing::PrintToString(c.at);
    EXPECT_EQ(log.count("web: crashed 4 times in a minute, stopped"), c.stopped ? 1u : 0u);
  }
}

// A crash dated 100 s ahead still counts after the clock is set back, so the three crashes at t0
// bring the total to four and stop reloading.
TEST_F(AppDelegateTest, CrashDatesFromTheFutureStayInTheWindow) {
  launch();
  const double t0 = fakes.loop.now();
  fakes.loop.setWall(t0 + 100);
  delegate->webContentTerminated();
  fakes.loop.setWall(t0);  // the clock was set back
  delegate->webContentTerminated();
  delegate->webContentTerminated();
  EXPECT_FALSE(delegate->webStopped());
  delegate->webContentTerminated();
  EXPECT_TRUE(delegate->webStopped());
  EXPECT_EQ(log.lines(), std::vector<std::string>{"web: crashed 4 times in a minute, stopped"});
}

TEST_F(AppDelegateTest, ReloadForgetsTheCrashes) {
  launch();
  fake::FakeWebView& view = *fakes.webEngine.webView();
  // One load at start. Each crash below the limit reloads, so four crashes add three loads. A
  // manual reload clears the history and loads again, making five. Three more crashes reload up to
  // eight, and the fourth stops without loading, so the stop is logged twice.
  ASSERT_EQ(view.loads(), (std::vector<fake::FakeWebView::Load>{{"brindlow://app/index.html", 60}}));
  for (int i = 0; i < 4; ++i) view.terminateWebProcess();
  ASSERT_TRUE(delegate->webStopped());
  EXPECT_EQ(view.loads().size(), 1u + 3u);
  delegate->status()->actions.reloadWeb();
  EXPECT_FALSE(delegate->webStopped());
  EXPECT_EQ(view.loads().size(), 5u);
  for (int i = 0; i < 3; ++i) view.terminateWebProcess();
  EXPECT_FALSE(delegate->webStopped());
  view.terminateWebProcess();
  EXPECT_TRUE(delegate->webStopped());
  EXPECT_EQ(view.loads().size(), 8u);
  EXPECT_EQ(log.count("web: crashed 4 times in a minute, stopped"), 2u);
}

}  // namespace
}  // namespace brindlow
