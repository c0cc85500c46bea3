#pragma once
#include <functional>

#include "platform/Subscription.h"
#include "platform/Window.h"

namespace brindlow::platform {

class WebView;

// The borderless, transparent, non-activating pet window. It starts click-through, is never
// constrained to a screen, takes the keyboard only while keyboardAllowed is set, and shows no context menu.
class PetPanel : public Window {
 public:
  virtual void setKeyboardAllowed(bool allows) = 0;
  virtual bool keyboardAllowed() const = 0;
  virtual bool hasKeyboard() const = 0;
  virtual void takeKeyboard() = 0;
  virtual void setClickThrough(bool clickThrough) = 0;
  virtual bool clickThrough() const = 0;
  virtual bool occlusionVisible() const = 0;
  virtual Subscription onOcclusionChanged(std::function<void()> handler) = 0;
  virtual Subscription onBackingPropertiesChanged(std::function<void()> handler) = 0;
  // Pointer entered, moved inside or left the panel; delivered from the main loop.
  virtual void setPointerActivityHandler(std::function<void()> handler) = 0;
  virtual void setWebView(WebView& view) = 0;
  // The web-view holder, in bottom-up content coordinates; `fillsContent` makes it track the content size.
  virtual void setWebViewFrame(GRect contentBottomUp, bool fillsContent) = 0;
  virtual GRect webViewFrame() const = 0;
  virtual GRect contentBounds() const = 0;
};

}  // namespace brindlow::platform
