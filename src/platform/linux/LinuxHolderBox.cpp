#include "platform/linux/LinuxHolderBox.h"

#include <algorithm>
#include <memory>

#include "platform/linux/GlibUtil.h"

namespace {

using brindlow::lnx::guard;

struct BrindlowHolderBox {
  GtkContainer parent;
  GtkWidget* child;
  GdkRectangle rect;
  GdkPoint offset;  // device pixels
};

// The box a top level's GdkWindow widens invalidated regions for (a handler gets no user data).
constexpr const char* kBoxKey = "brindlow-holder-box";

struct BrindlowHolderBoxClass {
  GtkContainerClass parent_class;
};

// NOLINTNEXTLINE: the GObject type boilerplate
G_DEFINE_TYPE(BrindlowHolderBox, brindlow_holder_box, GTK_TYPE_CONTAINER)

BrindlowHolderBox* asBox(gpointer p) {
  return G_TYPE_CHECK_INSTANCE_CAST(p, brindlow_holder_box_get_type(), BrindlowHolderBox);
}

void allocateChild(BrindlowHolderBox* box) {
  if (box->child == nullptr || !gtk_widget_get_visible(box->child)) return;
  GtkAllocation own;
  gtk_widget_get_allocation(GTK_WIDGET(box), &own);
  GtkRequisition minimum;
  gtk_widget_get_preferred_size(box->child, &minimum, nullptr);  // GTK wants a size asked before one is given
  GtkAllocation a{own.x + box->rect.x, own.y + box->rect.y, box->rect.width, box->rect.height};
  gtk_widget_size_allocate(box->child, &a);
}

int scaleOf(GtkWidget* widget) { return std::max(1, gtk_widget_get_scale_factor(widget)); }

// A picture shifted right or down by less than a logical pixel reaches into the next column or row.
void widen(cairo_region_t* region, GdkPoint offset) {
  for (const GdkPoint step : {GdkPoint{offset.x > 0 ? 1 : 0, 0}, GdkPoint{0, offset.y > 0 ? 1 : 0}}) {
    if (step.x == 0 && step.y == 0) continue;
    std::unique_ptr<cairo_region_t, decltype(&cairo_region_destroy)> shifted(cairo_region_copy(region),
                                                                           cairo_region_destroy);
    cairo_region_translate(shifted.get(), step.x, step.y);
    cairo_region_union(region, shifted.get());
  }
}

// Called for every region invalidated in the top level's window or its children (the web view's own
// repaints among them), in the top level's coordinates.
void widenInvalidated(GdkWindow* window, cairo_region_t* region) {
  if (auto* box = static_cast<BrindlowHolderBox*>(g_object_get_data(G_OBJECT(window), kBoxKey))) {
    widen(region, box->offset);
  }
}

// The child's picture as drawn now, with the offset's extra column and row.
void invalidateChild(BrindlowHolderBox* box) {
  GtkWidget* widget = GTK_WIDGET(box);
  GdkWindow* window = gtk_widget_get_window(widget);
  if (window == nullptr || !gtk_widget_get_realized(widget)) return;
  GtkAllocation own;
  gtk_widget_get_allocation(widget, &own);
  const GdkRectangle r{own.x + box->rect.x, own.y + box->rect.y, box->rect.width, box->rect.height};
  gdk_window_invalidate_rect(window, &r, TRUE);  // widened by widenInvalidated
}

void preferredSize(GtkWidget*, gint* minimum, gint* natural) {
  *minimum = 1;
  *natural = 1;
}

void sizeAllocate(GtkWidget* widget, GtkAllocation* allocation) {
  gtk_widget_set_allocation(widget, allocation);
  allocateChild(asBox(widget));
}

gboolean draw(GtkWidget* widget, cairo_t* cr) {
  BrindlowHolderBox* box = asBox(widget);
  if (box->child == nullptr) return FALSE;
  // Whole device pixels: the child's cairo picture is copied, not resampled.
  const double s = scaleOf(widget);
  cairo_save(cr);
  cairo_translate(cr, box->offset.x / s, box->offset.y / s);
  gtk_container_propagate_draw(GTK_CONTAINER(widget), box->child, cr);
  cairo_restore(cr);
  return FALSE;
}

void realize(GtkWidget* widget) {
  GTK_WIDGET_CLASS(brindlow_holder_box_parent_class)->realize(widget);
  // Without a window of its own the box draws into the top level's, where every invalidation ends up.
  GdkWindow* window = gtk_widget_get_window(widget);
  if (window == nullptr) return;
  g_object_set_data(G_OBJECT(window), kBoxKey, asBox(widget));
  gdk_window_set_invalidate_handler(window, guard<widenInvalidated>);
}

void unrealize(GtkWidget* widget) {
  GdkWindow* window = gtk_widget_get_window(widget);
  if (window != nullptr && g_object_get_data(G_OBJECT(window), kBoxKey) == widget) {
    gdk_window_set_invalidate_handler(window, nullptr);
    g_object_set_data(G_OBJECT(window), kBoxKey, nullptr);
  }
  GTK_WIDGET_CLASS(brindlow_holder_box_parent_class)->unrealize(widget);
}

void add(GtkContainer* container, GtkWidget* child) {
  BrindlowHolderBox* box = asBox(container);
  if (box->child != nullptr) return;
  box->child = child;
  gtk_widget_set_parent(child, GTK_WIDGET(container));
}

void remove(GtkContainer* container, GtkWidget* child) {
  BrindlowHolderBox* box = asBox(container);
  if (box->child != child) return;
  gtk_widget_unparent(child);
  box->child = nullptr;
}

void forall(GtkContainer* container, gboolean, GtkCallback callback, gpointer data) {
  if (GtkWidget* child = asBox(container)->child) callback(child, data);
}

void brindlow_holder_box_class_init(BrindlowHolderBoxClass* klass) {
  GtkWidgetClass* widget = GTK_WIDGET_CLASS(klass);
  widget->get_preferred_width = guard<preferredSize>;
  widget->get_preferred_height = guard<preferredSize>;
  widget->size_allocate = guard<sizeAllocate>;
  widget->draw = guard<draw>;
  widget->realize = guard<realize>;
  widget->unrealize = guard<unrealize>;
  GtkContainerClass* container = GTK_CONTAINER_CLASS(klass);
  container->add = guard<add>;
  container->remove = guard<remove>;
  container->forall = guard<forall>;
}

void brindlow_holder_box_init(BrindlowHolderBox* box) {
  gtk_widget_set_has_window(GTK_WIDGET(box), FALSE);
  box->child = nullptr;
  box->rect = {0, 0, 1, 1};
  box->offset = {0, 0};
}

}  // namespace

namespace brindlow::lnx {

GtkWidget* holderBoxNew() { return GTK_WIDGET(g_object_new(brindlow_holder_box_get_type(), nullptr)); }

void holderBoxPlace(GtkWidget* widget, GdkRectangle rect, GdkPoint deviceOffset) {
  BrindlowHolderBox* box = asBox(widget);
  if (box->rect.x == rect.x && box->rect.y == rect.y && box->rect.width == rect.width &&
      box->rect.height == rect.height && box->offset.x == deviceOffset.x && box->offset.y == deviceOffset.y) {
    return;
  }
  // The old picture goes with its offset's extra pixel, the new one comes with its own; an offset
  // change alone moves no allocation, so nothing else would repaint either.
  invalidateChild(box);
  box->rect = rect;
  box->offset = deviceOffset;
  // Before the first allocation the top level's own layout places the child.
  if (!gtk_widget_get_realized(widget)) return;
  allocateChild(box);
  invalidateChild(box);
}

}  // namespace brindlow::lnx
