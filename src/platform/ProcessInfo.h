#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace brindlow::platform {

class ProcessInfo {
 public:
  virtual ~ProcessInfo() = default;
  virtual std::vector<std::string> arguments() const = 0;  // program path first
  virtual int32_t processId() const = 0;
  virtual std::optional<std::string> applicationId() const = 0;
  // Asks the desktop not to end the program while it looks idle; `reason` says why. Default: nothing,
  // for desktops that never end idle programs.
  virtual void disableAutomaticTermination(std::string_view /*reason*/) {}
  virtual bool isLowPowerModeEnabled() const = 0;
  // Raw 0..3, other values possible. Default: 0 (nominal), for desktops with no thermal state.
  virtual int thermalState() const { return 0; }
};

}  // namespace brindlow::platform
