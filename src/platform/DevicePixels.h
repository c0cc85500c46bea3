#pragma once

namespace brindlow {

// An offset finer than whole logical pixels, split into what GTK can place (whole logical pixels,
// rounded down) and the device pixels left over (0 up to the scale), by which its picture is shifted.
struct DeviceSplit {
  long whole = 0;
  int nudge = 0;
  bool operator==(const DeviceSplit&) const = default;
};

// `points` is rounded to the nearest device pixel first; a scale below 1 counts as 1.
DeviceSplit splitDevicePixels(double points, int scale);

}  // namespace brindlow
