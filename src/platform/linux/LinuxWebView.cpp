/*
 * Wraps one WebKitGTK view for the platform::WebView interface. The constructor builds the view
 * from the shared config and a fresh set of website policies, clears its background, connects four
 * signal handlers and hands the view to the config. A load may start a timer that stops it. A
 * commit or a web process ending cancels that timer and calls the caller's handler. Scripts run
 * through WebKit's async-function call, and each result comes back through a ScriptCall that
 * travels as GLib user data.
 */
#include "platform/linux/LinuxWebView.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <utility>

#include "platform/linux/LinuxWebViewWidget.h"

namespace brindlow::lnx {
namespace {

// The name is written into the script source twice, as a const and as "<name>_json", so only plain
// ASCII identifiers pass. "a1" and "$x" pass, while "1a", "a-b" and "" fail.
bool isIdentifier(std::string_view name) {
  if (name.empty()) return false;
  for (size_t i = 0; i < name.size(); ++i) {
    const char c = name[i];
    const bool letter = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_' || c == '$';
    if (!letter && !(i > 0 && c >= '0' && c <= '9')) return false;
  }
  return true;
}

// Only WebKit's own allocations are made in here: the sanitized end-to-end run names this function for
// those WebKit keeps past the view (tests/e2e/lsan.supp).
WebKitWebView* newWebKitView(LinuxWebViewConfig& config, WebKitWebsitePolicies* policies) {
  return WEBKIT_WEB_VIEW(g_object_new(WEBKIT_TYPE_WEB_VIEW, "web-context", config.context(), "user-content-manager",
                                      config.contentManager(), "settings", config.settings(), "website-policies",
                                      policies, nullptr));
}

// Carries the caller's callback across the C boundary: handOver gives it to GLib as user data, and
// finishScript or runDone takes it back.
struct ScriptCall {
  std::function<void(bool ok)> done;
};

// A null result means failure, including cancellation by the destructor. The error text is
// dropped, and only the bool reaches done.
void finishScript(GObject* source, GAsyncResult* result, gpointer data) {
  const auto call = takeBack<ScriptCall>(data);
  GErrorOut error;
  const auto value = adopt(
      webkit_web_view_call_async_javascript_function_finish(WEBKIT_WEB_VIEW(source), result, error.out()));
  if (call->done) call->done(value != nullptr);
}

// Reports a refused argument list from an idle source, so done never runs before callAsyncFunction
// has returned.
gboolean runDone(gpointer data) {
  const auto call = takeBack<ScriptCall>(data);
  if (call->done) call->done(false);
  return G_SOURCE_REMOVE;
}

}  // namespace

// Null when the view is not a LinuxWebView.
GtkWidget* webViewWidget(platform::WebView& view) {
  auto* own = dynamic_cast<LinuxWebView*>(&view);
  return own ? own->widget() : nullptr;
}

LinuxWebView::LinuxWebView(std::shared_ptr<LinuxWebViewConfig> config)
    : config_(std::move(config)), cancellable_(g_cancellable_new()) {
  const GObjectPtr<WebKitWebsitePolicies> policies = config_->makeWebsitePolicies();
  view_ = adoptFloating(newWebKitView(*config_, policies.get()));
  const GdkRGBA clear{0, 0, 0, 0};
  webkit_web_view_set_background_color(view_.get(), &clear);
  connectSignal<onDecidePolicy>(view_.get(), "decide-policy", this);
  connectSignal<onLoadChanged>(view_.get(), "load-changed", this);
  connectSignal<onWebProcessTerminated>(view_.get(), "web-process-terminated", this);
  connectSignal<onContextMenu>(view_.get(), "context-menu", this);
  config_->attachView(view_.get());
}

// The timer goes first and the handlers are disconnected before destruction, so no callback can
// reach this object while the widget is torn down.
LinuxWebView::~LinuxWebView() {
  cancelLoadTimeout();
  g_cancellable_cancel(cancellable_.get());  // pending scripts end with done(false), later
  g_signal_handlers_disconnect_by_data(view_.get(), this);
  gtk_widget_destroy(widget());  // leaves its holder; our reference goes with view_
}

void LinuxWebView::loadUrl(std::string_view url, platform::Seconds timeout) {
  // A timer left from an earlier load would otherwise stop this one.
  cancelLoadTimeout();
  const auto request = adopt(webkit_uri_request_new(std::string(url).c_str()));
  webkit_web_view_load_request(view_.get(), request.get());
  // A zero, negative, NaN or infinite timeout sets no timer. The cap keeps the count within guint:
  // 2.5 s becomes 2500 ms, and 0.0004 s rounds up to 1 ms.
  if (timeout > 0 && std::isfinite(timeout)) {
    const double ms = std::min(timeout * 1000.0, 4.0e9);
    loadTimeout_ = SourceId(g_timeout_add(static_cast<guint>(std::ceil(ms)), guard<onLoadTimeout>, this));
  }
}

void LinuxWebView::stopLoading() {
  cancelLoadTimeout();
  webkit_web_view_stop_loading(view_.get());
}

void LinuxWebView::cancelLoadTimeout() { loadTimeout_.reset(); }

gboolean LinuxWebView::onLoadTimeout(gpointer data) {
  auto* self = static_cast<LinuxWebView*>(data);
  // Returning G_SOURCE_REMOVE ends the source, so the handle is dropped without removing it again.
  self->loadTimeout_.forget();  // ends with this call
  webkit_web_view_stop_loading(self->view_.get());
  return G_SOURCE_REMOVE;
}

void LinuxWebView::callAsyncFunction(std::string_view body, std::map<std::string, nlohmann::json> arguments,
                                     std::function<void(bool ok)> done) {
  auto call = std::make_unique<ScriptCall>(ScriptCall{std::move(done)});
  std::string prologue;
  GVariantBuilder builder;
  g_variant_builder_init(&builder, G_VARIANT_TYPE_VARDICT);
  bool valid = true;
  // The map iterates in sorted name order, and the first bad name stops the loop. For {"count":
  // 3}, the dictionary gets "count_json" = "3" and the prologue gets "const count =
  // JSON.parse(count_json);". Invalid UTF-8 in strings is replaced, so dump does not throw.
  for (const auto& [name, value] : arguments) {
    if (!isIdentifier(name)) {
      valid = false;
      break;
    }
    const std::string text = value.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
    g_variant_builder_add(&builder, "{sv}", (name + "_json").c_str(), g_variant_new_string(text.c_str()));
    prologue += "const " + name + " = JSON.parse(" + name + "_json);\n";
  }
  // WebKit reads the arguments during the call and never sinks them: a floating one would leak.
  const GVariantPtr args(g_variant_ref_sink(g_variant_builder_end(&builder)));
  // The builder has already been ended above, so nothing stays allocated on this path.
  if (!valid) {
    g_idle_add(guard<runDone>, handOver(std::move(call)));  // never inline
    return;
  }
  const std::string script = prologue + std::string(body);
  // No world: the page's own, where window.brindlow lives. The main frame runs it.
  webkit_web_view_call_async_javascript_function(view_.get(), script.c_str(), static_cast<gssize>(script.size()),
                                                 args.get(), nullptr, nullptr, cancellable_.get(), guard<finishScript>,
                                                 handOver(std::move(call)));
}

void LinuxWebView::setNavigationHandlers(std::optional<platform::NavigationHandlers> handlers) {
  handlers_ = std::move(handlers);
}

gboolean LinuxWebView::onDecidePolicy(WebKitWebView*, WebKitPolicyDecision* decision, WebKitPolicyDecisionType type,
                                      gpointer data) {
  auto* self = static_cast<LinuxWebView*>(data);
  switch (type) {
    case WEBKIT_POLICY_DECISION_TYPE_RESPONSE:
      // No subframe gets a document of its own: a second wall behind the frame guard.
      if (!webkit_response_policy_decision_is_main_frame_main_resource(WEBKIT_RESPONSE_POLICY_DECISION(decision))) {
        webkit_policy_decision_ignore(decision);
        return TRUE;
      }
      return FALSE;
    case WEBKIT_POLICY_DECISION_TYPE_NEW_WINDOW_ACTION:
      webkit_policy_decision_ignore(decision);
      return TRUE;
    case WEBKIT_POLICY_DECISION_TYPE_NAVIGATION_ACTION: {
      // Returning FALSE lets WebKit apply its default decision when no handler is set.
      if (!self->handlers_ || !self->handlers_->decidePolicy) return FALSE;
      // Whatever fails on the way refuses the navigation.
      bool allowed = false;
      guarded("a navigation decision", [&] {
        WebKitNavigationAction* action =
            webkit_navigation_policy_decision_get_navigation_action(WEBKIT_NAVIGATION_POLICY_DECISION(decision));
        WebKitURIRequest* request = webkit_navigation_action_get_request(action);
        const char* uri = request ? webkit_uri_request_get_uri(request) : nullptr;
        std::optional<std::string> url;
        if (uri) url = std::string(uri);
        // A copy, so the handler can replace the handlers while its function is still running.
        auto decide = self->handlers_->decidePolicy;
        allowed = decide(url);
      });
      if (allowed)
        webkit_policy_decision_use(decision);
      else
        webkit_policy_decision_ignore(decision);
      return TRUE;
    }
  }
  // Decision types not listed fall to WebKit's default.
  return FALSE;
}

void LinuxWebView::onLoadChanged(WebKitWebView*, WebKitLoadEvent event, gpointer data) {
  auto* self = static_cast<LinuxWebView*>(data);
  // Only the commit counts: a load that commits before its timeout is never stopped.
  if (event != WEBKIT_LOAD_COMMITTED) return;
  self->cancelLoadTimeout();
  if (!self->handlers_ || !self->handlers_->didCommit) return;
  // A copy, for the same reason as in the navigation decision.
  auto commit = self->handlers_->didCommit;
  commit();
}

void LinuxWebView::onWebProcessTerminated(WebKitWebView*, WebKitWebProcessTerminationReason, gpointer data) {
  auto* self = static_cast<LinuxWebView*>(data);
  // A dead web process will not commit, so its pending timer is cancelled here.
  self->cancelLoadTimeout();
  if (!self->handlers_ || !self->handlers_->contentProcessDidTerminate) return;
  auto terminated = self->handlers_->contentProcessDidTerminate;
  terminated();
}

gboolean LinuxWebView::onContextMenu(WebKitWebView*, WebKitContextMenu*, GdkEvent*, WebKitHitTestResult*, gpointer) {
  return TRUE;  // no menu at all
}

}  // namespace brindlow::lnx
