#pragma once
#include <functional>

#include "platform/HandlerList.h"
#include "platform/PetPanel.h"
#include "platform/fake/FakeWindow.h"

namespace brindlow::fake {

class FakeWindowServer;

// The pet panel's fixed traits: starts click-through and not key-capable, never constrained to a
// screen (frames are kept as set), takes the keyboard only while keyboardAllowed is set, and has no context menu.
// Created with the frame (0, 0, 200, 200), hidden, backing scale 2, occlusion visible, on every
// workspace, stationary and out of the switcher.
class FakePetPanel : public FakeWindow<platform::PetPanel> {
 public:
  explicit FakePetPanel(FakeWindowServer* server);
  ~FakePetPanel() override;

  void setKeyboardAllowed(bool allows) override;
  bool keyboardAllowed() const override { return keyboardAllowed_; }
  bool hasKeyboard() const override { return hasKeyboard_; }
  void takeKeyboard() override;
  void hide() override;
  void setClickThrough(bool clickThrough) override;
  bool clickThrough() const override { return clickThrough_; }
  bool occlusionVisible() const override { return occlusionVisible_; }
  platform::Subscription onOcclusionChanged(std::function<void()> handler) override;
  platform::Subscription onBackingPropertiesChanged(std::function<void()> handler) override;
  void setPointerActivityHandler(std::function<void()> handler) override;
  void setWebView(platform::WebView& view) override;
  void setWebViewFrame(GRect contentBottomUp, bool fillsContent) override;
  GRect webViewFrame() const override { return webViewFrame_; }
  GRect contentBounds() const override { return {0, 0, frame_.w, frame_.h}; }

  // Inspection.
  platform::WebView* webView() const { return webView_; }
  bool webViewFillsContent() const { return fillsContent_; }
  bool mayTakeKeyboard() const { return keyboardAllowed_; }
  bool constrainsFrameToScreen() const { return false; }
  bool hasContextMenu() const { return false; }

  // Drivers.
  void setOcclusionVisible(bool visible);  // notifies only on a change
  void changeBackingScale(std::optional<double> scale);
  void emitPointerActivity();
  void loseKeyboard() { hasKeyboard_ = false; }

 private:
  FakeWindowServer* server_;
  bool keyboardAllowed_ = false;
  bool hasKeyboard_ = false;
  bool clickThrough_ = true;
  bool occlusionVisible_ = true;
  bool fillsContent_ = false;
  GRect webViewFrame_;
  platform::WebView* webView_ = nullptr;
  std::function<void()> pointerActivity_;
  platform::HandlerList<void()> occlusionHandlers_;
  platform::HandlerList<void()> backingHandlers_;
};

}  // namespace brindlow::fake
