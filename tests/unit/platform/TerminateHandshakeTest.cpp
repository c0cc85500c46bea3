/*
 * Drives TerminateHandshake through a fake main loop to pin down its quit protocol: terminate()
 * posts the ask, the quitRequested delegate answers now or later, a later answer waits for
 * answerQuit, and a yes ends with aboutToQuit on a following turn. HandshakeRig wires counting
 * delegates whose behaviour each test swaps through answer and onAboutToQuit, so tests can reenter
 * the handshake or destroy it from inside a callback. Each step is split by runPosted so the tests
 * see on which turn every effect lands.
 */
#include "platform/TerminateHandshake.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "platform/fake/FakeMainLoop.h"

namespace brindlow::platform {
namespace {

struct HandshakeRig {
  fake::FakeMainLoop loop;
  // Held by unique_ptr so a test can destroy the handshake from inside its own delegate and check
  // that the posted work then finds nothing.
  std::unique_ptr<TerminateHandshake> handshake = std::make_unique<TerminateHandshake>(loop);
  // Defaults to later, so a rig that sets no answer leaves the handshake waiting for a reply.
  std::function<TerminateReply()> answer = [] { return TerminateReply::later; };
  std::function<void()> onAboutToQuit = [] {};
  int asked = 0;
  int aboutToQuit = 0;

  // begin must run before terminate has any effect; the delegates call through the rig's swappable
  // functions so tests can change behaviour after construction.
  HandshakeRig() {
    handshake->begin({.quitRequested =
                          [this] {
                            ++asked;
                            return answer();
                          },
                      .aboutToQuit =
                          [this] {
                            ++aboutToQuit;
                            onAboutToQuit();
                          }});
  }
};

TEST(TerminateHandshake, AsksOnALaterTurnAndEndsOnNowOrAYes) {
  struct Case {
    const char* name;
    TerminateReply answer;
    std::optional<bool> reply;  // given after the ask
    int aboutToQuit;
  };
  for (const Case& c : std::vector<Case>{{"now", TerminateReply::now, std::nullopt, 1},
                                         {"later then yes", TerminateReply::later, true, 1},
                                         {"later then no", TerminateReply::later, false, 0},
                                         {"later, no reply", TerminateReply::later, std::nullopt, 0}}) {
    SCOPED_TRACE(c.name);
    HandshakeRig rig;
    // The rig lives only within this iteration, so the case it captures outlives every call made
    // through it.
    rig.answer = [&] { return c.answer; };
    rig.handshake->terminate();
    EXPECT_EQ(rig.asked, 0);  // never inside the call
    rig.loop.runPosted();
    EXPECT_EQ(rig.asked, 1);
    if (c.reply) {
      rig.handshake->answerQuit(*c.reply);
      EXPECT_EQ(rig.aboutToQuit, 0);  // a yes finishes on the next turn
      rig.loop.runPosted();
    }
    EXPECT_EQ(rig.aboutToQuit, c.aboutToQuit);
    EXPECT_EQ(rig.handshake->terminated(), c.aboutToQuit == 1);
    // Only a later answer with no reply yet leaves the handshake waiting; a no ends the wait
    // without terminating.
    EXPECT_EQ(rig.handshake->awaitingReply(), c.answer == TerminateReply::later && !c.reply);
  }
}

TEST(TerminateHandshake, AReplyInsideQuitRequestedIsHeldUntilItAnswers) {
  HandshakeRig rig;
  // The reply arrives while quitRequested is still running, before the handshake awaits one; the
  // yes is kept and aboutToQuit follows after the single turn.
  rig.answer = [&] {
    rig.handshake->answerQuit(true);
    EXPECT_FALSE(rig.handshake->awaitingReply());
    return TerminateReply::later;
  };
  rig.handshake->terminate();
  rig.loop.runPosted();
  EXPECT_EQ(rig.aboutToQuit, 1);

  // An answer of `now` wins over a refusal given while it was being decided.
  HandshakeRig other;
  other.answer = [&] {
    other.handshake->answerQuit(false);
    return TerminateReply::now;
  };
  other.handshake->terminate();
  other.loop.runPosted();
  EXPECT_EQ(other.aboutToQuit, 1);
}

// Reentry while terminating is ignored: two terminates queued before the loop turns, plus a
// terminate and a reply from inside aboutToQuit, still give one ask and one aboutToQuit.
TEST(TerminateHandshake, ATerminateOrReplyFromInsideAboutToQuitDoesNothing) {
  HandshakeRig rig;
  rig.answer = [] { return TerminateReply::now; };
  rig.onAboutToQuit = [&] {
    EXPECT_TRUE(rig.handshake->terminated());
    rig.handshake->terminate();
    rig.handshake->answerQuit(true);
  };
  rig.handshake->terminate();
  rig.handshake->terminate();  // a second request already on its way
  rig.loop.runPosted();
  rig.loop.runPosted();
  EXPECT_EQ(rig.aboutToQuit, 1);
  EXPECT_EQ(rig.asked, 1);  // the delegate is not asked again once it is terminating
}

TEST(TerminateHandshake, ADelegateThatDropsTheApplicationEndsTheHandshakeSafely) {
  HandshakeRig rig;
  // The delegate destroys the handshake while being asked; the turn must finish with the ask
  // counted once.
  rig.answer = [&] {
    rig.handshake.reset();
    return TerminateReply::later;
  };
  rig.handshake->terminate();
  rig.loop.runPosted();
  EXPECT_EQ(rig.asked, 1);

  HandshakeRig gone;
  gone.answer = [] { return TerminateReply::now; };
  gone.handshake->terminate();
  gone.handshake.reset();  // the posted ask finds nothing
  gone.loop.runPosted();
  EXPECT_EQ(gone.asked, 0);
}

// With no delegates installed, terminate and a reply change nothing.
TEST(TerminateHandshake, NothingHappensBeforeBegin) {
  fake::FakeMainLoop loop;
  TerminateHandshake handshake(loop);
  handshake.terminate();
  handshake.answerQuit(true);
  loop.runPosted();
  EXPECT_FALSE(handshake.terminated());
}

}  // namespace
}  // namespace brindlow::platform
