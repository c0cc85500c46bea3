#include "platform/linux/LinuxToplevel.h"

#include <X11/Xlib.h>
#include <X11/extensions/shape.h>
#include <gdk/gdkx.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

#include "platform/linux/GlibUtil.h"
#include "platform/linux/LinuxCoordinates.h"
#include "util/Log.h"

namespace brindlow::lnx {

namespace {

constexpr platform::Seconds kMoveSettle = 0.25;
// How long a window asked to map holds the windows above it that wait for it.
constexpr platform::Seconds kMapWait = 0.25;

gboolean clearToTransparent(GtkWidget*, cairo_t* cr, gpointer) {
  cairo_save(cr);
  cairo_set_source_rgba(cr, 0, 0, 0, 0);
  cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
  cairo_paint(cr);
  cairo_restore(cr);
  return FALSE;
}

int pixels(double v) { return static_cast<int>(std::lround(v)); }

// X11 window positions are 16-bit: a position beyond them wraps around, possibly onto the screen.
// Clamped to them, a window far off screen stays wholly off screen.
int toXPosition(double devicePixels) {
  return static_cast<int>(std::lround(std::clamp(devicePixels, double{INT16_MIN}, double{INT16_MAX})));
}

}  // namespace

LinuxToplevel::LinuxToplevel(platform::MainLoop& loop, std::shared_ptr<WindowStack> stack, GRect frame)
    : loop_(loop), stack_(std::move(stack)), frame_(frame) {
  // Override-redirect: no window manager places, constrains or re-places it on a map.
  window_.reset(gtk_window_new(GTK_WINDOW_POPUP));
  GtkWindow* win = GTK_WINDOW(window_.get());
  gtk_window_set_decorated(win, FALSE);
  // Resizable, so GTK takes the size we give rather than the content's natural size.
  gtk_window_set_resizable(win, TRUE);
  gtk_window_set_type_hint(win, GDK_WINDOW_TYPE_HINT_UTILITY);
  gtk_window_set_accept_focus(win, FALSE);
  gtk_window_set_focus_on_map(win, FALSE);
  gtk_widget_set_app_paintable(window_.get(), TRUE);
  if (GdkVisual* rgba = gdk_screen_get_rgba_visual(gtk_widget_get_screen(window_.get()))) gtk_widget_set_visual(window_.get(), rgba);
  connectSignal<clearToTransparent>(window_.get(), "draw", nullptr);
  connectSignal<onConfigure>(window_.get(), "configure-event", this);
  connectSignal<onMap>(window_.get(), "map-event", this);
  connectSignal<onDestroy>(window_.get(), "destroy", this);
  connectSignal<onRealize>(window_.get(), "realize", this);
  connectSignal<onUnrealize>(window_.get(), "unrealize", this);
  connectSignal<onWindowState>(window_.get(), "window-state-event", this);
  stack_->add(this);
}

LinuxToplevel::~LinuxToplevel() { close(); }

void LinuxToplevel::apply(bool resize, bool display) {
  if (window_ == nullptr) return;
  const GRect root = pageToRoot(frame_);
  // Placed to the device pixel: GTK moves a window in whole logical pixels, two device pixels apart at
  // scale 2, so the pixel left over goes to the X server directly (moveToDevicePosition).
  const int s = std::max(1, gtk_widget_get_scale_factor(window_.get()));
  device_ = {toXPosition(root.x * s), toXPosition(root.y * s)};
  // GDK reports a configure's position as the device position divided by the scale, truncated.
  requested_ = {device_.x / s, device_.y / s, std::max(1, pixels(root.w)), std::max(1, pixels(root.h))};
  echoes_.note(requested_, loop_.uptime());
  if (resize && onContentSize) onContentSize(requested_.w, requested_.h);
  if (clock_ != nullptr && gtk_widget_get_mapped(window_.get())) {
    // On screen, the new frame goes out with the next picture, in the same frame of the window's
    // clock: moved at once and painted a frame later, a compositor would draw the old picture in
    // the new frame for a frame or two (the pet at the wide window's edge as a walk starts).
    geometryPending_ = true;
    resizePending_ = resizePending_ || resize;
    gdk_frame_clock_request_phase(clock_, GDK_FRAME_CLOCK_PHASE_PAINT);
  } else {
    sendGeometry(resize);
  }
  if (display) gtk_widget_queue_draw(window_.get());
  restoreIfDisplaced();
  placeManaged();
  updateSuppression();
  stack_->placed();
}

bool LinuxToplevel::configuresDirectly() const {
  GdkWindow* w = window_ != nullptr ? gtk_widget_get_window(window_.get()) : nullptr;
  return !managed() && w != nullptr && GDK_IS_X11_WINDOW(w) && gtk_widget_get_mapped(window_.get());
}

void LinuxToplevel::sendGeometry(bool resize) {
  GdkWindow* w = gtk_widget_get_window(window_.get());
  if (!configuresDirectly()) {
    gtk_window_move(GTK_WINDOW(window_.get()), requested_.x, requested_.y);
    moveToDevicePosition();
    if (resize) gtk_window_resize(GTK_WINDOW(window_.get()), requested_.w, requested_.h);
    return;
  }
  // One request with the whole new frame, in device pixels. Each request is a configure a compositor
  // may draw on its own: GTK moves first and resizes after, and for the moment in between the old
  // picture stood at the new corner (the pet at the wide window's left edge as a walk starts, beside
  // its place as the window narrows). With static bit gravity a single move and resize keeps every
  // pixel of the pet where it is on the screen until the next picture paints it there again.
  Display* dpy = GDK_WINDOW_XDISPLAY(w);
  const int s = std::max(1, gtk_widget_get_scale_factor(window_.get()));
  if (!resize) {
    XMoveWindow(dpy, GDK_WINDOW_XID(w), device_.x, device_.y);
    return;
  }
  XMoveResizeWindow(dpy, GDK_WINDOW_XID(w), device_.x, device_.y, static_cast<unsigned>(requested_.w * s),
                    static_cast<unsigned>(requested_.h * s));
  // GDK takes an unmanaged window's new size at once, so this frame paints the whole new picture; the
  // size it sends is the one just set, so the server changes nothing. GTK is told the same size, or its
  // next layout would ask for the old one again. Its position it never learns from us: GTK would send
  // it in whole logical pixels, a second configure.
  gdk_window_resize(w, requested_.w, requested_.h);
  gtk_window_resize(GTK_WINDOW(window_.get()), requested_.w, requested_.h);
  gdk_window_invalidate_rect(w, nullptr, TRUE);
}

void LinuxToplevel::grabServer() {
  GdkWindow* w = gtk_widget_get_window(window_.get());
  if (grabbed_ || w == nullptr || !GDK_IS_X11_WINDOW(w)) return;
  grabbed_ = true;
  XGrabServer(GDK_WINDOW_XDISPLAY(w));
  // Released after the frame's paint; should that never come, a moment later.
  grabGuard_ = loop_.scheduleAfter(0.1, [this] { ungrabServer(); });
}

void LinuxToplevel::ungrabServer() {
  if (!std::exchange(grabbed_, false)) return;
  grabGuard_.cancel();
  counter_.end();
  Display* dpy = GDK_DISPLAY_XDISPLAY(gdk_display_get_default());
  XUngrabServer(dpy);
  XFlush(dpy);
}

// The frame, its cut and the picture in it change together: the new position, size and bounding
// shape go out at the start of the window's frame, its paint follows in the same frame, and the
// server is grabbed across them so that nobody reads or draws the one without the other. An
// unmanaged window only: a manager applies the requests for a managed one later anyway.
void LinuxToplevel::onBeforePaint(GdkFrameClock*, gpointer self) {
  auto* top = static_cast<LinuxToplevel*>(self);
  const bool geometry = std::exchange(top->geometryPending_, false);
  const bool shape = std::exchange(top->shapePending_, false);
  if (top->window_ == nullptr || (!geometry && !shape)) return;
  if (!top->managed()) top->grabServer();
  if (geometry) {
    // Held while the counter is odd, a compositor that reads it takes the new frame and the picture
    // painted for it together, once the grab ends (mutter 48 drew the old picture stretched or moved
    // into the new frame for a frame without it).
    if (top->grabbed_) top->counter_.begin();
    top->sendGeometry(std::exchange(top->resizePending_, false));
  }
  if (shape) top->applyBoundingShape(std::exchange(top->pendingShape_, {}));
}

void LinuxToplevel::onAfterPaint(GdkFrameClock*, gpointer self) { static_cast<LinuxToplevel*>(self)->ungrabServer(); }

bool LinuxToplevel::mapAgain() {
  if (window_ == nullptr || clock_ == nullptr || managed() || !gtk_widget_get_mapped(window_.get())) return false;
  mapAgainPending_ = true;
  gdk_frame_clock_request_phase(clock_, GDK_FRAME_CLOCK_PHASE_PAINT);
  return true;
}

void LinuxToplevel::onMapAgain(GdkFrameClock*, gpointer self) {
  auto* top = static_cast<LinuxToplevel*>(self);
  if (top->window_ != nullptr && std::exchange(top->mapAgainPending_, false)) top->mapAgainNow();
}

void LinuxToplevel::mapAgainNow() {
  GdkWindow* w = gtk_widget_get_window(window_.get());
  if (w == nullptr || !GDK_IS_X11_WINDOW(w) || managed() || !gtk_widget_get_mapped(window_.get())) return;
  // Mapped again, the window gets a new picture from the X server; the frame's paint fills it before
  // the grab ends, so the compositor never draws it empty. The windows of ours below it that waited
  // for this are mapped first, so they are drawn below it from their first frame on.
  grabServer();
  stack_->mapHeldUnder(this);
  mappingAgain_ = true;
  XUnmapWindow(GDK_WINDOW_XDISPLAY(w), GDK_WINDOW_XID(w));
  XMapWindow(GDK_WINDOW_XDISPLAY(w), GDK_WINDOW_XID(w));
  gdk_window_invalidate_rect(w, nullptr, TRUE);
}

void LinuxToplevel::placeManaged() { mode_.place(window_.get(), stack_->belowLayer(), requested_); }

void LinuxToplevel::updateMode() {
  const bool wasManaged = managed();
  // Managers read override-redirect and the hints only when a window is mapped; the states go into
  // the window's properties only while it is unmapped.
  const bool remap = mode_.choose(stack_->belowLayer(), lower()) && gtk_widget_get_window(window_.get()) != nullptr &&
                     gtk_widget_get_visible(window_.get());
  if (remap) gtk_widget_hide(window_.get());
  if (remap && wasManaged) mode_.withdrew(window_.get());
  // The manager's below layer keeps a managed window under ordinary ones and above the desktop
  // windows; for an override-redirect window they only describe it to tools that look.
  gtk_window_set_keep_below(GTK_WINDOW(window_.get()), lower());
  gtk_window_set_keep_above(GTK_WINDOW(window_.get()), !lower());
  applyMode();
  if (remap) syncVisibility();
}

void LinuxToplevel::applyMode() {
  mode_.apply(window_.get(), lower(), behavior_);
  counter_.advertise(!managed());
}

void LinuxToplevel::mapArrived() {
  mapExpiry_.cancel();
  if (std::exchange(mapOnItsWay_, false)) stack_->mapWaiting();
}

void LinuxToplevel::backOnRoot() {
  if (!mode_.backOnRoot()) return;
  stack_->mapWaiting();
  stack_->restack();
}

::Window LinuxToplevel::xid() const {
  GdkWindow* w = window_ != nullptr ? gtk_widget_get_window(window_.get()) : nullptr;
  return w != nullptr && GDK_IS_X11_WINDOW(w) ? GDK_WINDOW_XID(w) : 0;
}

void LinuxToplevel::restoreIfDisplaced() {
  if (!displaced_ || window_ == nullptr) return;
  displaced_ = false;
  // GTK sends nothing for a request equal to its last one, so the window goes back directly.
  moveResizeToRequested();
}

void LinuxToplevel::moveResizeToRequested() {
  GdkWindow* w = window_ != nullptr ? gtk_widget_get_window(window_.get()) : nullptr;
  if (w == nullptr || requested_.w <= 0) return;
  if (configuresDirectly()) {
    sendGeometry(true);
    return;
  }
  gdk_window_move_resize(w, requested_.x, requested_.y, requested_.w, requested_.h);
  moveToDevicePosition();
}

void LinuxToplevel::moveToDevicePosition() const {
  GdkWindow* w = window_ != nullptr ? gtk_widget_get_window(window_.get()) : nullptr;
  if (w == nullptr || !GDK_IS_X11_WINDOW(w)) return;
  const int s = std::max(1, gtk_widget_get_scale_factor(window_.get()));
  if (device_.x == requested_.x * s && device_.y == requested_.y * s) return;  // where GDK put it
  XMoveWindow(GDK_WINDOW_XDISPLAY(w), GDK_WINDOW_XID(w), device_.x, device_.y);
}

void LinuxToplevel::setFrame(GRect frame, bool display) {
  const bool resize = frame.w != frame_.w || frame.h != frame_.h;
  frame_ = frame;
  apply(resize, display);
}

void LinuxToplevel::setFrameOrigin(GPoint topLeft) {
  frame_.x = topLeft.x;
  frame_.y = topLeft.y;
  apply(false, false);
}

void LinuxToplevel::setLayer(platform::Layer layer) {
  layer_ = layer;
  if (window_ == nullptr) return;
  updateMode();
  stack_->restack();
}

// Stationary has no EWMH counterpart: a sticky window already stays put as workspaces change.
void LinuxToplevel::setWorkspaceBehavior(platform::WorkspaceBehavior behavior) {
  behavior_ = behavior;
  if (window_ == nullptr) return;
  GtkWindow* win = GTK_WINDOW(window_.get());
  if (behavior.onEveryWorkspace) {
    gtk_window_stick(win);
  } else {
    gtk_window_unstick(win);
  }
  const gboolean skip = behavior.outOfSwitcher;
  gtk_window_set_skip_taskbar_hint(win, skip);
  gtk_window_set_skip_pager_hint(win, skip);
  updateSuppression();
}

void LinuxToplevel::show() {
  wantVisible_ = true;
  syncVisibility();
  if (window_ == nullptr || hiding_.keepsOut()) return;
  stack_->restack();
}

void LinuxToplevel::hide() {
  wantVisible_ = false;
  syncVisibility();
}

// Ordered in stays true while the full-screen rule keeps the window out, as a window on another
// desktop space stays visible; the pet panel reports that through its occlusion instead.
bool LinuxToplevel::isVisible() const { return window_ != nullptr && wantVisible_; }

void LinuxToplevel::syncVisibility() {
  if (window_ == nullptr || mode_.awaitingRoot()) return;
  const bool show = wantsShown();
  if (show == static_cast<bool>(gtk_widget_get_visible(window_.get()))) return;
  if (!show) {
    gtk_widget_hide(window_.get());
    mapOnItsWay_ = false;
    return;
  }
  switch (stack_->whenToMap(this)) {
    case MapStep::afterLowerOnes:  // the stack maps it once they are
      return;
    case MapStep::underHigherOnes:
      if (!heldUnder_) stack_->mapUnder(this);
      return;
    case MapStep::now:
      mapNow();
  }
}

void LinuxToplevel::mapNow() {
  holdExpiry_.cancel();
  heldUnder_ = false;
  if (window_ == nullptr || !wantsShown() || gtk_widget_get_visible(window_.get())) return;
  gtk_widget_show(window_.get());
  mapOnItsWay_ = true;
  mapExpiry_ = loop_.scheduleAfter(kMapWait, [this] { mapArrived(); });
  // A move while hidden can reach the server after the map under load; unmanaged, the window goes
  // straight to the frame last set (managed, the manager's placement is undone too).
  moveResizeToRequested();
}

void LinuxToplevel::holdUnder() {
  heldUnder_ = true;
  holdExpiry_ = loop_.scheduleAfter(kMapWait, [this] { mapNow(); });
}

void LinuxToplevel::updateSuppression() {
  if (!hiding_.update(window_.get(), stack_->fullscreenMonitor(), pageToRoot(frame_), behavior_.besideFullscreen)) {
    return;
  }
  syncVisibility();
  if (!hiding_.keepsOut() && wantVisible_) stack_->restack();
}

std::optional<double> LinuxToplevel::backingScale() const {
  if (window_ == nullptr) return std::nullopt;
  return static_cast<double>(gtk_widget_get_scale_factor(window_.get()));
}

void LinuxToplevel::close() {
  moveCheck_.cancel();
  contentSettle_.cancel();
  mapExpiry_.cancel();
  holdExpiry_.cancel();
  ungrabServer();
  if (clock_ != nullptr) g_signal_handlers_disconnect_by_data(std::exchange(clock_, nullptr), this);
  if (window_ == nullptr) return;
  if (beforeDestroy) beforeDestroy();
  ToplevelPtr window = std::move(window_);  // empty from here on, so onDestroy leaves it to us
  stack_->remove(this);
  g_signal_handlers_disconnect_by_data(window.get(), this);
  window.reset();
}

void LinuxToplevel::setClickThrough(bool clickThrough) {
  input_.setClickThrough(clickThrough);
  applyInputShape();
}

void LinuxToplevel::applyInputShape() const { input_.apply(window_.get(), managed() ? stack_->belowLayer() : nullptr); }

void LinuxToplevel::setBoundingShape(const cairo_region_t* region) {
  GdkWindow* w = window_ != nullptr ? gtk_widget_get_window(window_.get()) : nullptr;
  if (w == nullptr || !GDK_IS_X11_WINDOW(w)) return;
  std::optional<std::vector<XRectangle>> shape;
  if (region != nullptr) {
    const int scale = gtk_widget_get_scale_factor(window_.get());
    shape.emplace();
    for (int i = 0, n = cairo_region_num_rectangles(region); i < n; ++i) {
      cairo_rectangle_int_t r;
      cairo_region_get_rectangle(region, i, &r);
      shape->push_back({static_cast<short>(r.x * scale), static_cast<short>(r.y * scale),
                        static_cast<unsigned short>(r.width * scale), static_cast<unsigned short>(r.height * scale)});
    }
  }
  // Uncut and staying so (a compositor's screen): nothing to send, and no grab for it every frame.
  if (!shape && !boundingShaped_ && !shapePending_) return;
  // On screen, the cut goes out with the picture it was made for and with the frame it is relative
  // to, at the start of the window's next frame. Cut at once, it would cut away the pet still drawn
  // at its old place, or in the old frame (the pet gone for a frame as a walk starts).
  if (clock_ != nullptr && gtk_widget_get_mapped(window_.get())) {
    pendingShape_ = std::move(shape);
    shapePending_ = true;
    gdk_frame_clock_request_phase(clock_, GDK_FRAME_CLOCK_PHASE_PAINT);
    return;
  }
  applyBoundingShape(shape);
}

void LinuxToplevel::applyBoundingShape(const std::optional<std::vector<XRectangle>>& shape) {
  GdkWindow* w = window_ != nullptr ? gtk_widget_get_window(window_.get()) : nullptr;
  if (w == nullptr || !GDK_IS_X11_WINDOW(w)) return;
  // Shaped in Xlib, not through GDK, so GDK keeps painting the whole window and the cut can grow.
  Display* dpy = GDK_WINDOW_XDISPLAY(w);
  const ::Window xid = GDK_WINDOW_XID(w);
  if (!shape) {
    if (boundingShaped_) XShapeCombineMask(dpy, xid, ShapeBounding, 0, 0, None, ShapeSet);
    boundingShaped_ = false;
    return;
  }
  boundingShaped_ = true;
  // Xlib only reads the rectangles; its prototype predates const.
  XShapeCombineRectangles(dpy, xid, ShapeBounding, 0, 0, const_cast<XRectangle*>(shape->data()),
                          static_cast<int>(shape->size()), ShapeSet, YXBanded);
}

void LinuxToplevel::onRealize(GtkWidget* widget, gpointer self) {
  auto* top = static_cast<LinuxToplevel*>(self);
  // GDK would wait for the compositor to report each frame drawn, which a compositor does only for
  // the windows it manages: unmanaged, the window would stop painting after its first frame.
  if (GdkWindow* w = gtk_widget_get_window(widget); w != nullptr && GDK_IS_X11_WINDOW(w)) {
    gdk_x11_window_set_frame_sync_enabled(w, FALSE);
    // GDK still sets its sync counter odd while it paints a frame, and mutter and muffin freeze the
    // window's picture while the counter is odd, override-redirect windows too: a frame they draw
    // then shows a new position or size they took in before the freeze with the old picture (the pet
    // at the wide window's left edge as a walk starts). Ours goes odd before the frame changes.
    Display* dpy = GDK_WINDOW_XDISPLAY(w);
    top->counter_.attach(dpy, GDK_WINDOW_XID(w));
    // When the frame changes, the X server keeps the old picture where it was on the screen, not at
    // the new frame's corner, until the new one is painted.
    XSetWindowAttributes attributes{};
    attributes.bit_gravity = StaticGravity;
    XChangeWindowAttributes(dpy, GDK_WINDOW_XID(w), CWBitGravity, &attributes);
    top->clock_ = gdk_window_get_frame_clock(w);
    if (top->clock_ != nullptr) {
      connectSignal<onBeforePaint>(top->clock_, "before-paint", top);
      connectSignal<onAfterPaint>(top->clock_, "after-paint", top);
      connectSignal<onMapAgain>(top->clock_, "before-paint", top);
    }
  }
  top->applyMode();
  top->applyInputShape();
}

void LinuxToplevel::onUnrealize(GtkWidget*, gpointer self) {
  auto* top = static_cast<LinuxToplevel*>(self);
  top->ungrabServer();
  top->counter_.detach();
  if (top->clock_ != nullptr) g_signal_handlers_disconnect_by_data(std::exchange(top->clock_, nullptr), top);
  // What was waiting for the next frame goes out with the next map.
  top->geometryPending_ = top->resizePending_ = top->shapePending_ = false;
}

void LinuxToplevel::checkDisplaced() {
  if (window_ == nullptr || !gtk_widget_get_visible(window_.get()) || actual_ == requested_) return;
  // A busy manager (KWin under load) can answer an earlier request last, with the newest still on its
  // way: that is looked at again until the newest request is too old for its answer to come.
  if (echoes_.judge(actual_, loop_.uptime()) == RequestEchoes::Verdict::lateAnswer) {
    moveCheck_ = loop_.scheduleAfter(kMoveSettle, [this] { checkDisplaced(); });
    return;
  }
  // Someone else (a window manager's rule, a tool) moved or resized the window: the next placement
  // puts it back, and the frame stays the one we set.
  displaced_ = true;
  warnOnce("window.moved", "window: moved or resized by someone else, put back");
}

void LinuxToplevel::contentMoved() { contentSettle_ = loop_.scheduleAfter(kMoveSettle, [this] { repaintAfterMove(); }); }

void LinuxToplevel::repaintAfterMove() const {
  // mutter's compositor can keep showing an old picture after the window or its content moved (a
  // walk of the pet-sized window moves it, a walk inside the still wide window only the content): the
  // damage is lost, and a still pet stays drawn where it was until something repaints it.
  LinuxBelowLayer* below = stack_->belowLayer();
  if (below == nullptr || !below->quirks().losesDamageOnMove) return;
  if (window_ != nullptr && gtk_widget_get_mapped(window_.get()) && gdk_screen_is_composited(gtk_widget_get_screen(window_.get()))) {
    gtk_widget_queue_draw(window_.get());
  }
}

gboolean LinuxToplevel::onConfigure(GtkWidget*, GdkEventConfigure* event, gpointer self) {
  auto* top = static_cast<LinuxToplevel*>(self);
  // Override-redirect windows are children of the root, so these are root coordinates.
  top->actual_ = {event->x, event->y, event->width, event->height};
  // A configure that disagrees with our last request may still be the echo of an earlier request;
  // only a disagreement that lasts is someone else's move.
  guarded("a window configure", [top] {
    top->moveCheck_ = top->loop_.scheduleAfter(kMoveSettle, [top] {
      top->checkDisplaced();
      top->repaintAfterMove();
    });
  });
  return FALSE;
}

gboolean LinuxToplevel::onMap(GtkWidget*, GdkEvent*, gpointer self) {
  auto* top = static_cast<LinuxToplevel*>(self);
  top->mappingAgain_ = false;
  top->mapArrived();
  // Requests GDK sent while the unmanaged window was still counted as mapped can reach the manager
  // after it took the window in, and take it out of the below layer again (mutter, muffin).
  if (top->managed()) top->mode_.belowLost();
  top->placeManaged();  // also undoes KWin's placement inside the work area
  top->stack_->restack();
  top->applyInputShape();
  return FALSE;
}

gboolean LinuxToplevel::onWindowState(GtkWidget* widget, GdkEventWindowState* event, gpointer self) {
  auto* top = static_cast<LinuxToplevel*>(self);
  if (!top->managed() || !top->lower() || !gtk_widget_get_mapped(widget) ||
      (event->changed_mask & GDK_WINDOW_STATE_BELOW) == 0 ||
      (event->new_window_state & GDK_WINDOW_STATE_BELOW) != 0) {
    return FALSE;
  }
  // A user's rule or a tool took it out of the below layer: the next placement puts it back.
  top->mode_.belowLost();
  warnOnce("window.restacked", "window: taken out of its layer by someone else, put back");
  return FALSE;
}

void LinuxToplevel::onDestroy(GtkWidget* w, gpointer self) {
  auto* top = static_cast<LinuxToplevel*>(self);
  if (top->window_.get() != w) return;
  top->stack_->remove(top);
  (void)top->window_.release();  // GTK is destroying it already
}

}  // namespace brindlow::lnx
