/*
 * Records recent requested window rectangles and sorts a reported configure into three cases: the
 * newest request's answer, a late answer to an earlier one, or someone else's move.
 */
#include "platform/RequestEchoes.h"

#include <algorithm>

namespace brindlow {

void RequestEchoes::note(const PixelRect& requested, platform::Seconds now) {
  // A repeated request refreshes its time rather than adding a duplicate.
  if (!recent_.empty() && recent_.back().rect == requested) {
    recent_.back().at = now;
  } else {
    recent_.push_back({requested, now});
  }
  while (recent_.size() > remembered || now - recent_.front().at > echoWait) recent_.pop_front();
}

RequestEchoes::Verdict RequestEchoes::judge(const PixelRect& actual, platform::Seconds now) const {
  if (recent_.empty()) return Verdict::someoneElse;
  if (recent_.back().rect == actual) return Verdict::answersNewest;
  const bool earlier = std::any_of(recent_.begin(), recent_.end(), [&](const Request& r) { return r.rect == actual; });
  // With the newest request noted at 5.0, a match with an earlier request at 5.4 is lateAnswer; at
  // 6.2 it is someoneElse.
  return earlier && now - recent_.back().at < echoWait ? Verdict::lateAnswer : Verdict::someoneElse;
}

}  // namespace brindlow
