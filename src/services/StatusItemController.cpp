/*
 * Drives the menu-bar item: it creates the item through the status bar, then serves a menu model
 * built afresh from `state()`, `status` and the selected strings table each time the host asks or
 * `popUpMenu` runs. Every menu choice, timer and posted refresh is passed a weak reference from
 * `weak_from_this()`, so the controller must live in a `shared_ptr` before `start()` runs. Texts
 * come from one process-wide table that `setLanguage` replaces. The icon is the decoded face or a
 * named symbol, and the title is an optional paws count. A wall-clock timer re-arms itself at each
 * local midnight so the today figures reset without an event.
 */
#include "services/StatusItemController.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <utility>

#include "platform/FileSystem.h"
#include "platform/Locale.h"
#include "platform/MainLoop.h"
#include "platform/MainThread.h"
#include "platform/Resources.h"
#include "platform/Screens.h"
#include "platform/StatusBar.h"
#include "platform/StatusItem.h"
#include "platform/WeakCallback.h"
#include "util/Enum.h"
#include "util/Log.h"
#include "util/StringsTable.h"
#include "util/Text.h"

namespace brindlow {

namespace {

using Kind = platform::MenuItemModel::Kind;

// The one table every native text is looked up in. Empty (keys shown) until a language is selected.
std::shared_ptr<const StringsTable>& localization() {
  // Function-local static, so `setLanguage` can swap the table before any controller exists; every
  // `localized` call reads whatever table was installed last.
  static std::shared_ptr<const StringsTable> table = std::make_shared<StringsTable>();
  return table;
}

std::optional<StringsTable> loadLanguage(std::string_view code, const platform::Resources& resources,
                                         platform::FileSystem& files) {
  // No `<code>.lproj` folder among the resources means the language is unavailable, and the caller
  // then falls back.
  const auto folder = resources.resourcePath(std::string(code) + ".lproj");
  if (!folder) return std::nullopt;
  constexpr std::size_t kMaxBytes = 1 << 20;  // far more than any string table
  const auto bytes = files.readFile(*folder + "/Localizable.strings", kMaxBytes);
  if (!bytes) return std::nullopt;
  const auto& data = bytes.value();
  // Reinterprets the read bytes as text without copying; a table that does not parse yields no
  // value, just like a missing file.
  return StringsTable::parse(std::string_view(reinterpret_cast<const char*>(data.data()), data.size()));
}

platform::MenuItemModel entry(Kind kind, std::string title, std::function<void()> onSelect = {}) {
  platform::MenuItemModel item;
  item.kind = kind;
  item.title = std::move(title);
  item.onSelect = std::move(onSelect);
  return item;
}

platform::MenuItemModel separator() { return entry(Kind::separator, {}); }

platform::MenuItemModel label(std::string title) {
  auto item = entry(Kind::label, std::move(title));
  item.enabled = false;
  return item;
}

// The nearest integer, halves away from zero, negatives reading 0; capped inside int64 so a huge
// finite count cannot overflow the conversion.
int64_t countValue(double value) {
  const double r = std::round(value);
  // Negating `r > 0` also sends NaN and -0 to 0. For example, -0.4 rounds to -0 and returns 0, and
  // 2.5 rounds to 3.
  if (!(r > 0)) return 0;
  constexpr double top = 9.2e18;
  // 9.2e18 lies just below INT64_MAX (about 9.22e18), so 1e19 returns 9200000000000000000 instead
  // of overflowing the cast.
  return r >= top ? static_cast<int64_t>(top) : static_cast<int64_t>(r);
}

}  // namespace

StatusItemController::StatusItemController(platform::MainLoop& loop, platform::StatusBar& bar,
                                           const platform::Locale& locale, const platform::Screens& screens)
    : loop_(loop), bar_(bar), locale_(locale), screens_(screens) {}

StatusItemController::~StatusItemController() = default;

std::shared_ptr<StatusItemController> StatusItemController::create(platform::MainLoop& loop, platform::StatusBar& bar,
                                                                   const platform::Locale& locale,
                                                                   const platform::Screens& screens) {
  // Uses `new` because the constructor is private. `start()` runs only after the `shared_ptr` owns
  // the object, since `weak_from_this()` is empty inside the constructor.
  std::shared_ptr<StatusItemController> controller(new StatusItemController(loop, bar, locale, screens));
  controller->start();
  return controller;
}

void StatusItemController::start() {
  item_ = bar_.createItem();
  // The host calls this provider at each opening, so `willOpen` runs before the menu is built and
  // the menu reflects the state it refreshes.
  item_->setMenuProvider(weakCallback(weak_from_this(), loop_, [](StatusItemController& c) {
    c.willOpen();
    return c.buildMenu();
  }));
  item_->setToolTip(localized("app.name"));  // once; a later language change leaves it
  visibility_ = item_->onVisibilityChanged(
      weakCallback(weak_from_this(), loop_, [](StatusItemController& c) { c.visibilityChanged(); }));
  applyIcon();
  // Arms the first midnight refresh; each firing schedules the next one.
  scheduleDayRollover();
}

void StatusItemController::assertMainThread() const { platform::assertMainThread(loop_); }

// ---- Texts

void StatusItemController::setLanguage(Lang lang, const platform::Resources& resources,
                                       platform::FileSystem& files) {
  auto table = loadLanguage(rawValue(lang), resources, files);
  // The development language stands in for a missing folder or a broken table.
  if (!table && lang != Lang::en) table = loadLanguage(rawValue(Lang::en), resources, files);
  localization() = std::make_shared<StringsTable>(table ? std::move(*table) : StringsTable());
}

std::string StatusItemController::localized(std::string_view key) { return localization()->text(key); }

std::string StatusItemController::count(double value) const {
  const auto text = locale_.formatInteger(countValue(value));
  // An absent or empty formatted string reads as "0", so a status line never shows a blank count.
  return text && !text->empty() ? *text : "0";
}

std::vector<std::string> StatusItemController::statusLines() const {
  // Before the page has sent any status, the menu shows the single loading line.
  if (!status) return {localized("status.loading")};
  const StatusInfo& st = *status;
  // The status carries its day as a local day string. When it differs from today's, the figures
  // are from an earlier day and the today columns read 0.
  const bool isToday = locale_.localDayString(loop_.now()) == st.day;

  // Whole levels only, clamped to 0...99. For example, 120.7 shows as 99 and -3 as 0.
  const double level = std::clamp(std::trunc(st.affectionLevel), 0.0, 99.0);
  // Fills one heart per fifth of progress, rounded down and capped at 1. For example, 0.65 gives
  // floor(3.25) = 3, which draws three filled and two empty hearts.
  const int filled =
      st.affectionProgress <= 0 ? 0 : static_cast<int>(std::floor(std::min(st.affectionProgress, 1.0) * 5));
  std::string hearts;
  for (int i = 0; i < 5; ++i) hearts += i < filled ? "\u2665" : "\u2661";

  auto today = [&](double v) { return count(isToday ? v : 0); };
  return {
      formatText(localized("status.pet"), {graphemePrefix(st.petName, nameChars), count(level), hearts}),
      formatText(localized("status.paws"), {today(st.todayPaws), count(st.paws)}),
      formatText(localized("status.land"), {today(st.todayKeys), today(st.todayCells), today(st.todayBoards)}),
  };
}

// ---- Menu

platform::MenuItemModel StatusItemController::actionItem(std::string_view key,
                                                         std::function<void(StatusItemController&)> run,
                                                         std::string shortcut, bool checked) {
  // The action stores only a weak reference to the controller, so a menu still held by the host
  // does not keep the controller alive.
  auto item = entry(Kind::action, localized(key), weakCallback(weak_from_this(), loop_, std::move(run)));
  item.shortcut = std::move(shortcut);
  item.checked = checked;
  return item;
}

platform::MenuItemModel StatusItemController::groundItem(GroundMode current) {
  auto item = entry(Kind::submenu, localized("menu.ground"));
  // One entry per `GroundMode` case, keyed "menu.ground.<raw value>". Only the entry equal to
  // `current` is checked.
  for (GroundMode mode : allCases<GroundMode>()) {
    item.children.push_back(actionItem(
        "menu.ground." + std::string(rawValue(mode)), [mode](StatusItemController& c) { c.actions.setGround(mode); },
        {}, mode == current));
  }
  return item;
}

platform::MenuModel StatusItemController::buildMenu() {
  // State is read once, so every toggle in this build comes from the same snapshot.
  const State s = state();
  platform::MenuModel m;
  // A stopped page puts Reload at the very top, above the status lines.
  if (s.webStopped) {
    m.push_back(actionItem("menu.reload", [](StatusItemController& c) { c.actions.reloadWeb(); }));
    m.push_back(separator());
  }
  for (auto& line : statusLines()) m.push_back(label(std::move(line)));
  m.push_back(separator());
  // The gift entry appears only when a status exists and reports a waiting gift.
  if (status && status->giftWaiting) m.push_back(actionItem("menu.gift", [](auto& c) { c.actions.gift(); }));
  m.push_back(actionItem("menu.wardrobe", [](auto& c) { c.actions.wardrobe(); }, "o"));
  m.push_back(actionItem("menu.book", [](auto& c) { c.actions.book(); }));
  m.push_back(separator());
  m.push_back(actionItem("menu.onTop", [](auto& c) { c.actions.toggleOnTop(); }, {}, s.prefs.onTop));
  m.push_back(actionItem("menu.summon", [](auto& c) { c.actions.summon(); }));
  m.push_back(actionItem("menu.clearLand", [](auto& c) { c.actions.clearLand(); }));
  m.push_back(groundItem(s.prefs.ground));
  m.push_back(actionItem("menu.rest", [](auto& c) { c.actions.toggleResting(); }, {}, s.prefs.resting));
  // The same action toggles both ways; only the label key follows the current hidden state.
  m.push_back(actionItem(s.hidden ? "menu.show" : "menu.hideHour", [](auto& c) { c.actions.toggleHidden(); }));
  m.push_back(actionItem("menu.sound", [](auto& c) { c.actions.toggleSound(); }, {}, s.prefs.sound));
  m.push_back(actionItem("menu.launchAtLogin", [](auto& c) { c.actions.toggleLaunchAtLogin(); }, {},
                         s.prefs.launchAtLogin));
  m.push_back(separator());
  if (!s.permissionGranted) m.push_back(actionItem("menu.permission", [](auto& c) { c.actions.permission(); }));
  m.push_back(actionItem("menu.settings", [](auto& c) { c.actions.settings(); }, ","));
  // Built with plain `entry` rather than `actionItem`: the callback is copied as it stands and
  // does not go through the controller.
  m.push_back(entry(Kind::action, localized("menu.update"), checkForUpdates));
  m.push_back(actionItem("menu.quit", [](auto& c) { c.actions.quit(); }, "q"));
  return m;
}

void StatusItemController::popUpMenu(platform::PetPanel* view) {
  assertMainThread();
  // Same order as the provider path: refresh state first, then build.
  willOpen();
  bar_.popUpMenu(buildMenu(), view);
}

void StatusItemController::menuChanged() {
  // Many changes in one turn post a single invalidation. The flag is cleared inside the posted
  // task, before invalidating, so a change after that point posts again.
  if (refreshPosted_) return;
  refreshPosted_ = true;
  loop_.post(weakCallback(weak_from_this(), loop_, [](StatusItemController& c) {
    c.refreshPosted_ = false;
    c.item_->invalidateMenu();
  }));
}

// The today figures turn to 0 at local midnight; an exported menu must notice without an event.
void StatusItemController::scheduleDayRollover() {
  // Search whole seconds: time-zone offsets are whole seconds, so the boundary is one of them.
  auto before = static_cast<int64_t>(std::floor(loop_.now()));
  // Today's local day string is the reference. The search finds the first whole second whose day
  // string differs from it.
  const std::string today = locale_.localDayString(static_cast<double>(before));
  int64_t after = before + 26 * 3600;  // a local day lasts at most 25 hours
  // If the day is unchanged 26 hours later, no boundary is found and no timer is armed.
  if (locale_.localDayString(static_cast<double>(after)) == today) return;
  // Bisection keeps `before` inside today and `after` outside it. The 93600-second span shrinks to
  // 1 in about 17 steps, leaving `after` on the first second of the next day.
  while (after - before > 1) {
    const int64_t mid = before + (after - before) / 2;
    (locale_.localDayString(static_cast<double>(mid)) == today ? before : after) = mid;
  }
  // Scheduled on wall time, so a clock or time-zone change still fires at the local boundary.
  dayWork_ = loop_.scheduleAtWallTime(static_cast<double>(after),
                                      weakCallback(weak_from_this(), loop_, [](StatusItemController& c) {
                                        c.menuChanged();
                                        c.scheduleDayRollover();
                                      }));
}

// ---- Icon and title

void StatusItemController::applyIcon() {
  // Hosts that give the item no button get neither image nor symbol.
  if (!item_->hasButton()) return;
  if (face_) {
    item_->setImage(face_);
  } else {
    // The paw-print symbol ("pawprint.fill"), drawn as a template.
    item_->setIconName("brindlow-paw-symbolic", localized("app.name"));
  }
}

void StatusItemController::setIcon(const std::vector<uint8_t>& png) {
  assertMainThread();
  // Identical bytes skip the decode only while a face is set. After a failed first decode, the
  // same bytes are decoded again.
  if (face_ && png == faceBytes_) return;  // the page resends its face on every mood change
  auto image = bar_.decodeImage(png, faceSize, faceSize);
  if (!image) {
    warnOnce("status.icon", "status.icon: not an image");
    return;
  }
  // Bytes are stored only after a successful decode, so the comparison above always matches the
  // face shown.
  face_ = std::move(image);
  faceBytes_ = png;
  applyIcon();
}

void StatusItemController::updatePawsTitle() {
  assertMainThread();
  // Runs before the button check so the exported menu refreshes even on button-less hosts.
  menuChanged();
  if (!item_->hasButton()) return;
  std::string title;
  // With `menuPaws` off the title is empty, which switches the item back to icon only. A missing
  // status counts as 0 paws.
  if (menuPaws) title = " " + count(status ? status->paws : 0);
  if (title == pawsTitle_) return;
  pawsTitle_ = title;
  item_->setTitle(title, title.empty() ? platform::StatusItemContent::icon : platform::StatusItemContent::iconAndTitle);
}

// ---- Hint

void StatusItemController::showHint(std::string_view text) {
  assertMainThread();
  // A hint on a hidden or covered item is dropped rather than queued.
  if (!item_->hasButton() || !item_->buttonWindowVisibleAndUnoccluded()) return;
  if (text.empty()) return;
  // Closes any current hint and cancels its timer, so each new hint gets the full 8 seconds.
  closeHint();
  item_->showHint(text);
  hintShown_ = true;
  hintWork_ = loop_.scheduleAfter(
      hintSeconds, weakCallback(weak_from_this(), loop_, [](StatusItemController& c) { c.closeHint(); }));
}

void StatusItemController::closeHint() {
  // Cancelling first makes a manual close also stop the pending timed close.
  hintWork_.cancel();
  if (!hintShown_) return;
  hintShown_ = false;
  item_->closeHint();
}

// ---- Visibility

bool StatusItemController::isOffMenuBar() const {
  if (!item_->isVisible() || !item_->hasButton()) return true;
  // A host that draws the button without saying where has it on its bar as long as the item shows.
  if (!item_->knowsButtonGeometry()) return false;
  const auto r = item_->buttonScreenRect();
  // An absent rect or one of zero width counts as off the bar; otherwise the item is on the bar if
  // it overlaps any display.
  if (!r || r->w <= 0) return true;
  for (const auto& display : screens_.displays())
    if (r->intersection(display.frame)) return false;  // both in page coordinates
  return true;
}

}  // namespace brindlow
