/*
 * Implements the pet panel on FakeWindow, adding keyboard, click-through, occlusion, backing-scale
 * and web-view state that the test can drive and read. The panel tells its FakeWindowServer to
 * forget it on destruction. The occlusion and backing-scale drivers notify their HandlerList
 * subscribers, while pointer activity calls only the single handler set last.
 */
#include "platform/fake/FakePetPanel.h"

#include "platform/fake/FakeWindowServer.h"

namespace brindlow::fake {

FakePetPanel::FakePetPanel(FakeWindowServer* server) : server_(server) {
  frame_ = {0, 0, 200, 200};
  behavior_ = {.onEveryWorkspace = true, .stationary = true, .outOfSwitcher = true};
}

FakePetPanel::~FakePetPanel() {
  // A null server means no window server is told.
  if (server_ != nullptr) server_->forget(this);
}

void FakePetPanel::setKeyboardAllowed(bool allows) {
  record("setKeyboardAllowed");
  keyboardAllowed_ = allows;  // read when the panel next asks for the keyboard; a panel that has it keeps it
}

void FakePetPanel::hide() {
  FakeWindow::hide();
  // After hiding, the panel must call takeKeyboard again to get the keyboard back.
  hasKeyboard_ = false;  // a window leaving the screen gives up the keyboard
}

void FakePetPanel::takeKeyboard() {
  record("takeKeyboard");
  // When not allowed, the call is still recorded but changes nothing.
  if (keyboardAllowed_) hasKeyboard_ = true;
}

void FakePetPanel::setClickThrough(bool clickThrough) {
  record("setClickThrough");
  clickThrough_ = clickThrough;
}

platform::Subscription FakePetPanel::onOcclusionChanged(std::function<void()> handler) {
  return occlusionHandlers_.add(std::move(handler));
}

platform::Subscription FakePetPanel::onBackingPropertiesChanged(std::function<void()> handler) {
  return backingHandlers_.add(std::move(handler));
}

void FakePetPanel::setPointerActivityHandler(std::function<void()> handler) { pointerActivity_ = std::move(handler); }

void FakePetPanel::setWebView(platform::WebView& view) {
  record("setWebView");
  webView_ = &view;
}

void FakePetPanel::setWebViewFrame(GRect contentBottomUp, bool fillsContent) {
  record("setWebViewFrame");
  webViewFrame_ = contentBottomUp;
  fillsContent_ = fillsContent;
}

void FakePetPanel::setOcclusionVisible(bool visible) {
  if (visible == occlusionVisible_) return;
  occlusionVisible_ = visible;
  occlusionHandlers_.emit();
}

// Notifies even when the scale is unchanged, unlike setOcclusionVisible.
void FakePetPanel::changeBackingScale(std::optional<double> scale) {
  scale_ = scale;
  backingHandlers_.emit();
}

void FakePetPanel::emitPointerActivity() {
  // Does nothing when no handler has been set.
  if (pointerActivity_) pointerActivity_();
}

}  // namespace brindlow::fake
