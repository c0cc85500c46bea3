#pragma once
#include <X11/Xlib.h>
#include <gtk/gtk.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

#include "model/Geometry.h"
#include "platform/MainLoop.h"
#include "platform/linux/GtkUtil.h"
#include "platform/linux/LinuxBelowLayer.h"
#include "platform/linux/LinuxFrameCounter.h"
#include "platform/linux/LinuxFullscreenHiding.h"
#include "platform/linux/LinuxInputShape.h"
#include "platform/linux/LinuxWindowMode.h"
#include "platform/linux/LinuxWindowStack.h"
#include "platform/RequestEchoes.h"
#include "platform/linux/XUtil.h"
#include "platform/TaskHandle.h"
#include "platform/Window.h"

namespace brindlow::lnx {

// One borderless, transparent GTK window with the traits both window kinds share: override-redirect,
// or managed while below the normal layer (see WindowStack). Frames are page coordinates, kept
// exactly as set. Nothing else should move or restack it; when something does anyway, the next
// placement puts it back and the frame stays ours.
class LinuxToplevel {
 public:
  LinuxToplevel(platform::MainLoop& loop, std::shared_ptr<WindowStack> stack, GRect frame);
  ~LinuxToplevel();
  LinuxToplevel(const LinuxToplevel&) = delete;
  LinuxToplevel& operator=(const LinuxToplevel&) = delete;

  GtkWidget* widget() const { return window_.get(); }
  // Places and sizes the window for the current frame; call once the content-size hook is set.
  void applyFrame() { apply(true, false); }
  platform::MainLoop& loop() const { return loop_; }

  GRect frame() const { return frame_; }
  void setFrame(GRect frame, bool display);
  void setFrameOrigin(GPoint topLeft);
  void setLayer(platform::Layer layer);
  platform::Layer layer() const { return layer_; }
  // At or below the normal layer: under ordinary windows, above the desktop windows.
  bool lower() const { return layer_ <= platform::Layer::normal; }
  void setWorkspaceBehavior(platform::WorkspaceBehavior behavior);
  platform::WorkspaceBehavior workspaceBehavior() const { return behavior_; }
  void show();
  void hide();
  bool isVisible() const;
  // Mapped on the X server, as far as GTK knows.
  bool mapped() const { return window_ != nullptr && gtk_widget_get_mapped(window_.get()); }
  std::optional<double> backingScale() const;
  void close();
  // Click-through: an empty input shape lets every click reach the window below.
  void setClickThrough(bool clickThrough);
  // Without a compositor transparent pixels show black, so the window is cut to what it draws:
  // `region` in window pixels (logical), or null for no cut. Does nothing until the window is realized.
  void setBoundingShape(const cairo_region_t* region);
  // Re-reads whether a focused full-screen window on our monitor keeps this window out.
  void updateSuppression();
  // Puts the window back where we placed it when someone else moved or resized it.
  void restoreIfDisplaced();
  // The content moved inside the still window: painted again once such moves settle, where the
  // compositor can lose the damage.
  void contentMoved();
  // The X window, or 0 before it is realized.
  ::Window xid() const;
  // The manager handed the withdrawn window back to the root: it may be mapped again.
  void backOnRoot();
  // Withdrawn from a manager's frame and not yet handed back to the root.
  bool awaitingRoot() const { return mode_.awaitingRoot(); }
  // To be shown, and not mapped yet: it waits for the manager to hand it back to the root, or its map
  // is on its way.
  bool mapWaits() const { return wantsShown() && (mode_.awaitingRoot() || mapOnItsWay_); }
  // Shows or hides the window as its caller and the full-screen rule want; a map that has to wait
  // (for the root, for a window of ours below it, or for the next map of one above it:
  // WindowStack::whenToMap) is left to later.
  void syncVisibility();
  // Maps the window now, if it is to be shown and is not yet.
  void mapNow();
  // Waits for the next map of a window of ours above it (WindowStack::mapUnder), or a moment.
  void holdUnder();
  bool heldUnder() const { return heldUnder_; }
  // Sets the click-through input shape again, on the window and on a manager's frame around it.
  void applyInputShape() const;
  // Mapped (or to be mapped) as a managed window in the manager's below layer.
  bool managed() const { return mode_.managed(); }
  // Unmaps and maps the unmanaged window again in its next frame, under a server grab together with
  // a full repaint, so a compositor that draws unmanaged windows in the order they were mapped draws
  // it above the ones mapped since, and never without its picture. False when it is not mapped.
  bool mapAgain();
  // Between that unmap and the map that follows it: the window is not really gone.
  bool mappingAgain() const { return mappingAgain_; }

  // The content size in logical pixels changed.
  std::function<void(int w, int h)> onContentSize;
  // Runs just before the window is destroyed, so children owned elsewhere can be taken out first.
  std::function<void()> beforeDestroy;

 private:
  using Geometry = PixelRect;
  struct DevicePoint {
    int x = 0, y = 0;
  };
  void apply(bool resize, bool display);
  // Sends the requested position and size to the X server: an unmanaged window on screen in one
  // request in device pixels, otherwise through GTK and then the device pixel left over.
  void sendGeometry(bool resize);
  // Unmanaged and on screen: its frame goes to the X server directly, as one request.
  bool configuresDirectly() const;
  void moveToDevicePosition() const;
  // The X server handles nobody else's requests (a compositor's) while it holds the grab.
  void grabServer();
  void ungrabServer();
  void moveResizeToRequested();
  void applyBoundingShape(const std::optional<std::vector<XRectangle>>& shape);
  bool wantsShown() const { return wantVisible_ && !hiding_.keepsOut(); }
  // Its map came (or was waited for long enough): the windows waiting for it may map.
  void mapArrived();
  void checkDisplaced();
  void repaintAfterMove() const;
  void mapAgainNow();
  void updateMode();
  void applyMode();
  void placeManaged();
  static gboolean onWindowState(GtkWidget*, GdkEventWindowState* event, gpointer self);
  static void onRealize(GtkWidget*, gpointer self);
  static void onUnrealize(GtkWidget*, gpointer self);
  static void onBeforePaint(GdkFrameClock*, gpointer self);
  static void onAfterPaint(GdkFrameClock*, gpointer self);
  static void onMapAgain(GdkFrameClock*, gpointer self);
  static gboolean onConfigure(GtkWidget*, GdkEventConfigure*, gpointer self);
  static gboolean onMap(GtkWidget*, GdkEvent*, gpointer self);
  static void onDestroy(GtkWidget*, gpointer self);

  platform::MainLoop& loop_;
  std::shared_ptr<WindowStack> stack_;
  ToplevelPtr window_;
  GRect frame_;
  Geometry requested_;      // logical, as GDK reports a configure of device_
  DevicePoint device_;      // the window's position in device pixels, within X11's 16 bits
  Geometry actual_;         // as the last configure notification from the X server says
  bool displaced_ = false;  // actual_ stayed away from requested_
  // A frame or position waiting for the window's next picture, and whether its size changes.
  bool geometryPending_ = false;
  bool resizePending_ = false;
  bool grabbed_ = false;
  LinuxFrameCounter counter_;
  bool mapAgainPending_ = false;
  bool mappingAgain_ = false;
  GdkFrameClock* clock_ = nullptr;
  platform::TaskHandle grabGuard_;
  bool boundingShaped_ = false;
  // A bounding shape waiting for the frame it was cut for (none: the whole window).
  bool shapePending_ = false;
  std::optional<std::vector<XRectangle>> pendingShape_;
  platform::Layer layer_ = platform::Layer::normal;
  platform::WorkspaceBehavior behavior_;
  LinuxInputShape input_;
  bool wantVisible_ = false;  // ordered in by the caller
  LinuxFullscreenHiding hiding_;
  LinuxWindowMode mode_;
  platform::TaskHandle moveCheck_;
  platform::TaskHandle contentSettle_;
  // Asked to map and not yet mapped; a manager that never maps it holds the windows above it only a
  // moment (mapExpiry_).
  bool mapOnItsWay_ = false;
  platform::TaskHandle mapExpiry_;
  bool heldUnder_ = false;
  platform::TaskHandle holdExpiry_;
  // The requests of the last moments, so a late answer to one is not taken for someone else's move.
  RequestEchoes echoes_;
};

// The platform::Window half of both window kinds, forwarded to the shared top level.
template <class Base>
class LinuxWindow : public Base {
 public:
  GRect frame() const override { return top_.frame(); }
  void setFrame(GRect frame, bool display) override { top_.setFrame(frame, display); }
  void setFrameOrigin(GPoint topLeft) override { top_.setFrameOrigin(topLeft); }
  void setLayer(platform::Layer layer) override { top_.setLayer(layer); }
  platform::Layer layer() const override { return top_.layer(); }
  void setWorkspaceBehavior(platform::WorkspaceBehavior behavior) override { top_.setWorkspaceBehavior(behavior); }
  platform::WorkspaceBehavior workspaceBehavior() const override { return top_.workspaceBehavior(); }
  void show() override { top_.show(); }
  void hide() override { top_.hide(); }
  bool isVisible() const override { return top_.isVisible(); }
  std::optional<double> backingScale() const override { return top_.backingScale(); }
  void close() override { top_.close(); }

 protected:
  LinuxWindow(platform::MainLoop& loop, std::shared_ptr<WindowStack> stack, GRect frame)
      : top_(loop, std::move(stack), frame) {}

  LinuxToplevel top_;
};

}  // namespace brindlow::lnx
