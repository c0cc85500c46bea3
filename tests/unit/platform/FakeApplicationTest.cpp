/*
 * Drives FakeApplication's quit handshake through a FakeMainLoop: terminate() posts the question,
 * runPosted() asks the delegate, and answerQuit() settles a reply of later.
 */
#include "platform/fake/FakeApplication.h"

#include <gtest/gtest.h>

#include <functional>

namespace brindlow::fake {
namespace {

using platform::TerminateReply;

// Delegate whose quitRequested reply comes from the replaceable answer function, deferring with
// later by default, and which counts its aboutToQuit calls.
struct ScriptedDelegate : platform::ApplicationDelegate {
  std::function<TerminateReply()> answer = [] { return TerminateReply::later; };
  int aboutToQuit_ = 0;
  void started() override {}
  TerminateReply quitRequested() override { return answer(); }
  bool reopenRequested(bool) override { return false; }
  void aboutToQuit() override { ++aboutToQuit_; }
};

TEST(FakeApplication, TerminateHandshake) {
  FakeMainLoop loop;
  FakeApplication app(loop);
  ScriptedDelegate delegate;
  app.run(delegate);

  app.terminate();
  EXPECT_TRUE(app.quitRequestedAnswers().empty());  // asked on a later turn, never inline
  loop.runPosted();
  EXPECT_TRUE(app.awaitingReply());
  app.answerQuit(false);  // cancelled: the application keeps running
  loop.runPosted();
  EXPECT_FALSE(app.terminated());
  EXPECT_EQ(delegate.aboutToQuit_, 0);

  // A reply given inside quitRequested is held until it has answered.
  delegate.answer = [&] {
    app.answerQuit(true);
    EXPECT_FALSE(app.terminated());
    return TerminateReply::later;
  };
  app.terminate();
  loop.runPosted();
  EXPECT_TRUE(app.terminated());
  EXPECT_EQ(delegate.aboutToQuit_, 1);
  // Both answers are kept in order: false from the first request, then true from the one given
  // inside the callback.
  EXPECT_EQ(app.replies(), (std::vector<bool>{false, true}));

  // A terminate after termination neither asks the delegate again nor repeats aboutToQuit, so the
  // recorded answers stay at two.
  app.terminate();
  loop.runPosted();
  EXPECT_EQ(delegate.aboutToQuit_, 1);
  EXPECT_EQ(app.quitRequestedAnswers().size(), 2u);
}

}  // namespace
}  // namespace brindlow::fake
