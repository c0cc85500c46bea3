#include "platform/linux/LinuxStatusItem.h"

#include <mutex>
#include <set>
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

GObjectPtr<GtkWidget> buildMenu(const platform::MenuModel& model, GtkAccelGroup* keys);

GtkWidget* buildItem(const platform::MenuItemModel& model, GtkAccelGroup* keys) {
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
    gtk_menu_item_set_submenu(GTK_MENU_ITEM(item), buildMenu(model.children, keys).get());
  } else if (model.kind == Kind::action && model.onSelect) {
    connectSignal<runSelect>(GTK_MENU_ITEM(item), "activate",
                             std::make_unique<std::function<void()>>(model.onSelect));
  }
  if (!model.shortcut.empty()) {
    // An accelerator of the menu's group: the popped-up menu shows it beside the title, and the
    // exported menu carries it as the item's "shortcut" (the exporter reads accelerators only).
    const guint key = gdk_unicode_to_keyval(g_utf8_get_char(model.shortcut.c_str()));
    gtk_widget_add_accelerator(item, "activate", keys, key, GDK_CONTROL_MASK, GTK_ACCEL_VISIBLE);
  }
  return item;
}

GObjectPtr<GtkWidget> buildMenu(const platform::MenuModel& model, GtkAccelGroup* keys) {
  auto menu = adoptFloating(gtk_menu_new());
  gtk_menu_set_accel_group(GTK_MENU(menu.get()), keys);
  for (const auto& entry : model) gtk_menu_shell_append(GTK_MENU_SHELL(menu.get()), buildItem(entry, keys));
  gtk_widget_show_all(menu.get());
  return menu;
}

constexpr const char* kItemPathPrefix = "/org/ayatana/NotificationItem/";
constexpr const char* kItemInterface = "org.kde.StatusNotifierItem";

// Where the indicator library exports the item: its id with every character but letters and digits
// made "_".
std::string itemPath(const std::string& applicationId) {
  std::string path = kItemPathPrefix;
  for (const char c : applicationId) path += g_ascii_isalnum(c) ? c : '_';
  return path;
}

}  // namespace

GObjectPtr<GtkWidget> buildMenu(const platform::MenuModel& model) {
  // One group for every menu, never freed: the menu exporter still disconnects from an item's group
  // while the old menu goes, after the menu itself has let go of it.
  static GtkAccelGroup* const keys = gtk_accel_group_new();
  return buildMenu(model, keys);
}

// The item's ToolTip property, which the indicator library does not export: a filter on the session
// connection answers Get for it beside the library, and adds it to the library's GetAll replies.
// Filters run on GDBus's worker thread, hence the lock.
struct LinuxStatusItem::ToolTip {
  std::mutex lock;
  std::string title;
  std::set<std::pair<std::string, guint32>> getAll;  // (caller, serial) of GetAll calls not yet answered

  // (sa(iiay)ss): icon name, icon pixmaps, title, description; the item's own icon stands.
  GVariant* value() {
    std::lock_guard guard(lock);
    return g_variant_new("(s@a(iiay)ss)", "", g_variant_new_array(G_VARIANT_TYPE("(iiay)"), nullptr, 0),
                         title.c_str(), "");
  }

  // Takes `message` and returns what goes on in its place (null for nothing); on a failure the message
  // goes on as it came.
  static GDBusMessage* filter(GDBusConnection* bus, GDBusMessage* message, gboolean incoming, gpointer data) {
    auto* self = static_cast<ToolTip*>(data);
    GDBusMessage* next = message;
    guarded("the tray item's tooltip",
            [&] { next = incoming ? self->onIncoming(bus, message) : self->onOutgoing(message); });
    return next;
  }

  GDBusMessage* onIncoming(GDBusConnection* bus, GDBusMessage* message) {
    const char* path = g_dbus_message_get_path(message);
    GVariant* body = g_dbus_message_get_body(message);
    if (g_dbus_message_get_message_type(message) != G_DBUS_MESSAGE_TYPE_METHOD_CALL || path == nullptr ||
        !g_str_has_prefix(path, kItemPathPrefix) ||
        g_strcmp0(g_dbus_message_get_interface(message), kDBusProperties) != 0 || body == nullptr)
      return message;
    const char* member = g_dbus_message_get_member(message);
    if (g_strcmp0(member, "Get") == 0 && g_variant_is_of_type(body, G_VARIANT_TYPE("(ss)"))) {
      const gchar* interface = nullptr;
      const gchar* name = nullptr;
      g_variant_get(body, "(&s&s)", &interface, &name);
      if (g_strcmp0(interface, kItemInterface) != 0 || g_strcmp0(name, "ToolTip") != 0) return message;
      const auto reply = adopt(g_dbus_message_new_method_reply(message));
      g_dbus_message_set_body(reply.get(), g_variant_new("(v)", value()));
      g_dbus_connection_send_message(bus, reply.get(), G_DBUS_SEND_MESSAGE_FLAGS_NONE, nullptr, nullptr);
      g_object_unref(message);  // the filter's own: answered, the library never sees it
      return nullptr;
    }
    if (g_strcmp0(member, "GetAll") == 0 && g_variant_is_of_type(body, G_VARIANT_TYPE("(s)"))) {
      const gchar* interface = nullptr;
      g_variant_get(body, "(&s)", &interface);
      const char* sender = g_dbus_message_get_sender(message);
      if (g_strcmp0(interface, kItemInterface) == 0) {
        std::lock_guard guard(lock);
        getAll.emplace(sender != nullptr ? sender : "", g_dbus_message_get_serial(message));
      }
    }
    return message;
  }

  GDBusMessage* onOutgoing(GDBusMessage* message) {
    const auto type = g_dbus_message_get_message_type(message);
    if (type != G_DBUS_MESSAGE_TYPE_METHOD_RETURN && type != G_DBUS_MESSAGE_TYPE_ERROR) return message;
    {
      std::lock_guard guard(lock);
      const char* destination = g_dbus_message_get_destination(message);
      if (getAll.erase({destination != nullptr ? destination : "", g_dbus_message_get_reply_serial(message)}) == 0)
        return message;
    }
    GVariant* body = g_dbus_message_get_body(message);
    if (type != G_DBUS_MESSAGE_TYPE_METHOD_RETURN || body == nullptr ||
        !g_variant_is_of_type(body, G_VARIANT_TYPE("(a{sv})")))
      return message;
    auto copy = adopt(g_dbus_message_copy(message, nullptr));  // a message on its way is locked
    if (copy == nullptr) return message;
    GVariantBuilder properties;
    g_variant_builder_init(&properties, G_VARIANT_TYPE_VARDICT);
    GVariantPtr all(g_variant_get_child_value(body, 0));
    GVariantIter iter;
    g_variant_iter_init(&iter, all.get());
    while (GVariantPtr entry{g_variant_iter_next_value(&iter)}) g_variant_builder_add_value(&properties, entry.get());
    g_variant_builder_add(&properties, "{sv}", "ToolTip", value());
    g_dbus_message_set_body(copy.get(), g_variant_new("(a{sv})", &properties));
    g_object_unref(message);  // the filter's own, replaced by the copy
    return copy.release();
  }
};

LinuxStatusItem::LinuxStatusItem(std::string applicationId, std::optional<std::string> iconDirectory)
    : applicationId_(std::move(applicationId)), iconDirectory_(std::move(iconDirectory)) {
  // Our own symbolic paw stands for the system's "pawprint.fill".
  indicator_ = LinuxIndicator::create(applicationId_.c_str(), kPawIcon,
                                      iconDirectory_ ? iconDirectory_->c_str() : nullptr);
  LinuxIndicator::setFallbackListener(indicator_.get(), [this](GtkStatusIcon* icon) { fallbackIcon_ = icon; });
  connectSignal<onConnectionChanged>(indicator_.get(), APP_INDICATOR_SIGNAL_CONNECTION_CHANGED, this);
  bus_ = busOrNull(G_BUS_TYPE_SESSION);
  if (bus_) {
    auto toolTip = std::make_unique<ToolTip>();
    toolTip_ = toolTip.get();
    toolTipFilter_ = g_dbus_connection_add_filter(bus_.get(), guard<ToolTip::filter>, handOver(std::move(toolTip)),
                                                  guard<dropHandedOver<ToolTip>>);
  }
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

void LinuxStatusItem::setIconName(std::string_view symbol, std::string_view description) {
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
  app_indicator_set_title(indicator_.get(), tip_.c_str());  // hosts without ToolTip show the title
  if (!toolTip_) return;
  {
    std::lock_guard guard(toolTip_->lock);
    toolTip_->title = tip_;
  }
  g_dbus_connection_emit_signal(bus_.get(), nullptr, itemPath(applicationId_).c_str(), kItemInterface, "NewToolTip",
                                nullptr, nullptr);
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
  if (toolTipFilter_) g_dbus_connection_remove_filter(bus_.get(), toolTipFilter_);  // frees toolTip_ once idle
  toolTipFilter_ = 0;
  toolTip_ = nullptr;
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
