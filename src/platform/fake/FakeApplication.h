/*
 * Declares a test double for the application: platform calls are forwarded to the handshake or
 * only counted, drivers raise delegate events, and the inspection getters expose the counts and
 * logs kept along the way.
 */
#pragma once
#include <vector>

#include "platform/Application.h"
#include "platform/TerminateHandshake.h"
#include "platform/fake/FakeMainLoop.h"

namespace brindlow::fake {

// The terminate handshake (platform::TerminateHandshake) without exiting: after aboutToQuit the
// application only counts as terminated. run() delivers started and returns at once.
class FakeApplication : public platform::Application {
 public:
  // The loop goes only to the terminate handshake.
  explicit FakeApplication(FakeMainLoop& loop);
  ~FakeApplication() override;

  int run(platform::ApplicationDelegate& delegate) override;
  // Counts every call, then hands it to the handshake.
  void terminate() override;
  void answerQuit(bool proceed) override;
  platform::TaskbarPresence taskbarPresence() const override { return presence_; }
  // Logs every value set, repeats included, while taskbarPresence gives only the latest.
  void setTaskbarPresence(platform::TaskbarPresence presence) override;
  // Only counted; nothing else changes.
  void activate() override { ++activations_; }

  // Drivers.
  bool simulateReopen(bool hasVisibleWindows);

  // Inspection.
  bool terminated() const { return handshake_.terminated(); }
  bool awaitingReply() const { return handshake_.awaitingReply(); }
  int terminateCalls() const { return terminateCalls_; }
  int aboutToQuitCalls() const { return aboutToQuitCalls_; }
  const std::vector<platform::TerminateReply>& quitRequestedAnswers() const { return answers_; }
  const std::vector<bool>& replies() const { return replies_; }
  const std::vector<platform::TaskbarPresence>& presencesSet() const { return presencesSet_; }
  int activations() const { return activations_; }

 private:
  platform::TerminateHandshake handshake_;
  // Set by run(); it stays null before that, which simulateReopen checks.
  platform::ApplicationDelegate* delegate_ = nullptr;
  // Stays listed until setTaskbarPresence is called.
  platform::TaskbarPresence presence_ = platform::TaskbarPresence::listed;
  int terminateCalls_ = 0;
  int aboutToQuitCalls_ = 0;
  int activations_ = 0;
  // One entry for each quitRequested call, in order.
  std::vector<platform::TerminateReply> answers_;
  // The proceed values given to answerQuit, in order.
  std::vector<bool> replies_;
  std::vector<platform::TaskbarPresence> presencesSet_;
};

}  // namespace brindlow::fake
