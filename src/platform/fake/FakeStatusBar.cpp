/*
 * Status items register a raw pointer with their FakeStatusBar when created and remove it in their
 * destructor, so item() gives the newest item still alive. decodeImage returns an image only for
 * bytes that open with the signature. Menus are built on demand by the item's provider, and choose
 * walks them by title path through findMenuItem before running the entry's action.
 */
#include "platform/fake/FakeStatusBar.h"

#include <algorithm>

namespace brindlow::fake {

namespace {
constexpr uint8_t kPngSignature[] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
}

std::unique_ptr<platform::StatusItem> FakeStatusBar::createItem() {
  auto item = std::make_unique<FakeStatusItem>(this);
  item->setLength(platform::StatusItemLength::oneIcon);
  items_.push_back(item.get());
  ++itemsCreated_;
  return item;
}

std::shared_ptr<platform::Image> FakeStatusBar::decodeImage(const std::vector<uint8_t>& png, double widthPt,
                                                            double heightPt) {
  // The length check comes first so std::equal never reads past the end; nothing after the
  // signature is checked, and the sizes are stored as given.
  if (png.size() < sizeof(kPngSignature) || !std::equal(std::begin(kPngSignature), std::end(kPngSignature), png.begin()))
    return nullptr;
  return std::make_shared<FakeImage>(png, widthPt, heightPt);
}

void FakeStatusBar::popUpMenu(platform::MenuModel menu, platform::PetPanel* inView) {
  popUps_.push_back({std::move(menu), inView});
}

// std::erase removes every copy of the pointer; an item not in the list is ignored.
void FakeStatusBar::forget(FakeStatusItem* item) { std::erase(items_, item); }

std::vector<uint8_t> FakeStatusBar::pngBytes(size_t extra) {
  // The tail after the signature is zero-filled.
  std::vector<uint8_t> bytes(sizeof(kPngSignature) + extra, 0);
  std::copy(std::begin(kPngSignature), std::end(kPngSignature), bytes.begin());
  return bytes;
}

FakeStatusItem::~FakeStatusItem() {
  if (bar_ != nullptr) bar_->forget(this);
}

void FakeStatusItem::setVisible(bool visible) {
  if (visible == visible_) return;
  visible_ = visible;
  visibilityHandlers_.emit();
}

void FakeStatusItem::setButtonScreenRect(std::optional<GRect> rect) {
  // Comparing optionals means a change between nullopt and a rect, or between two different rects,
  // notifies; setting the same value does not.
  if (rect == buttonRect_) return;
  buttonRect_ = rect;
  visibilityHandlers_.emit();
}

void FakeStatusItem::setImage(std::shared_ptr<platform::Image> image) {
  ++imageSets_;
  // An image not made by FakeStatusBar casts to null, leaving the item with neither image nor
  // symbol.
  image_ = std::dynamic_pointer_cast<FakeImage>(image);
  symbol_.reset();
}

void FakeStatusItem::setIconName(std::string_view symbol, std::string_view) {
  ++imageSets_;
  image_.reset();
  symbol_ = std::string(symbol);
}

void FakeStatusItem::setTitle(std::string_view title, platform::StatusItemContent content) {
  ++titleSets_;
  title_ = title;
  content_ = content;
}

void FakeStatusItem::showHint(std::string_view text) {
  hint_ = std::string(text);
  hintsShown_.emplace_back(text);
}

void FakeStatusItem::closeHint() {
  // Counts a close only when a hint was showing, so repeated closes count once.
  if (hint_) ++hintsClosed_;
  hint_.reset();
}

// Built fresh on each call, so entries reflect the provider's state at that moment.
platform::MenuModel FakeStatusItem::openMenu() { return provider_ ? provider_() : platform::MenuModel{}; }

bool FakeStatusItem::choose(const std::vector<std::string>& path) {
  const platform::MenuModel menu = openMenu();
  const platform::MenuItemModel* item = findMenuItem(menu, path);
  // A disabled entry, or one without an action, reports false just like a missing one.
  if (item == nullptr || !item->enabled || !item->onSelect) return false;
  item->onSelect();
  return true;
}

// Matches titles level by level, skipping separators and taking the first entry with that title;
// e.g. {"Ground", "Windows"} finds Ground at the top, then Windows among its children. An empty
// path returns null.
const platform::MenuItemModel* findMenuItem(const platform::MenuModel& menu, const std::vector<std::string>& path) {
  const platform::MenuModel* level = &menu;
  const platform::MenuItemModel* found = nullptr;
  for (const auto& title : path) {
    found = nullptr;
    for (const auto& item : *level) {
      if (item.kind != platform::MenuItemModel::Kind::separator && item.title == title) {
        found = &item;
        break;
      }
    }
    if (found == nullptr) return nullptr;
    level = &found->children;
  }
  return found;
}

}  // namespace brindlow::fake
