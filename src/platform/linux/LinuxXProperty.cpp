/*
 * Reads a 32-bit-format window property of the requested type and returns its items masked to 32
 * bits; any failure or mismatch gives an empty vector.
 */
#include "platform/linux/LinuxXProperty.h"

#include "platform/linux/XUtil.h"

namespace brindlow::lnx {

namespace {

constexpr unsigned long kCardinalMask = 0xFFFFFFFFUL;
// The length is in 32-bit units, so at most 4096 items are read; a longer property is cut short.
constexpr long kMaxItems = 4096;

}  // namespace

std::vector<unsigned long> readProperty32(Display* dpy, ::Window w, Atom name, Atom type) {
  Atom actual = None;
  int format = 0;
  unsigned long count = 0, after = 0;
  unsigned char* raw = nullptr;
  std::vector<unsigned long> out;
  const int status = XGetWindowProperty(dpy, w, name, 0, kMaxItems, False, type, &actual, &format, &count, &after, &raw);
  const XDataPtr<unsigned char> data(raw);
  // `data` frees the reply on this path too.
  if (status != Success) return out;
  if (data && actual == type && format == 32) {
    const auto* items = reinterpret_cast<const unsigned long*>(data.get());
    for (unsigned long i = 0; i < count; ++i) out.push_back(items[i] & kCardinalMask);
  }
  return out;
}

}  // namespace brindlow::lnx
