#include "platform/linux/LinuxIndicator.h"

#include <memory>
#include <utility>

namespace brindlow::lnx {
namespace {

constexpr const char* kListenerKey = "brindlow-fallback-listener";

GtkStatusIcon* (*parentFallback)(AppIndicator*) = nullptr;
void (*parentUnfallback)(AppIndicator*, GtkStatusIcon*) = nullptr;

}  // namespace

GType LinuxIndicator::type() {
  static const GType type = [] {
    GTypeQuery query;
    g_type_query(APP_INDICATOR_TYPE, &query);
    return g_type_register_static_simple(APP_INDICATOR_TYPE, "BrindlowIndicator", query.class_size,
                                         guard<classInit>, query.instance_size, nullptr, GTypeFlags(0));
  }();
  return type;
}

void LinuxIndicator::classInit(gpointer klass, gpointer) {
  auto* c = APP_INDICATOR_CLASS(klass);
  parentFallback = c->fallback;
  parentUnfallback = c->unfallback;
  c->fallback = guard<fallback>;
  c->unfallback = guard<unfallback>;
}

GObjectPtr<AppIndicator> LinuxIndicator::create(const char* id, const char* iconName, const char* iconThemePath) {
  return adopt(APP_INDICATOR(g_object_new(type(), "id", id, "category", "ApplicationStatus", "icon-name", iconName,
                                          "icon-theme-path", iconThemePath, nullptr)));
}

void LinuxIndicator::setFallbackListener(AppIndicator* indicator, FallbackListener listener) {
  gpointer data = listener ? handOver(std::make_unique<FallbackListener>(std::move(listener))) : nullptr;
  g_object_set_data_full(G_OBJECT(indicator), kListenerKey, data,
                         data != nullptr ? guard<dropHandedOver<FallbackListener>> : nullptr);
}

void LinuxIndicator::tell(AppIndicator* indicator, GtkStatusIcon* icon) {
  auto* listener = static_cast<FallbackListener*>(g_object_get_data(G_OBJECT(indicator), kListenerKey));
  if (listener != nullptr && *listener) (*listener)(icon);
}

GtkStatusIcon* LinuxIndicator::fallback(AppIndicator* indicator) {
  GtkStatusIcon* icon = parentFallback != nullptr ? parentFallback(indicator) : nullptr;
  guarded("the tray's fallback icon", [&] { tell(indicator, icon); });
  return icon;
}

void LinuxIndicator::unfallback(AppIndicator* indicator, GtkStatusIcon* icon) {
  guarded("the tray's fallback icon", [&] { tell(indicator, nullptr); });
  if (parentUnfallback != nullptr) parentUnfallback(indicator, icon);
}

}  // namespace brindlow::lnx
