#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace brindlow::platform {

// How hot the machine runs, mildest first.
enum class ThermalState { nominal, fair, serious, critical };

class ProcessInfo {
 public:
  virtual ~ProcessInfo() = default;
  virtual std::vector<std::string> arguments() const = 0;  // program path first
  virtual int32_t processId() const = 0;
  virtual std::optional<std::string> applicationId() const = 0;
  // Asks the desktop not to end the program while it looks idle; `reason` says why. Called only where
  // Capabilities::idleExit is declared.
  virtual void preventIdleExit(std::string_view /*reason*/) {}
  virtual bool isLowPowerModeEnabled() const = 0;
  // Asked only where Capabilities::thermalState is declared.
  virtual ThermalState thermalState() const { return ThermalState::nominal; }
};

}  // namespace brindlow::platform
