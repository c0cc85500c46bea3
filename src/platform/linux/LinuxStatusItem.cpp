#include "platform/linux/LinuxStatusItem.h"

#include <mutex>
#include <set>
#include <utility>

#include "platform/linux/LinuxCoordinates.h"
#include "platform/linux/LinuxIndicator.h"

// X11 last: its macros must not reach the headers above.
#include <gdk/gdkx.h>

namespace brindlow::lnx {
namespace {

constexpr const char* kPawIcon = "brindlow-paw-symbolic";
constexpr gint kHintMilliseconds = 8000;

// One group for every menu, never freed: the menu exporter still disconnects from an item's group
// while the old menu goes, after the menu itself has let go of it.
GtkAccelGroup* menuKeys() {
  static GtkAccelGroup* const keys = gtk_accel_group_new();
  return keys;
}

void runSelect(GtkMenuItem*, gpointer data) {
  // Copied: the action may rebuild the menu that holds this item.
  auto select = *static_cast<std::function<void()>*>(data);
  if (select) select();
}

}  // namespace

// One toolkit item of a built menu, for changing it in place: its widget, the action it runs (owned
// by its signal connection) and its submenu's items.
struct LinuxStatusItem::BuiltItem {
  GtkWidget* widget = nullptr;
  std::function<void()>* select = nullptr;
  std::vector<BuiltItem> children;
};

namespace {

GObjectPtr<GtkWidget> buildMenu(const platform::MenuModel& model, GtkAccelGroup* keys,
                                std::vector<LinuxStatusItem::BuiltItem>* built);

GtkWidget* buildItem(const platform::MenuItemModel& model, GtkAccelGroup* keys, LinuxStatusItem::BuiltItem& built) {
  using Kind = platform::MenuItemModel::Kind;
  if (model.kind == Kind::separator) return built.widget = gtk_separator_menu_item_new();
  GtkWidget* item = nullptr;
  if (model.kind == Kind::action && model.checked) {
    item = gtk_check_menu_item_new_with_label(model.title.c_str());
    // Setting the mark emits "activate": done before the action is connected.
    gtk_check_menu_item_set_active(GTK_CHECK_MENU_ITEM(item), TRUE);
  } else {
    item = gtk_menu_item_new_with_label(model.title.c_str());
  }
  built.widget = item;
  gtk_widget_set_sensitive(item, model.enabled && model.kind != Kind::label);
  if (model.kind == Kind::submenu) {
    gtk_menu_item_set_submenu(GTK_MENU_ITEM(item), buildMenu(model.children, keys, &built.children).get());
  } else if (model.kind == Kind::action) {
    auto select = std::make_unique<std::function<void()>>(model.onSelect);
    built.select = select.get();
    connectSignal<runSelect>(GTK_MENU_ITEM(item), "activate", std::move(select));
  }
  if (!model.shortcut.empty()) {
    // An accelerator of the menu's group: the popped-up menu shows it beside the title, and the
    // exported menu carries it as the item's "shortcut" (the exporter reads accelerators only).
    const guint key = gdk_unicode_to_keyval(g_utf8_get_char(model.shortcut.c_str()));
    gtk_widget_add_accelerator(item, "activate", keys, key, GDK_CONTROL_MASK, GTK_ACCEL_VISIBLE);
  }
  return item;
}

GObjectPtr<GtkWidget> buildMenu(const platform::MenuModel& model, GtkAccelGroup* keys,
                                std::vector<LinuxStatusItem::BuiltItem>* built) {
  auto menu = adoptFloating(gtk_menu_new());
  gtk_menu_set_accel_group(GTK_MENU(menu.get()), keys);
  std::vector<LinuxStatusItem::BuiltItem> items(model.size());
  for (size_t i = 0; i < model.size(); ++i)
    gtk_menu_shell_append(GTK_MENU_SHELL(menu.get()), buildItem(model[i], keys, items[i]));
  gtk_widget_show_all(menu.get());
  if (built != nullptr) *built = std::move(items);
  return menu;
}

// Brings the items built from a menu of the same shape (platform::sameMenuShape) to `model`: titles,
// enabled states and actions; an item's mark is part of its shape.
void updateItems(const platform::MenuModel& model, std::vector<LinuxStatusItem::BuiltItem>& built) {
  using Kind = platform::MenuItemModel::Kind;
  for (size_t i = 0; i < model.size() && i < built.size(); ++i) {
    const auto& entry = model[i];
    auto& item = built[i];
    if (entry.kind == Kind::separator) continue;
    // Only real changes: the menu exporter sends each one to the host.
    if (g_strcmp0(gtk_menu_item_get_label(GTK_MENU_ITEM(item.widget)), entry.title.c_str()) != 0)
      gtk_menu_item_set_label(GTK_MENU_ITEM(item.widget), entry.title.c_str());
    const bool sensitive = entry.enabled && entry.kind != Kind::label;
    if (gtk_widget_get_sensitive(item.widget) != sensitive) gtk_widget_set_sensitive(item.widget, sensitive);
    if (item.select != nullptr) *item.select = entry.onSelect;
    updateItems(entry.children, item.children);
  }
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
  return buildMenu(model, menuKeys(), nullptr);
}

void popUpAtPointer(GtkWidget* menu) {
  GdkDisplay* display = gdk_display_get_default();
  GdkSeat* seat = display ? gdk_display_get_default_seat(display) : nullptr;
  GdkDevice* pointer = seat ? gdk_seat_get_pointer(seat) : nullptr;
  if (!pointer) return;
  // A press at the pointer on the root window: the menu opens where the pointer is, on any screen.
  GdkScreen* screen = nullptr;
  gint x = 0;
  gint y = 0;
  gdk_device_get_position(pointer, &screen, &x, &y);
  if (!screen) return;
  const GlibPtr<GdkEvent, gdk_event_free> owned(gdk_event_new(GDK_BUTTON_PRESS));
  GdkEvent* event = owned.get();
  // The event holds a reference to its window, which it drops when it goes.
  event->button.window = retain(gdk_screen_get_root_window(screen)).release();
  event->button.send_event = TRUE;
  event->button.time = GDK_CURRENT_TIME;
  event->button.x = event->button.x_root = x;
  event->button.y = event->button.y_root = y;
  event->button.button = GDK_BUTTON_SECONDARY;
  gdk_event_set_device(event, pointer);
  gtk_menu_popup_at_pointer(GTK_MENU(menu), event);
}

// What the indicator library does not do on the bus: the item's ToolTip property, and its Activate
// method (LXQt's panel calls it on a left click; the menu opens, as a left click opens it elsewhere).
// A filter on the session connection answers Get for ToolTip beside the library, adds it to the
// library's GetAll replies (leaving out an empty label) and answers Activate. Filters run on GDBus's
// worker thread, hence the lock; Activate goes to the item on the main loop, through `owner`, which
// the item empties when it goes.
struct LinuxStatusItem::BusFilter {
  std::mutex lock;
  std::string title;
  std::set<std::pair<std::string, guint32>> getAll;  // (caller, serial) of GetAll calls not yet answered
  std::shared_ptr<LinuxStatusItem*> owner;

  // (sa(iiay)ss): icon name, icon pixmaps, title, description; the item's own icon stands.
  GVariant* value() {
    std::lock_guard guard(lock);
    return g_variant_new("(s@a(iiay)ss)", "", g_variant_new_array(G_VARIANT_TYPE("(iiay)"), nullptr, 0),
                         title.c_str(), "");
  }

  // Takes `message` and returns what goes on in its place (null for nothing); on a failure the message
  // goes on as it came.
  static GDBusMessage* filter(GDBusConnection* bus, GDBusMessage* message, gboolean incoming, gpointer data) {
    auto* self = static_cast<BusFilter*>(data);
    GDBusMessage* next = message;
    guarded("the tray item's tooltip",
            [&] { next = incoming ? self->onIncoming(bus, message) : self->onOutgoing(message); });
    return next;
  }

  GDBusMessage* onIncoming(GDBusConnection* bus, GDBusMessage* message) {
    const char* path = g_dbus_message_get_path(message);
    GVariant* body = g_dbus_message_get_body(message);
    if (g_dbus_message_get_message_type(message) != G_DBUS_MESSAGE_TYPE_METHOD_CALL || path == nullptr ||
        !g_str_has_prefix(path, kItemPathPrefix))
      return message;
    if (g_strcmp0(g_dbus_message_get_interface(message), kItemInterface) == 0 &&
        g_strcmp0(g_dbus_message_get_member(message), "Activate") == 0) {
      const auto reply = adopt(g_dbus_message_new_method_reply(message));
      g_dbus_connection_send_message(bus, reply.get(), G_DBUS_SEND_MESSAGE_FLAGS_NONE, nullptr, nullptr);
      g_object_unref(message);
      g_idle_add(guard<onActivate>, handOver(std::make_unique<std::shared_ptr<LinuxStatusItem*>>(owner)));
      return nullptr;
    }
    if (g_strcmp0(g_dbus_message_get_interface(message), kDBusProperties) != 0 || body == nullptr) return message;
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

  static gboolean onActivate(gpointer data) {
    const auto owner = takeBack<std::shared_ptr<LinuxStatusItem*>>(data);
    if (LinuxStatusItem* item = **owner; item != nullptr && item->menu_) popUpAtPointer(item->menu_.get());
    return G_SOURCE_REMOVE;
  }

  // MATE's notification area draws an item's label in place of its icon once the item has the label
  // property, and nothing at all for an empty one: the item goes without it while it has no title.
  static bool emptyLabel(GVariant* entry) {
    const gchar* key = nullptr;
    GVariant* value = nullptr;
    g_variant_get(entry, "{&sv}", &key, &value);
    const GVariantPtr owned(value);
    return g_strcmp0(key, "XAyatanaLabel") == 0 && g_variant_is_of_type(value, G_VARIANT_TYPE_STRING) &&
           g_variant_get_string(value, nullptr)[0] == '\0';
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
    while (GVariantPtr entry{g_variant_iter_next_value(&iter)}) {
      if (!emptyLabel(entry.get())) g_variant_builder_add_value(&properties, entry.get());
    }
    g_variant_builder_add(&properties, "{sv}", "ToolTip", value());
    g_dbus_message_set_body(copy.get(), g_variant_new("(a{sv})", &properties));
    g_object_unref(message);  // the filter's own, replaced by the copy
    return copy.release();
  }
};

LinuxStatusItem::LinuxStatusItem(platform::MainLoop& loop, std::string applicationId,
                                 std::optional<std::string> iconDirectory)
    : applicationId_(std::move(applicationId)), iconDirectory_(std::move(iconDirectory)), visibilityHandlers_(loop) {
  // The indicator library's XEmbed icon looks for the icon folder in the icon theme's search path, and
  // reads past the path's end while it is not there (a crash under AddressSanitizer): it goes in first.
  if (iconDirectory_) gtk_icon_theme_append_search_path(gtk_icon_theme_get_default(), iconDirectory_->c_str());
  // Our own symbolic paw stands for the system's "pawprint.fill".
  indicator_ = LinuxIndicator::create(applicationId_.c_str(), kPawIcon,
                                      iconDirectory_ ? iconDirectory_->c_str() : nullptr);
  LinuxIndicator::setFallbackListener(indicator_.get(), [this](GtkStatusIcon* icon) { fallbackChanged(icon); });
  connectSignal<onConnectionChanged>(indicator_.get(), APP_INDICATOR_SIGNAL_CONNECTION_CHANGED, this);
  bus_ = busOrNull(G_BUS_TYPE_SESSION);
  if (bus_) {
    auto filter = std::make_unique<BusFilter>();
    filter->owner = owner_;
    filter_ = filter.get();
    filterId_ = BusMessageFilter({retain(bus_.get()), g_dbus_connection_add_filter(bus_.get(), guard<BusFilter::filter>,
                                                                                  handOver(std::move(filter)),
                                                                                  guard<dropHandedOver<BusFilter>>)});
  }
  // Without a menu an indicator is not shown at all.
  setMenu(buildMenu({}));
  app_indicator_set_status(indicator_.get(), APP_INDICATOR_STATUS_ACTIVE);
}

LinuxStatusItem::~LinuxStatusItem() { remove(); }

void LinuxStatusItem::onConnectionChanged(AppIndicator*, gboolean connected, gpointer self) {
  auto* item = static_cast<LinuxStatusItem*>(self);
  item->registered_ = connected;
  item->visibilityHandlers_.postNotify();
}

G_GNUC_BEGIN_IGNORE_DEPRECATIONS  // GtkStatusIcon is what the library's fallback is made of

// An XEmbed tray that appears after us embeds the icon then, and the tray gives it its size after.
void LinuxStatusItem::fallbackChanged(GtkStatusIcon* icon) {
  if (fallbackIcon_ != nullptr) g_signal_handlers_disconnect_by_data(fallbackIcon_, this);
  fallbackIcon_ = icon;
  if (icon != nullptr) {
    // GDK thaws a top level's updates at each MapNotify, paired with the freeze at its UnmapNotify;
    // the icon's window is mapped first by the tray that embeds it, with no unmap before, and GDK
    // complains (gdk_window_thaw_toplevel_updates). One freeze of ours stands for that unmap.
    GdkDisplay* display = gdk_display_get_default();
    if (display != nullptr && GDK_IS_X11_DISPLAY(display)) {
      GdkWindow* window = gdk_x11_window_lookup_for_display(display, gtk_status_icon_get_x11_window_id(icon));
      if (window != nullptr) gdk_window_freeze_toplevel_updates_libgtk_only(window);
    }
    connectSignal<onEmbeddedChanged>(G_OBJECT(icon), "notify::embedded", this);
    connectSignal<onFallbackResized>(icon, "size-changed", this);
  }
  showFallbackToolTip();
  visibilityHandlers_.postNotify();
}

void LinuxStatusItem::onEmbeddedChanged(GObject*, GParamSpec*, gpointer self) {
  static_cast<LinuxStatusItem*>(self)->visibilityHandlers_.postNotify();
}

gboolean LinuxStatusItem::onFallbackResized(GtkStatusIcon*, gint, gpointer self) {
  static_cast<LinuxStatusItem*>(self)->visibilityHandlers_.postNotify();
  return FALSE;  // the library's own handler sizes the icon
}

G_GNUC_END_IGNORE_DEPRECATIONS

G_GNUC_BEGIN_IGNORE_DEPRECATIONS  // GtkStatusIcon is what the library's fallback is made of

// The library gives its XEmbed icon no tooltip; it gets the one the StatusNotifier item has.
void LinuxStatusItem::showFallbackToolTip() {
  if (fallbackIcon_ != nullptr && !tip_.empty()) gtk_status_icon_set_tooltip_text(fallbackIcon_, tip_.c_str());
}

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

void LinuxStatusItem::setTitle(std::string_view title, platform::StatusItemContent) {
  if (!indicator_) return;
  const std::string text(title);
  app_indicator_set_label(indicator_.get(), text.c_str(), text.c_str());
}

void LinuxStatusItem::setToolTip(std::string_view tip) {
  if (!indicator_) return;
  tip_ = std::string(tip);
  app_indicator_set_title(indicator_.get(), tip_.c_str());  // hosts without ToolTip show the title
  showFallbackToolTip();
  if (!filter_) return;
  {
    std::lock_guard guard(filter_->lock);
    filter_->title = tip_;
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
  rebuild_ = SourceId(g_idle_add(guard<onRebuild>, this));  // never inside the core's call; coalesced
}

gboolean LinuxStatusItem::onRebuild(gpointer self) {
  auto* item = static_cast<LinuxStatusItem*>(self);
  item->rebuild_.forget();  // ends with this call
  item->rebuildMenu();  // on a failure the old menu stays
  return G_SOURCE_REMOVE;
}

void LinuxStatusItem::rebuildMenu() {
  if (!indicator_ || !provider_) return;
  auto provider = provider_;
  platform::MenuModel model = provider();
  if (!indicator_) return;
  // A menu open on screen closes when it is replaced: where only texts and states changed (the
  // page's status lines, counted keys) the items change in place.
  if (menu_ && platform::sameMenuShape(shown_, model)) {
    updateItems(model, built_);
  } else {
    std::vector<BuiltItem> built;
    setMenu(buildMenu(model, menuKeys(), &built));
    built_ = std::move(built);
  }
  shown_ = std::move(model);
}

void LinuxStatusItem::showHint(std::string_view text) {
  if (!indicator_) return;
  // The daemon is another process: it finds the paw by its path also where no theme has it (run
  // from the build tree).
  std::string icon = iconPath_;
  if (icon.empty() && iconDirectory_) {
    const GCharPtr name(g_strdup_printf("%s.svg", kPawIcon));
    const GCharPtr paw(g_canonicalize_filename(name.get(), iconDirectory_->c_str()));
    if (g_file_test(paw.get(), G_FILE_TEST_IS_REGULAR)) icon = paw.get();
  }
  hint_.show(tip_.empty() ? applicationId_ : tip_, !icon.empty() ? icon : kPawIcon, text, kHintMilliseconds);
}

void LinuxStatusItem::closeHint() { hint_.close(); }

void LinuxStatusItem::remove() {
  if (!indicator_) return;
  closeHint();
  rebuild_.reset();
  *owner_ = nullptr;
  filterId_.reset();  // frees filter_ once idle
  filter_ = nullptr;
  g_signal_handlers_disconnect_by_data(indicator_.get(), this);
  LinuxIndicator::setFallbackListener(indicator_.get(), nullptr);
  if (fallbackIcon_ != nullptr) g_signal_handlers_disconnect_by_data(fallbackIcon_, this);
  fallbackIcon_ = nullptr;
  app_indicator_set_status(indicator_.get(), APP_INDICATOR_STATUS_PASSIVE);
  indicator_.reset();
  registered_ = false;
  if (menu_) gtk_widget_destroy(menu_.get());
  menu_.reset();
  built_.clear();
  shown_.clear();
}

}  // namespace brindlow::lnx
