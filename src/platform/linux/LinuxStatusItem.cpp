#include "platform/linux/LinuxStatusItem.h"

#include <utility>

#include "platform/linux/LinuxCoordinates.h"
#include "platform/linux/LinuxIndicator.h"

namespace brindlow::lnx {
namespace {

constexpr const char* kPawIcon = "brindlow-paw-symbolic";
constexpr gint kHintMilliseconds = 8000;

void runSelect(GtkMenuItem*, gpointer data) {
  // Copied: the action may rebuild the menu that holds this item.
  auto select = *static_cast<std::function<void()>*>(data);
  if (select) select();
}

GtkWidget* buildItem(const platform::MenuItemModel& model) {
  using Kind = platform::MenuItemModel::Kind;
  if (model.kind == Kind::separator) return gtk_separator_menu_item_new();
  GtkWidget* item = nullptr;
  if (model.kind == Kind::action && model.checked) {
    item = gtk_check_menu_item_new_with_label(model.title.c_str());
    // Setting the mark emits "activate": done before the action is connected.
    gtk_check_menu_item_set_active(GTK_CHECK_MENU_ITEM(item), TRUE);
  } else {
    item = gtk_menu_item_new_with_label(model.title.c_str());
  }
  gtk_widget_set_sensitive(item, model.enabled && model.kind != Kind::label);
  if (model.kind == Kind::submenu) {
    gtk_menu_item_set_submenu(GTK_MENU_ITEM(item), buildMenu(model.children).get());
  } else if (model.kind == Kind::action && model.onSelect) {
    connectSignal<runSelect>(GTK_MENU_ITEM(item), "activate",
                             std::make_unique<std::function<void()>>(model.onSelect));
  }
  if (!model.keyEquivalent.empty()) {
    // Shown as a hint; it works while a popped-up menu holds the keyboard.
    const guint key = gdk_unicode_to_keyval(g_utf8_get_char(model.keyEquivalent.c_str()));
    if (GtkWidget* label = gtk_bin_get_child(GTK_BIN(item)); GTK_IS_ACCEL_LABEL(label))
      gtk_accel_label_set_accel(GTK_ACCEL_LABEL(label), key, GDK_CONTROL_MASK);
  }
  return item;
}

}  // namespace

GObjectPtr<GtkWidget> buildMenu(const platform::MenuModel& model) {
  auto menu = adoptFloating(gtk_menu_new());
  for (const auto& entry : model) gtk_menu_shell_append(GTK_MENU_SHELL(menu.get()), buildItem(entry));
  gtk_widget_show_all(menu.get());
  return menu;
}

LinuxStatusItem::LinuxStatusItem(std::string applicationId, std::optional<std::string> iconDirectory)
    : applicationId_(std::move(applicationId)), iconDirectory_(std::move(iconDirectory)) {
  // Our own symbolic paw stands for the system's "pawprint.fill".
  indicator_ = LinuxIndicator::create(applicationId_.c_str(), kPawIcon,
                                      iconDirectory_ ? iconDirectory_->c_str() : nullptr);
  LinuxIndicator::setFallbackListener(indicator_.get(), [this](GtkStatusIcon* icon) { fallbackIcon_ = icon; });
  connectSignal<onConnectionChanged>(indicator_.get(), APP_INDICATOR_SIGNAL_CONNECTION_CHANGED, this);
  // Without a menu an indicator is not shown at all.
  setMenu(buildMenu({}));
  app_indicator_set_status(indicator_.get(), APP_INDICATOR_STATUS_ACTIVE);
}

LinuxStatusItem::~LinuxStatusItem() { remove(); }

void LinuxStatusItem::onConnectionChanged(AppIndicator*, gboolean connected, gpointer self) {
  static_cast<LinuxStatusItem*>(self)->registered_ = connected;
}

G_GNUC_BEGIN_IGNORE_DEPRECATIONS  // GtkStatusIcon is what the library's fallback is made of

bool LinuxStatusItem::embedded() const {
  return fallbackIcon_ != nullptr && gtk_status_icon_is_embedded(fallbackIcon_);
}

std::optional<GRect> LinuxStatusItem::buttonScreenRect() const {
  GdkRectangle area{};
  if (registered_ || !embedded() || !gtk_status_icon_get_geometry(fallbackIcon_, nullptr, &area, nullptr))
    return std::nullopt;
  return rootToPage(GRect{double(area.x), double(area.y), double(area.width), double(area.height)});
}

G_GNUC_END_IGNORE_DEPRECATIONS

void LinuxStatusItem::setMenu(GObjectPtr<GtkWidget> menu) {
  app_indicator_set_menu(indicator_.get(), GTK_MENU(menu.get()));
  if (menu_) gtk_widget_destroy(menu_.get());
  menu_ = std::move(menu);
}

void LinuxStatusItem::setImage(std::shared_ptr<platform::Image> image) {
  auto* face = dynamic_cast<LinuxImage*>(image.get());
  if (!indicator_ || !face) return;
  // Hosts cache icons by name: two names taken in turn make each new face load.
  const GCharPtr dir(g_build_filename(g_get_user_runtime_dir(), applicationId_.c_str(), nullptr));
  g_mkdir_with_parents(dir.get(), 0700);
  const std::string name = nextFace_ == 0 ? "face-a.png" : "face-b.png";
  const GCharPtr path(g_build_filename(dir.get(), name.c_str(), nullptr));
  if (gdk_pixbuf_save(face->pixbuf(), path.get(), "png", nullptr, nullptr)) {
    nextFace_ = 1 - nextFace_;
    iconPath_ = path.get();
    app_indicator_set_icon_full(indicator_.get(), path.get(), (description_.empty() ? tip_ : description_).c_str());
  }
}

void LinuxStatusItem::setSymbolImage(std::string_view symbol, std::string_view description) {
  if (!indicator_) return;
  description_ = std::string(description);
  iconPath_.clear();
  app_indicator_set_icon_full(indicator_.get(), std::string(symbol).c_str(), description_.c_str());
}

void LinuxStatusItem::setTitle(std::string_view title, platform::ImagePosition) {
  if (!indicator_) return;
  const std::string text(title);
  app_indicator_set_label(indicator_.get(), text.c_str(), text.c_str());
}

void LinuxStatusItem::setToolTip(std::string_view tip) {
  if (!indicator_) return;
  tip_ = std::string(tip);
  app_indicator_set_title(indicator_.get(), tip_.c_str());  // the nearest thing an indicator has
}

void LinuxStatusItem::setMenuProvider(std::function<platform::MenuModel()> provider) {
  provider_ = std::move(provider);
  invalidateMenu();
}

void LinuxStatusItem::invalidateMenu() {
  if (!indicator_ || rebuild_) return;
  rebuild_ = g_idle_add(guard<onRebuild>, this);  // never inside the core's call; coalesced
}

gboolean LinuxStatusItem::onRebuild(gpointer self) {
  auto* item = static_cast<LinuxStatusItem*>(self);
  item->rebuild_ = 0;
  item->rebuildMenu();  // on a failure the old menu stays
  return G_SOURCE_REMOVE;
}

void LinuxStatusItem::rebuildMenu() {
  if (!indicator_ || !provider_) return;
  auto provider = provider_;
  const platform::MenuModel model = provider();
  if (indicator_) setMenu(buildMenu(model));
}

void LinuxStatusItem::showHint(std::string_view text) {
  if (!indicator_) return;
  hint_.show(tip_.empty() ? applicationId_ : tip_, !iconPath_.empty() ? iconPath_ : kPawIcon, text, kHintMilliseconds);
}

void LinuxStatusItem::closeHint() { hint_.close(); }

void LinuxStatusItem::remove() {
  if (!indicator_) return;
  closeHint();
  if (rebuild_) g_source_remove(rebuild_);
  rebuild_ = 0;
  g_signal_handlers_disconnect_by_data(indicator_.get(), this);
  LinuxIndicator::setFallbackListener(indicator_.get(), nullptr);
  fallbackIcon_ = nullptr;
  app_indicator_set_status(indicator_.get(), APP_INDICATOR_STATUS_PASSIVE);
  indicator_.reset();
  registered_ = false;
  if (menu_) gtk_widget_destroy(menu_.get());
  menu_.reset();
}

}  // namespace brindlow::lnx
