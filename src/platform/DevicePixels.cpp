#include "platform/DevicePixels.h"

#include <algorithm>
#include <cmath>

namespace brindlow {

DeviceSplit splitDevicePixels(double points, int scale) {
  const long s = std::max(1, scale);
  const long device = std::lround(points * static_cast<double>(s));
  // Rounded down, also below zero: -1 device pixel at scale 2 is -1 logical pixel and a nudge of 1.
  const long whole = device / s - (device % s != 0 && device < 0 ? 1 : 0);
  return {whole, static_cast<int>(device - whole * s)};
}

}  // namespace brindlow
