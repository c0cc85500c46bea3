/*
 * Tests KeyBatcher, which counts key presses into batches, merged(), which joins two batches, and
 * KeyCounter, which feeds a key tap into a batcher and hands each closed batch to onBatch after a
 * flush delay. A key counts only when it is not an autorepeat and comes at least 25 ms after the
 * last counted key. take() closes the batch as a KeysEvent with the count, the wall time in whole
 * milliseconds of the last counted key, and the span from first to last. KeyCounter's delay is 0.1
 * s when visible and 1 s otherwise, fixed when a batch opens; stop or release drops the tap and
 * the open batch.
 */
#include "services/KeyCounter.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

#include "platform/fake/FakeDefaults.h"
#include "platform/fake/FakeKeyTap.h"
#include "platform/fake/FakeMainLoop.h"
#include "support/LogCapture.h"

namespace brindlow {
namespace {

TEST(KeyBatcher, DebouncesAgainstTheLastCountedKeyAndIgnoresAutorepeat) {
  struct Key {
    double uptime;
    bool autorepeat;
  };
  // Each case lists key uptimes with autorepeat flags and the expected count; in the third, the
  // key at 20 ms is dropped, so 40 ms is measured from 0 and counts.
  const std::vector<std::pair<std::vector<Key>, int64_t>> cases = {
      {{{0.0, false}, {0.010, false}}, 1},                  // chatter
      {{{0.0, false}, {0.025, false}}, 2},                  // exactly the interval
      {{{0.0, false}, {0.020, false}, {0.040, false}}, 2},  // the rejected key does not move the reference
      {{{0.0, false}, {0.1, true}, {0.2, true}, {0.3, true}}, 1},
      {{{0.0, true}, {0.010, false}}, 1},  // an autorepeat does not move the reference either
  };
  for (const auto& [keys, counted] : cases) {
    KeyBatcher b;
    // Wall time is 0 because only the count is checked.
    for (const auto& k : keys) b.record(k.autorepeat, k.uptime, 0);
    EXPECT_EQ(b.count, counted);
  }
}

TEST(KeyBatcher, TakeClosesTheBatchAndKeepsTheDebounceReference) {
  KeyBatcher b;
  // An empty batcher has nothing to take.
  EXPECT_EQ(b.take(), std::nullopt);
  // record returns true when the key counts; the wall time 1700000000000.5 ms becomes
  // 1700000000001 in the event.
  EXPECT_TRUE(b.record(false, 5.0, 1700000000000.5));
  EXPECT_EQ(b.take(), (KeysEvent{1, 1700000000001.0, 0}));
  // take empties the batch, but the key counted at 5.0 still debounces the next one.
  EXPECT_EQ(b.take(), std::nullopt);
  EXPECT_FALSE(b.record(false, 5.010, 0)) << "still within 25 ms of the last counted key";
  EXPECT_TRUE(b.record(false, 5.030, 0));

  // 0.1 s for a visible view, 1 s otherwise.
  EXPECT_DOUBLE_EQ(KeyBatcher::flushDelay(true), 0.1);
  EXPECT_DOUBLE_EQ(KeyBatcher::flushDelay(false), 1.0);
}

TEST(KeysEvent, MergedCoversBothBatches) {
  // A batch covers at - span to at: a runs 800 to 1000 and b 1400 to 1500, so the join runs 800 to
  // 1500, span 700, n 3 + 2, in either order.
  const KeysEvent a{3, 1000, 200}, b{2, 1500, 100};
  EXPECT_EQ(merged(a, b), (KeysEvent{5, 1500, 700}));
  EXPECT_EQ(merged(b, a), (KeysEvent{5, 1500, 700}));
  // With no second batch the first comes back unchanged.
  EXPECT_EQ(merged(a, std::nullopt), a);
  // A batch at 900 lies inside a's 800 to 1000, so only n grows.
  EXPECT_EQ(merged(a, KeysEvent{1, 900, 0}), (KeysEvent{4, 1000, 200}));
}

struct KeyCounterTest : ::testing::Test {
  KeyCounterTest() {
    tap.listenAccess = true;
    // Each batch is stored with the uptime since the start at which it was delivered.
    counter->onBatch = [this](const KeysEvent& e) { batches.push_back({e, loop.uptime() - t0}); };
  }
  // A key down `ms` milliseconds after the start.
  void keyAt(double ms, bool autorepeat = false) {
    // Moves the loop to the key's time first, so the key is pressed at that uptime.
    loop.advance(t0 + ms / 1000 - loop.uptime());
    tap.emitKeyDown(autorepeat);
  }

  struct Delivered {
    KeysEvent event;
    double at;  // seconds after the start
  };
  test::LogCapture log;
  fake::FakeMainLoop loop;
  fake::FakeKeyTap tap;
  fake::FakeDefaults defaults;
  std::shared_ptr<KeyCounter> counter = std::make_shared<KeyCounter>(tap, defaults, loop);
  std::vector<Delivered> batches;
  // Declared after loop so it reads a built clock; the constructor body, where onBatch is set,
  // runs after it.
  const double t0 = loop.uptime();
};

TEST_F(KeyCounterTest, VisibleBatchFlushesATenthAfterItsFirstKey) {
  // Keys at 0, 30, 60 and 99 ms are each 25 ms or more apart, so the first batch holds four, spans
  // 99 and flushes at 0.1 s; the key at 150 opens a second batch flushed at 0.25 s.
  ASSERT_TRUE(counter->start());
  const double wall0 = loop.now();
  keyAt(0);
  keyAt(30);
  keyAt(60);
  keyAt(99);  // 39 ms after the last: counted
  keyAt(150);
  loop.advance(0.5);
  ASSERT_EQ(batches.size(), 2u);
  EXPECT_EQ(batches[0].event.n, 4);
  EXPECT_EQ(batches[0].event.span, 99);
  // at is the wall time of the last counted key in whole milliseconds.
  EXPECT_EQ(batches[0].event.at, std::round((wall0 + 0.099) * 1000));
  EXPECT_NEAR(batches[0].at, 0.1, 1e-9);
  EXPECT_EQ(batches[1].event, (KeysEvent{1, std::round((wall0 + 0.150) * 1000), 0}));
  EXPECT_NEAR(batches[1].at, 0.25, 1e-9);
}

TEST_F(KeyCounterTest, NoKeyCountsWhileTheSessionIsAway) {
  ASSERT_TRUE(counter->start());
  keyAt(0);
  counter->sessionAway = true;  // the batch already open still goes out
  keyAt(40);
  // Keys at 40, 200 and 1990 ms fall while away: none counts and none becomes the debounce
  // reference.
  keyAt(200);
  keyAt(1990);
  counter->sessionAway = false;
  keyAt(2000);  // 10 ms after a key on the lock screen: that one did not move the debounce
  loop.advance(0.5);
  ASSERT_EQ(batches.size(), 2u);
  EXPECT_EQ(batches[0].event.n, 1);
  EXPECT_EQ(batches[1].event.n, 1);
  // The second batch opens at 2.0 s and flushes 0.1 s later.
  EXPECT_NEAR(batches[1].at, 2.1, 1e-9);
}

TEST_F(KeyCounterTest, HiddenBatchFlushesAfterOneSecondAndTheDelayIsFixedWhenItOpens) {
  // Hidden when the batch opens, so its delay is 1 s; showing the view at 500 ms does not shorten
  // it, and that key joins the same batch.
  counter->visible = false;
  ASSERT_TRUE(counter->start());
  keyAt(0);
  counter->visible = true;
  keyAt(500);
  loop.advance(0.49);
  EXPECT_TRUE(batches.empty());
  // Nothing by 0.99 s, the batch by 1.01 s.
  loop.advance(0.02);
  ASSERT_EQ(batches.size(), 1u);
  EXPECT_EQ(batches[0].event.n, 2);
  EXPECT_NEAR(batches[0].at, 1.0, 1e-9);
}

TEST_F(KeyCounterTest, KeysReadInABurstKeepTheirPressTimes) {
  ASSERT_TRUE(counter->start());
  const double wall0 = loop.now();
  // Three keys 40 ms apart reach the loop together, 90 ms after the first was pressed.
  loop.advance(0.09);
  // Press times come from the tap rather than from when the loop reads the keys, so the keys stay
  // 40 ms apart and the span is 80.
  tap.emitKeyDownPressedAt(t0);
  tap.emitKeyDownPressedAt(t0 + 0.04);
  tap.emitKeyDownPressedAt(t0 + 0.08);
  loop.advance(1);
  ASSERT_EQ(batches.size(), 1u);
  EXPECT_EQ(batches[0].event.n, 3);
  EXPECT_EQ(batches[0].event.span, 80);
  // at is the wall time of the last press, 80 ms after the start, not of the read at 90 ms.
  EXPECT_EQ(batches[0].event.at, std::round((wall0 + 0.08) * 1000));
}

TEST_F(KeyCounterTest, HeldKeyCountsOnce) {
  ASSERT_TRUE(counter->start());
  keyAt(0);
  // Autorepeats at 30, 60 and 90 ms add nothing: one key, span 0.
  for (int ms = 30; ms < 95; ms += 30) keyAt(ms, true);
  loop.advance(1);
  ASSERT_EQ(batches.size(), 1u);
  EXPECT_EQ(batches[0].event.n, 1);
  EXPECT_EQ(batches[0].event.span, 0);
}

TEST_F(KeyCounterTest, StartNeedsAccessOrAnEarlierRequest) {
  tap.listenAccess = false;
  // No access and no asked flag: start fails before creating a tap, and logs nothing.
  EXPECT_FALSE(counter->start());
  EXPECT_EQ(tap.createCalls, 0);
  EXPECT_TRUE(log.lines().empty());

  defaults.setBool("perm.inputAsked", true);
  // With the asked flag set start succeeds, and a second start reuses the one live tap.
  EXPECT_TRUE(counter->start());
  EXPECT_TRUE(counter->start());
  EXPECT_EQ(tap.createCalls, 1);
  EXPECT_EQ(tap.liveTaps(), 1u);
}

TEST_F(KeyCounterTest, WhereTheYesIsThePermissionOnlyTheYesStartsATap) {
  tap.consentMode = true;
  tap.listenAccess = false;
  defaults.setBool("perm.inputAsked", true);  // asked once, the yes withdrawn since
  // In consent mode the asked flag alone does not start a tap.
  EXPECT_FALSE(counter->start());
  EXPECT_EQ(tap.createCalls, 0);
  EXPECT_TRUE(log.lines().empty());

  // The tap's request gives the yes, after which start succeeds.
  tap.requestListenAccess();
  EXPECT_TRUE(counter->start());
  EXPECT_EQ(tap.liveTaps(), 1u);
}

TEST_F(KeyCounterTest, CreateFailureLogsOnceAndALaterStartRetries) {
  tap.failCreate = true;
  // Two failed creations log one line, and the counter is not counting.
  EXPECT_FALSE(counter->start());
  EXPECT_FALSE(counter->start());
  EXPECT_EQ(log.lines(), std::vector<std::string>{"key tap: create failed"});
  EXPECT_FALSE(counter->isCounting());

  tap.failCreate = false;
  // Once creation works, a later start builds the tap and keys flow.
  EXPECT_TRUE(counter->start());
  keyAt(0);
  loop.advance(1);
  EXPECT_EQ(batches.size(), 1u);
}

TEST_F(KeyCounterTest, StopDropsTheOpenBatchAndRestartsFresh) {
  ASSERT_TRUE(counter->start());
  keyAt(0);
  keyAt(40);
  // stop disables and invalidates the tap and drops the batch opened at 0 ms, so nothing is
  // delivered.
  counter->stop();
  EXPECT_TRUE(tap.taps()[0]->invalidated);
  EXPECT_EQ(tap.taps()[0]->setEnabledCalls, std::vector<bool>{false});
  loop.advance(1);
  EXPECT_TRUE(batches.empty());

  tap.emitKeyDown();  // the old tap is gone
  ASSERT_TRUE(counter->start());
  keyAt(1100);
  keyAt(1110);  // 10 ms: debounced, the fresh batcher still counts the first
  loop.advance(1);
  ASSERT_EQ(batches.size(), 1u);
  EXPECT_EQ(batches[0].event.n, 1);
}

TEST_F(KeyCounterTest, ReleasedCounterStopsTheTapAndItsFlushDoesNothing) {
  ASSERT_TRUE(counter->start());
  keyAt(0);
  // Releasing the counter invalidates its tap and removes the flush timer of the open batch.
  counter.reset();
  EXPECT_TRUE(tap.taps()[0]->invalidated);
  loop.advance(1);
  EXPECT_TRUE(batches.empty());
  EXPECT_EQ(loop.pendingTimers(), 0u);
}

}  // namespace
}  // namespace brindlow
