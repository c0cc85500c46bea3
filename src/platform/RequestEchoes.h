#pragma once
#include <cstddef>
#include <deque>

#include "platform/MainLoop.h"

namespace brindlow {

// A window's position and size in whole pixels, as requested of the X server or reported by it.
struct PixelRect {
  int x = 0, y = 0, w = 0, h = 0;
  bool operator==(const PixelRect&) const = default;
};

// The placements a window asked for in the last moments, to tell a configure that answers one of them
// late (a busy manager, KWin under load, answers an earlier request last) from someone else's move.
class RequestEchoes {
 public:
  // How long the answer to a request may take to come back, and how many requests are remembered.
  static constexpr platform::Seconds echoWait = 1.0;
  static constexpr std::size_t remembered = 16;

  enum class Verdict {
    answersNewest,  // the configure is the newest request's answer
    lateAnswer,     // it answers an earlier request, and the newest one's answer may still come
    someoneElse,    // nothing we asked for lately, or the newest request is too old for its answer
  };

  void note(const PixelRect& requested, platform::Seconds now);
  Verdict judge(const PixelRect& actual, platform::Seconds now) const;

 private:
  struct Request {
    PixelRect rect;
    platform::Seconds at;
  };
  std::deque<Request> recent_;  // newest last
};

}  // namespace brindlow
