// The web-process side of the page's channels. WebKit gives every frame the page's message handlers,
// and the program cannot tell which frame posted. This module, loaded into each web process, closes
// them in every frame but the main one before that frame's scripts run: whatever the frame is (no
// source, about:blank, written by script, another origin), its window.webkit holds handlers that drop
// posts and reject requests with Error("origin"). It tells the view that it runs, so the program
// trusts the main frame only while the guard is in place.
#include <webkit2/webkit-web-extension.h>

#include <memory>
#include <string>

#include "platform/linux/GlibUtil.h"
#include "platform/linux/LinuxLogSink.h"
#include "platform/linux/webext/FrameGuardProtocol.h"

namespace {

namespace frameguard = brindlow::lnx::frameguard;
using brindlow::lnx::adopt;
using brindlow::lnx::connectSignal;
using brindlow::lnx::guarded;

// Run in the frame's own global with the two name lists. window.webkit itself cannot be replaced (a
// fixed, read-only property), but the namespace it holds is the frame's own: its messageHandlers
// getter, which lives on the namespace's prototype, goes, and stand-ins take its place on the
// namespace, which is then frozen. True when the frame sees only the stand-ins.
constexpr const char* kCloseScript = R"JS((function (posts, calls) {
  "use strict";
  const reject = Promise.reject.bind(Promise);
  const OriginError = Error;
  const handlers = Object.create(null);
  for (const name of posts) handlers[name] = Object.freeze({ postMessage() {} });
  for (const name of calls)
    handlers[name] = Object.freeze({ postMessage() { return reject(new OriginError("origin")); } });
  Object.freeze(handlers);
  const namespace = globalThis.webkit;
  if (namespace === undefined) return true;  // no handlers to reach
  if (namespace === null || typeof namespace !== "object") return false;
  for (let o = namespace; o; o = Object.getPrototypeOf(o))
    if (Object.prototype.hasOwnProperty.call(o, "messageHandlers") && !delete o.messageHandlers) return false;
  Object.defineProperty(namespace, "messageHandlers", { value: handlers, writable: false, enumerable: true, configurable: false });
  Object.freeze(namespace);
  return globalThis.webkit === namespace && namespace.messageHandlers === handlers;
}))JS";

// Lives as long as the web process.
struct Guard {
  GStrv posts = nullptr;
  GStrv calls = nullptr;
};

void report(WebKitWebPage* page, bool closed) {
  // The message is floating: sending consumes it.
  webkit_web_page_send_message_to_view(
      page, webkit_user_message_new(frameguard::kStateMessage, g_variant_new("(b)", closed)), nullptr, nullptr,
      nullptr);
}

bool closeChannels(const Guard& guard, WebKitFrame* frame, WebKitScriptWorld* world) {
  const auto context = adopt(webkit_frame_get_js_context_for_script_world(frame, world));
  if (!context) return false;
  bool closed = false;
  const auto close = adopt(jsc_context_evaluate(context.get(), kCloseScript, -1));
  if (close && jsc_value_is_function(close.get())) {
    const auto posts = adopt(jsc_value_new_array_from_strv(context.get(), guard.posts));
    const auto calls = adopt(jsc_value_new_array_from_strv(context.get(), guard.calls));
    const auto result = adopt(jsc_value_function_call(close.get(), JSC_TYPE_VALUE, posts.get(), JSC_TYPE_VALUE,
                                                      calls.get(), G_TYPE_NONE));
    closed = result && jsc_value_is_boolean(result.get()) && jsc_value_to_boolean(result.get()) &&
             !jsc_context_get_exception(context.get());
  }
  jsc_context_clear_exception(context.get());
  return closed;
}

void onWindowObjectCleared(WebKitScriptWorld* world, WebKitWebPage* page, WebKitFrame* frame, gpointer data) {
  if (webkit_frame_is_main_frame(frame)) return;
  // A failure on the way counts as a frame left open.
  bool closed = false;
  guarded("closing a frame's channels",
          [&] { closed = closeChannels(*static_cast<const Guard*>(data), frame, world); });
  if (!closed) {
    const char* uri = webkit_frame_get_uri(frame);
    brindlow::logError(std::string("page: the frame guard left the channels of a frame at ") + (uri != nullptr ? uri : "?") +
             " open");
    report(page, false);
  }
}

void onPageCreated(WebKitWebExtension*, WebKitWebPage* page, gpointer) { report(page, true); }

GStrv namesAt(GVariant* tuple, gsize index) {
  const brindlow::lnx::GVariantPtr names(g_variant_get_child_value(tuple, index));
  return g_variant_dup_strv(names.get(), nullptr);
}

}  // namespace

extern "C" G_MODULE_EXPORT void webkit_web_extension_initialize_with_user_data(WebKitWebExtension* extension,
                                                                               const GVariant* data) {
  // The web process has no log of the program's own: failures go to the same system log.
  static brindlow::lnx::LinuxLogSink log;
  brindlow::setLogSink(&log);
  static Guard guardState;  // kept for the life of the process
  Guard* guard = &guardState;
  auto* channels = const_cast<GVariant*>(data);
  if (channels && g_variant_is_of_type(channels, G_VARIANT_TYPE(frameguard::kChannelsType))) {
    guard->posts = namesAt(channels, 0);
    guard->calls = namesAt(channels, 1);
  } else {
    // Without names every subframe still loses the real handlers; it just gets none in their place.
    guard->posts = g_new0(gchar*, 1);
    guard->calls = g_new0(gchar*, 1);
  }
  connectSignal<onWindowObjectCleared>(webkit_script_world_get_default(), "window-object-cleared", guard);
  connectSignal<onPageCreated>(extension, "page-created", nullptr);
}
