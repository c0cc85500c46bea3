#pragma once
#include <gtk/gtk.h>

#include <functional>
#include <memory>

#include "platform/PetPanel.h"
#include "platform/PostedBlocks.h"
#include "platform/linux/GlibUtil.h"
#include "platform/linux/PostedObservers.h"
#include "platform/linux/LinuxToplevel.h"

namespace brindlow::lnx {

// The pet window: a transparent window holding the web view in a holder box. Above ordinary windows it
// is override-redirect; below them, where the window manager has a layer for that, it is managed
// there (LinuxToplevel, WindowStack), asking to be on every desktop and in no taskbar, pager or
// switcher. It starts click-through (an empty input shape) and takes the keyboard itself while that
// is allowed.
// Without a compositor it is cut to the web-view holder, so the margins around the pet do not show
// black; the holder's own transparent pixels still do.
class LinuxPetPanel : public LinuxWindow<platform::PetPanel> {
 public:
  LinuxPetPanel(platform::MainLoop& loop, std::shared_ptr<WindowStack> stack);
  ~LinuxPetPanel() override;

  void setKeyboardAllowed(bool allows) override;
  bool keyboardAllowed() const override { return keyboardAllowed_; }
  bool hasKeyboard() const override;
  void takeKeyboard() override;
  void setClickThrough(bool clickThrough) override;
  bool clickThrough() const override { return clickThrough_; }
  bool occlusionVisible() const override { return occlusionVisible_; }
  platform::Subscription onOcclusionChanged(std::function<void()> handler) override;
  platform::Subscription onBackingPropertiesChanged(std::function<void()> handler) override;
  void setPointerActivityHandler(std::function<void()> handler) override;
  void setWebView(platform::WebView& view) override;
  void setWebViewFrame(GRect contentBottomUp, bool fillsContent) override;
  GRect webViewFrame() const override { return webViewFrame_; }
  GRect contentBounds() const override;

 private:
  void placeWebView();
  void releaseWebView();
  void updateOcclusion();
  void updateShape();
  static void onCompositedChanged(GdkScreen*, gpointer self);
  void pointerActivity();
  void connectPointerSignals(GtkWidget* widget);
  static gboolean onPointerEvent(GtkWidget*, GdkEvent*, gpointer self);
  void giveKeyBack();
  static gboolean onButtonPress(GtkWidget*, GdkEventButton*, gpointer self);
  static gboolean onMapChange(GtkWidget*, GdkEvent* event, gpointer self);
  static gboolean onVisibility(GtkWidget*, GdkEventVisibility* event, gpointer self);
  static void onScaleFactor(GObject*, GParamSpec*, gpointer self);
  static gboolean onConfigure(GtkWidget*, GdkEventConfigure* event, gpointer self);

  GtkWidget* holder_ = nullptr;
  GObjectPtr<GtkWidget> webWidget_;  // referenced while it sits in the holder
  GRect webViewFrame_;
  bool fillsContent_ = false;
  bool keyboardAllowed_ = false;
  bool tookKeyboard_ = false;        // takeKeyboard moved the focus here
  unsigned long previousActive_ = 0;  // the X window that was active before
  bool clickThrough_ = true;
  bool mapped_ = false;
  bool fullyObscured_ = false;
  bool occlusionVisible_ = false;
  bool activityPosted_ = false;
  GdkScreen* screen_ = nullptr;
  SignalHandler compositedHandler_;
  GdkMonitor* configuredMonitor_ = nullptr;  // under the window's centre at its last configure
  std::function<void()> pointerActivity_;
  PostedObservers occlusionHandlers_;
  PostedObservers backingHandlers_;
  platform::PostedBlocks posts_;
};

}  // namespace brindlow::lnx
