/*
 * Abstract factory for the pet panel and strip windows; each create call hands the caller sole
 * ownership of the window.
 */
#pragma once
#include <memory>

#include "platform/PetPanel.h"
#include "platform/StripWindow.h"

namespace brindlow::platform {

class WindowServer {
 public:
  virtual ~WindowServer() = default;
  [[nodiscard]] virtual std::unique_ptr<PetPanel> createPetPanel() = 0;
  [[nodiscard]] virtual std::unique_ptr<StripWindow> createStripWindow(GRect frame) = 0;
};

}  // namespace brindlow::platform
