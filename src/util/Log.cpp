/*
 * Routes error text to one process-wide LogSink set by `setLogSink`, dropping it when no sink is
 * set or the sink has errors disabled. `warnOnce` logs a message only the first time its key is
 * seen in a run.
 */
#include "util/Log.h"

#include <mutex>
#include <set>
#include <string>

#include "util/LogSink.h"

namespace brindlow {

namespace {

constexpr size_t kMaxWarnedKeys = 64;

LogSink*& sinkSlot() {
  static LogSink* sink = nullptr;
  return sink;
}

std::set<std::string, std::less<>>& warnedKeys() {
  static std::set<std::string, std::less<>> keys;
  return keys;
}

}  // namespace

void setLogSink(LogSink* sink) { sinkSlot() = sink; }

void logError(std::string_view text) {
  LogSink* sink = sinkSlot();
  if (sink == nullptr || !sink->isErrorEnabled()) return;
  sink->logError(text);
}

void warnOnce(std::string_view key, std::string_view message) {
  // Also called from GDBus's worker thread, by the guard around a message filter.
  static std::mutex lock;
  const std::lock_guard guard(lock);
  auto& keys = warnedKeys();
  // Once 64 distinct keys are recorded, no `warnOnce` call logs anything, even for a key never
  // seen before.
  if (keys.size() >= kMaxWarnedKeys) return;
  if (keys.find(key) != keys.end()) return;
  keys.emplace(key);
  logError(message);
}

void resetWarnOnceForTesting() { warnedKeys().clear(); }

}  // namespace brindlow
