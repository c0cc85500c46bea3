/*
 * Carries script messages from the page to the catalogues, and events and flushes from native code
 * back to the page. A message is first checked for its frame and for attachment, then readBody
 * turns its text into a PageBody. A text within the cap is built in full with BodyParser; a text
 * over the cap is only scanned with CapScanner. The message's "type" then selects a post or call
 * entry. Every request is answered through a Reply whose shared State answers "encode" if no copy
 * of it ever answered. makeConfiguration must run while the bridge is already owned by a
 * shared_ptr, before attach.
 */
#include "bridge/Bridge.h"

#include <algorithm>
#include <cstdlib>
#include <set>
#include <utility>
#include <vector>

#include "bridge/CallCatalogue.h"
#include "bridge/GeometryJson.h"
#include "bridge/PostCatalogue.h"
#include "model/AppOrigin.h"
#include "platform/MainLoop.h"
#include "platform/MainThread.h"
#include "platform/WebEngine.h"
#include "platform/WebView.h"
#include "platform/WebViewConfig.h"
#include "services/KeyBatcher.h"
#include "util/Log.h"
#include "web/AppSchemeHandler.h"

namespace brindlow {

namespace {

// Objects and arrays both count toward this depth. Up to 64 can be open at once, and the 65th
// refuses the whole text.
constexpr std::size_t kMaxBodyDepth = 64;
// Longer than any message name: a longer "type" is not kept from a text over the cap.
constexpr std::size_t kMaxTypeBytes = 64;

// Runs its body at most once, however often it is fired.
class Once {
 public:
  explicit Once(std::function<void()> body) : body_(std::move(body)) {}
  void fire() {
    // The body is taken out before it runs, so a second fire, even one made from inside the body,
    // finds nothing to run.
    if (auto body = std::exchange(body_, nullptr)) body();
  }

 private:
  std::function<void()> body_;
};

// One flush in flight: whichever of the page's answer and the timeout comes first runs done.
struct FlushWait {
  explicit FlushWait(std::function<void()> done) : once(std::move(done)) {}
  Once once;
  // This is cancelled when the page answers first. If it fires anyway, the Once has already been
  // spent.
  platform::TaskHandle timeout;
};


// The message's "type", if it is a text naming one of Kind's names exactly.
template <class Kind>
std::optional<Kind> kindOf(const Json& body) {
  // member gives nullptr for a body that is not an object, so an array or scalar body has no kind.
  const Json* type = Bridge::member(body, "type");
  if (type == nullptr || !type->is_string()) return std::nullopt;
  return fromRaw<Kind>(type->get_ref<const std::string&>());
}

// Builds the DOM like nlohmann's own parser, but refuses repeated keys and deep nesting, so no
// later recursive walk over a body can run out of stack.
class BodyParser {
 public:
  using string_t = Json::string_t;

  bool null() { return put(Json(nullptr)); }
  bool boolean(bool value) { return put(Json(value)); }
  bool number_integer(Json::number_integer_t value) { return put(Json(value)); }
  bool number_unsigned(Json::number_unsigned_t value) { return put(Json(value)); }
  bool number_float(Json::number_float_t value, const string_t&) { return put(Json(value)); }
  bool string(string_t& value) { return put(Json(std::move(value))); }
  bool binary(Json::binary_t&) { return false; }
  bool start_object(std::size_t) { return open(Json::object()); }
  bool key(string_t& key) {
    Json& object = *open_.back();
    // Returning false stops the SAX pass, so a repeated key refuses the whole body.
    if (object.contains(key)) return false;
    // The new member starts as null, and the next value the parser reports is written through
    // slot_.
    slot_ = &object[std::move(key)];
    return true;
  }
  bool end_object() { return close(); }
  bool start_array(std::size_t) { return open(Json::array()); }
  bool end_array() { return close(); }
  bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception&) { return false; }

  Json take() { return std::move(root_); }

 private:
  // Places a value where the parser stands; the containers on the stack never move, since only the
  // innermost one grows.
  Json* place(Json value) {
    // An empty stack means this value is the root, whether a top-level scalar or the outermost
    // container.
    if (open_.empty()) {
      root_ = std::move(value);
      return &root_;
    }
    Json& parent = *open_.back();
    if (parent.is_array()) {
      parent.push_back(std::move(value));
      return &parent.back();
    }
    *slot_ = std::move(value);
    return slot_;
  }
  bool put(Json value) {
    place(std::move(value));
    return true;
  }
  bool open(Json container) {
    // The depth check comes before placing, so a refused container is never added.
    if (open_.size() >= kMaxBodyDepth) return false;
    open_.push_back(place(std::move(container)));
    return true;
  }
  bool close() {
    // Only the pointer is popped; the finished container stays inside its parent.
    open_.pop_back();
    return true;
  }

  Json root_;
  std::vector<Json*> open_;
  Json* slot_ = nullptr;
};

// Reads a text over the body cap without building it: only the top-level "type" and the length of the
// top-level text "data" are kept. Nothing deeper is read, so repeated keys are refused at the top
// level only.
class CapScanner {
 public:
  using string_t = Json::string_t;

  bool null() { return true; }
  bool boolean(bool) { return true; }
  bool number_integer(Json::number_integer_t) { return true; }
  bool number_unsigned(Json::number_unsigned_t) { return true; }
  bool number_float(Json::number_float_t, const string_t&) { return true; }
  bool string(string_t& value) {
    if (!atTop()) return true;
    // A "type" over 64 bytes is dropped, so the body then has no kind. For example,
    // {"type":"save.write","data":<20 MiB text>} gives type "save.write" and dataBytes 20971520.
    if (key_ == "type" && value.size() <= kMaxTypeBytes) type_ = std::move(value);
    // A non-text "data" leaves dataBytes empty, because only strings reach here and values nested
    // under "data" are not at the top level.
    if (key_ == "data") dataBytes_ = value.size();
    return true;
  }
  bool binary(Json::binary_t&) { return false; }
  bool start_object(std::size_t) { return open(true); }
  bool key(string_t& key) {
    if (depth_ != 1) return true;
    // Only top-level keys are tracked, so a repeat inside a nested object passes unnoticed.
    if (!keys_.insert(key).second) return false;
    key_ = std::move(key);
    return true;
  }
  bool end_object() { return close(); }
  bool start_array(std::size_t) { return open(false); }
  bool end_array() { return close(); }
  bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception&) { return false; }

  Bridge::PageBody take() {
    Bridge::PageBody body;
    // When the root is not an object, the value stays null, which the channels treat as having no
    // type.
    if (!rootIsObject_) return body;
    body.value = Json::object();
    if (type_) body.value["type"] = std::move(*type_);
    body.overCap = true;
    body.dataBytes = dataBytes_;
    return body;
  }

 private:
  bool atTop() const { return depth_ == 1 && rootIsObject_; }
  bool open(bool object) {
    // This is set only for the first container. A top-level scalar never opens one, so the flag
    // stays false.
    if (depth_ == 0) rootIsObject_ = object;
    if (depth_ >= kMaxBodyDepth) return false;
    ++depth_;
    return true;
  }
  bool close() {
    --depth_;
    return true;
  }

  std::size_t depth_ = 0;
  bool rootIsObject_ = false;
  std::set<string_t> keys_;
  string_t key_;
  std::optional<string_t> type_;
  std::optional<std::size_t> dataBytes_;
};

// Runs one SAX pass; false when the parser refused the text.
template <class Handler>
bool saxParse(std::string_view text, Handler& handler) {
  try {
    // A handler returning false makes sax_parse return false, and any library exception is treated
    // as the same refusal.
    return Json::sax_parse(text, &handler);
  } catch (const Json::exception&) {
    return false;
  }
}

}  // namespace

// ---- Replies.

struct Bridge::Reply::State {
  std::shared_ptr<platform::ScriptReply> reply;
  std::weak_ptr<const Bridge> bridge;
  bool answered = false;

  // This is true once only, and only when there is a platform reply to answer.
  bool claim() { return reply && !std::exchange(answered, true); }
  ~State() {
    // Because copies share this State, this runs when the last copy of the Reply goes away.
    if (claim()) reply->replyError(BridgeError::encode);
  }
};

Bridge::Reply::Reply(std::shared_ptr<platform::ScriptReply> reply, std::weak_ptr<const Bridge> bridge)
    : state_(std::make_shared<State>()) {
  state_->reply = std::move(reply);
  state_->bridge = std::move(bridge);
}

void Bridge::Reply::value(Json value) const {
  if (state_->claim()) state_->reply->replyValue(value);
}

void Bridge::Reply::error(std::string_view code) const {
  if (state_->claim()) state_->reply->replyError(code);
}

bool Bridge::Reply::answered() const { return state_->answered; }

bool Bridge::Reply::bridgeAlive() const { return !state_->bridge.expired(); }

// ---- Set-up.

Bridge::Bridge(const platform::Platform& platform, std::optional<std::string> resourceDirectory)
    : platform_(platform), resourceDirectory_(std::move(resourceDirectory)) {}

Bridge::~Bridge() = default;

void Bridge::assertMainThread() const { platform::assertMainThread(*platform_.mainLoop); }

std::shared_ptr<platform::WebViewConfig> Bridge::makeConfiguration() {
  const platform::MainLoop& loop = *platform_.mainLoop;
  std::shared_ptr<platform::WebViewConfig> config = platform_.webEngine->makeConfiguration();
  // weak_from_this is empty unless a shared_ptr already owns the bridge, so calling this from the
  // constructor would leave both channels dead.
  config->addMessageHandler(std::string(BridgeChannel::post), WeakScriptMessageHandler(loop, weak_from_this()));
  config->addReplyHandler(std::string(BridgeChannel::call), WeakScriptMessageReplyHandler(loop, weak_from_this()));
  config->setSchemeHandler(std::string(AppOrigin::scheme),
                           std::make_shared<AppSchemeHandler>(loop, *platform_.fileSystem, resourceDirectory_));
  config->setNonPersistentDataStore();
  config->setMediaPlaybackRequiresUserAction(false);
  config->setElementFullscreenEnabled(false);
  config->setJavaScriptCanOpenWindowsAutomatically(false);
  // This is held weakly, so detach can remove the handlers only while the configuration still
  // lives.
  contentController_ = config;
  return config;
}

void Bridge::attach(std::weak_ptr<platform::WebView> webView, Parts parts) {
  webView_ = std::move(webView);
  // After this, attached() is true and messages are dispatched, but ready stays false until the
  // hello.
  parts_ = std::move(parts);
}

void Bridge::detach() {
  if (auto controller = contentController_.lock()) {
    controller->removeMessageHandler(BridgeChannel::post);
    controller->removeReplyHandler(BridgeChannel::call);
    controller->removeAllUserScripts();
  }
  // Events are dropped from here on, while pendingKeys stays held.
  ready = false;
  parts_.reset();
}

// ---- Page to native.

void Bridge::didReceiveScriptMessage(const platform::ScriptMessage& message) {
  // ready and parts_ are read and written without locks, so every entry must come from the main
  // loop.
  assertMainThread();
  handlePost(message);
}

void Bridge::didReceiveScriptMessageWithReply(const platform::ScriptMessage& message,
                                              std::shared_ptr<platform::ScriptReply> reply) {
  assertMainThread();
  handleCall(message, std::move(reply));
}

void Bridge::handlePost(const platform::ScriptMessage& message) {
  // A post has no reply to carry a refusal, so a foreign frame or a detached bridge is ignored
  // silently.
  if (!isTrustedFrame(message) || !parts_) return;
  const PageBody body = readBody(message.body);
  const std::optional<PostKind> kind = kindOf<PostKind>(body.value);
  if (!kind) {
    warnOnce("post.unknown", "post: unknown message");
    return;
  }
  // No message has arguments that large.
  if (body.overCap) return dropBadValue(*kind);
  // A copy, so an entry that ends up detaching the bridge keeps its services.
  const Parts parts = *parts_;
  runPost(*kind, body.value, parts, platform_.application);
}

void Bridge::handleCall(const platform::ScriptMessage& message, std::shared_ptr<platform::ScriptReply> reply) {
  // The Reply is made first, so every early return below answers, and a path that answers nothing
  // still gets "encode" from State.
  const Reply answer(std::move(reply), weak_from_this());
  if (!isTrustedFrame(message) || !parts_) return answer.error(BridgeError::origin);
  const Parts parts = *parts_;
  const PageBody body = readBody(message.body);
  const std::optional<CallKind> kind = kindOf<CallKind>(body.value);
  if (!kind) return answer.error(BridgeError::unknown);
  // Only the length of "data" travels on, because an over-cap body was never built.
  if (body.overCap) return runOverCapCall(*kind, body.dataBytes, answer);
  runCall(*kind, body.value, parts, answer, *this, platform_);
}

bool Bridge::isTrustedFrame(const platform::ScriptMessage& message) {
  const platform::FrameInfo& frame = message.frame;
  return frame.isMainFrame && frame.scheme == AppOrigin::scheme && frame.host == AppOrigin::host;
}

const Json* Bridge::member(const Json& body, std::string_view key) {
  if (!body.is_object()) return nullptr;
  const auto it = body.find(key);
  return it == body.end() ? nullptr : &*it;
}

std::optional<GRect> Bridge::parseRect(const Json* value) {
  if (value == nullptr || !value->is_object()) return std::nullopt;
  double sides[4];
  const std::string_view keys[4] = {"x", "y", "w", "h"};
  for (int i = 0; i < 4; ++i) {
    const Json* side = member(*value, keys[i]);
    if (side == nullptr || !side->is_number()) return std::nullopt;
    // is_number admits integers as well as floats, and both read as double here.
    sides[i] = side->get<double>();
  }
  const GRect rect{sides[0], sides[1], sides[2], sides[3]};
  if (!rect.isFinite()) return std::nullopt;
  return rect;
}

void Bridge::dropBadValue(PostKind kind) {
  // rawValue gives the wire name, so for example petFrame warns under the key "post.pet.frame".
  const std::string name(rawValue(kind));
  warnOnce("post." + name, "post " + name + ": bad value, dropped");
}

std::optional<Json> Bridge::parseBody(std::string_view text) {
  PageBody body = readBody(text);
  // A body that is literally null cannot be told from a refused text, so it also gives nullopt.
  if (body.overCap || body.value.is_null()) return std::nullopt;
  return std::move(body.value);
}

Bridge::PageBody Bridge::readBody(std::string_view text) {
  std::string repaired;
  // repaired lives in this frame, so a view that refers to it stays valid through the parses
  // below.
  const std::optional<std::string_view> readable = browserJsonText(text, repaired);
  if (!readable) return {};
  // The cap is strict and applies to the text after repair, so a text of exactly 16777216 bytes is
  // still built.
  if (readable->size() > bodyCap) {
    CapScanner scanner;
    if (!saxParse(*readable, scanner)) return {};
    return scanner.take();
  }
  BodyParser parser;
  if (!saxParse(*readable, parser)) return {};
  PageBody body;
  body.value = parser.take();
  return body;
}

// ---- Native to page.

std::optional<Json> Bridge::pageValue(std::optional<Json> encoded) {
  if (!encoded) return std::nullopt;
  // Text that is not UTF-8 (a damaged save file, say) has no JSON text form; writing it would throw.
  try {
    (void)encoded->dump();
  } catch (const Json::exception&) {
    return std::nullopt;
  }
  return encoded;
}

void Bridge::sendValue(PageEvent event, std::optional<Json> arg) {
  std::shared_ptr<platform::WebView> view = webView_.lock();
  // Without a live view or an encodable value, the event is dropped silently.
  if (!view || !arg) return;
  view->callAsyncFunction(BridgeScript::event,
                          {{"fn", Json(std::string(rawValue(event)))}, {"arg", std::move(*arg)}},
                          [](bool /*ok*/) {});
}

void Bridge::flush(FlushReason reason, std::function<void()> done) {
  std::shared_ptr<platform::WebView> view = webView_.lock();
  std::optional<Json> arg;
  // arg stays empty when the page is not ready or the view is gone, which leads to done running at
  // once.
  if (ready && view) arg = pageValue(Json{{"reason", std::string(rawValue(reason))}});
  if (!arg) {
    if (done) done();
    return;
  }
  platform::MainLoop& loop = *platform_.mainLoop;
  auto wait = std::make_shared<FlushWait>(std::move(done));
  // Neither callback captures the bridge, so done still runs if the bridge is destroyed mid-flush.
  // Both callbacks share wait, and whichever arrives second finds the Once spent.
  wait->timeout = loop.scheduleAfter(BridgeScript::flushTimeout, [wait, &loop] {
    platform::assertMainThread(loop);
    wait->once.fire();
  });
  view->callAsyncFunction(BridgeScript::flush, {{"arg", std::move(*arg)}}, [wait, &loop](bool /*ok*/) {
    platform::assertMainThread(loop);
    // Cancelling frees the timeout's hold on wait early. The Once already stops a second run of
    // done.
    wait->timeout.cancel();
    wait->once.fire();
  });
}

void Bridge::deliverKeys(const KeysEvent& batch) {
  if (ready) {
    send(PageEvent::onKeys, batch);
    return;
  }
  // The batch is merged with whatever is already held, until flushPending sends it.
  pendingKeys = merged(batch, pendingKeys);
}

void Bridge::flushPending() {
  if (!pendingKeys) return;
  // The held batch is cleared before sending, and send still drops it unless the page is ready.
  const KeysEvent held = *std::exchange(pendingKeys, std::nullopt);
  send(PageEvent::onKeys, held);
}

}  // namespace brindlow
