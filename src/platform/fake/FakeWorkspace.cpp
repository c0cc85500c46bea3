/*
 * Stands in for the desktop's process table and URL opener, answering every query from state the
 * test set through setInstances, setRunning and the result setters. Each call is also logged so
 * the test can inspect it afterwards. A launch request and its callback are queued, and the
 * callback runs only when completeLaunch is called, oldest first.
 */
#include "platform/fake/FakeWorkspace.h"

#include <algorithm>

namespace brindlow::fake {


bool FakeWorkspace::openUrl(std::string_view url) {
  openedUrls_.emplace_back(url);
  return openUrlResult_;
}

std::vector<int32_t> FakeWorkspace::runningInstancePids(std::string_view applicationId) {
  auto it = instances_.find(applicationId);
  // An unknown application id yields an empty list, and the map is left unchanged.
  return it == instances_.end() ? std::vector<int32_t>{} : it->second;
}

bool FakeWorkspace::isApplicationRunning(int32_t pid) {
  // The query is counted before answering, so pids never marked running are counted too.
  ++runningQueries_[pid];
  return running_.count(pid) != 0;
}

bool FakeWorkspace::reopenRunningInstance(std::string_view applicationId) {
  reopenRequests_.emplace_back(applicationId);
  return reopenResult_;
}

void FakeWorkspace::openNewInstance(std::vector<std::string> arguments, bool activates,
                                    std::function<void(platform::Result<void> started)> done) {
  launches_.push_back({std::move(arguments), activates});
  // The callback is stored, not called.
  pendingDone_.push_back(std::move(done));
}

platform::Subscription FakeWorkspace::observe(platform::WorkspaceEvent event, std::function<void()> handler) {
  return observers_.add(event, std::move(handler));
}

void FakeWorkspace::setInstances(std::string applicationId, std::vector<int32_t> pids) {
  instances_[std::move(applicationId)] = std::move(pids);
}

void FakeWorkspace::setRunning(int32_t pid, bool running) {
  if (running) {
    running_.insert(pid);
  } else {
    running_.erase(pid);
  }
}

bool FakeWorkspace::completeLaunch(std::optional<std::string> error) {
  if (pendingDone_.empty()) return false;
  // The callback is taken out of the queue before it runs, so a callback that launches again or
  // calls completeLaunch sees the queue already updated.
  auto done = std::move(pendingDone_.front());
  pendingDone_.erase(pendingDone_.begin());
  // An empty callback is skipped, but the launch still counts as completed and true is returned.
  if (done) done(error ? platform::Result<void>::failure(std::move(*error)) : platform::Result<void>::success());
  return true;
}

void FakeWorkspace::emit(platform::WorkspaceEvent event) { observers_.emitTagged(event); }

int FakeWorkspace::runningQueries(int32_t pid) const {
  auto it = runningQueries_.find(pid);
  return it == runningQueries_.end() ? 0 : it->second;
}


}  // namespace brindlow::fake
