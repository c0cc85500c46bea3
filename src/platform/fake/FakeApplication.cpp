/*
 * Runs the terminate handshake against the delegate while recording each step for tests. run()
 * must come first, because the handshake callbacks and simulateReopen go through the delegate it
 * stores.
 */
#include "platform/fake/FakeApplication.h"

namespace brindlow::fake {

FakeApplication::FakeApplication(FakeMainLoop& loop) : handshake_(loop) {}

FakeApplication::~FakeApplication() = default;

int FakeApplication::run(platform::ApplicationDelegate& delegate) {
  delegate_ = &delegate;
  handshake_.begin({
      .quitRequested =
          [this] {
            const platform::TerminateReply answer = delegate_->quitRequested();
            // Each quitRequested answer is recorded in call order before it is handed back to the
            // handshake.
            answers_.push_back(answer);
            return answer;
          },
      .aboutToQuit =
          [this] {
            ++aboutToQuitCalls_;
            delegate_->aboutToQuit();
          },
  });
  delegate.started();
  return 0;
}

void FakeApplication::terminate() {
  ++terminateCalls_;
  handshake_.terminate();
}

void FakeApplication::answerQuit(bool proceed) {
  replies_.push_back(proceed);
  handshake_.answerQuit(proceed);
}

void FakeApplication::setTaskbarPresence(platform::TaskbarPresence presence) {
  presence_ = presence;
  presencesSet_.push_back(presence);
}

// Gives false before run() has set a delegate, instead of calling through a null pointer.
bool FakeApplication::simulateReopen(bool hasVisibleWindows) {
  return delegate_ != nullptr && delegate_->reopenRequested(hasVisibleWindows);
}

}  // namespace brindlow::fake
