/*
 * Settable process facts, returned as set: each getter reads one private field and each setter
 * replaces it, with no checks on the values.
 */
#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/ProcessInfo.h"

namespace brindlow::fake {

// Plain settable process facts; records every automatic-termination reason.
// Defaults: arguments {"/usr/bin/brindlow"}, pid 4242, application id "org.example.brindlow".
class FakeProcessInfo : public platform::ProcessInfo {
 public:
  // Returned by value, so a caller's changes do not reach the fake.
  std::vector<std::string> arguments() const override { return arguments_; }
  int32_t processId() const override { return pid_; }
  std::optional<std::string> applicationId() const override { return applicationId_; }
  // Each call appends, so a reason given twice appears twice; nothing here ever clears the list.
  void preventIdleExit(std::string_view reason) override { reasons_.emplace_back(reason); }
  bool isLowPowerModeEnabled() const override { return lowPower_; }
  platform::ThermalState thermalState() const override { return thermal_; }

  void setArguments(std::vector<std::string> arguments) { arguments_ = std::move(arguments); }
  void setProcessId(int32_t pid) { pid_ = pid; }
  // Passing nullopt makes applicationId() report no id.
  void setApplicationId(std::optional<std::string> id) { applicationId_ = std::move(id); }
  void setLowPowerMode(bool on) { lowPower_ = on; }
  void setThermalState(platform::ThermalState state) { thermal_ = state; }

  // In call order.
  const std::vector<std::string>& idleExitReasons() const { return reasons_; }

 private:
  std::vector<std::string> arguments_{"/usr/bin/brindlow"};
  int32_t pid_ = 4242;
  std::optional<std::string> applicationId_ = "org.example.brindlow";
  bool lowPower_ = false;
  platform::ThermalState thermal_ = platform::ThermalState::nominal;
  std::vector<std::string> reasons_;
};

}  // namespace brindlow::fake
