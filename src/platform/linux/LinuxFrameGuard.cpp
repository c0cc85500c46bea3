#include "platform/linux/LinuxFrameGuard.h"

#include <string>
#include <utility>

#include "platform/linux/GlibUtil.h"
#include "platform/linux/webext/FrameGuardProtocol.h"

namespace brindlow::lnx {
namespace {

// The folder, under the program's prefix or beside it in the build tree, that holds the guard's module
// and nothing else: WebKit loads every module it finds there. Set by the build.
constexpr const char* kDirectory = BRINDLOW_FRAME_GUARD_DIR;

GVariant* namesVariant(const std::vector<std::string>& names) {
  GVariantBuilder builder;
  g_variant_builder_init(&builder, G_VARIANT_TYPE_STRING_ARRAY);
  for (const std::string& name : names) g_variant_builder_add(&builder, "s", name.c_str());
  return g_variant_builder_end(&builder);
}

}  // namespace

LinuxFrameGuard::LinuxFrameGuard(WebKitWebContext* context, std::function<Channels()> channels)
    : context_(context), channels_(std::move(channels)) {
  initializeSignal_ = SignalHandler({context_, connectSignal<onInitialize>(context_, "initialize-web-extensions", this)});
}

LinuxFrameGuard::~LinuxFrameGuard() { unwatch(); }

std::string LinuxFrameGuard::moduleDirectory() { return folderBesideProgram(kDirectory); }

void LinuxFrameGuard::watch(WebKitWebView* view) {
  unwatch();
  state_ = State::unknown;
  if (!view) return;
  view_ = view;
  g_object_add_weak_pointer(G_OBJECT(view_), &view_);
  messageSignal_ = SignalHandler({view, connectSignal<onUserMessage>(view, "user-message-received", this)});
}

void LinuxFrameGuard::unwatch() {
  if (!view_) {
    messageSignal_.forget();  // the view went, and its handlers with it
    return;
  }
  messageSignal_.reset();
  g_object_remove_weak_pointer(G_OBJECT(view_), &view_);
  view_ = nullptr;
}

void LinuxFrameGuard::onInitialize(WebKitWebContext* context, gpointer data) {
  auto* self = static_cast<LinuxFrameGuard*>(data);
  const std::string directory = moduleDirectory();
  if (directory.empty()) {
    logError(std::string("page: no frame guard in ") + kDirectory + " beside the program: the page's channels stay closed");
    return;
  }
  webkit_web_context_set_web_extensions_directory(context, directory.c_str());
  Channels channels;
  // Without names the guard still closes every subframe; it only offers no stand-ins there.
  if (self->channels_) guarded("the frame guard's channel names", [&] { channels = self->channels_(); });
  GVariant* names[] = {namesVariant(channels.posts), namesVariant(channels.calls)};
  webkit_web_context_set_web_extensions_initialization_user_data(context, g_variant_new_tuple(names, 2));
}

gboolean LinuxFrameGuard::onUserMessage(WebKitWebView*, WebKitUserMessage* message, gpointer data) {
  auto* self = static_cast<LinuxFrameGuard*>(data);
  if (g_strcmp0(webkit_user_message_get_name(message), frameguard::kStateMessage) != 0) return FALSE;
  GVariant* parameters = webkit_user_message_get_parameters(message);
  gboolean closing = FALSE;
  if (parameters && g_variant_is_of_type(parameters, G_VARIANT_TYPE("(b)"))) g_variant_get(parameters, "(b)", &closing);
  // One frame left open is enough to stop trusting anything from this view.
  if (self->state_ == State::broken) return TRUE;
  self->state_ = closing ? State::closing : State::broken;
  if (!closing) logError("page: the frame guard left a frame's channels open: the page's channels stay closed");
  return TRUE;
}

}  // namespace brindlow::lnx
