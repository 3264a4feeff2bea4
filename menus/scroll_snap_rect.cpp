/*
 * Lays out the menu's pages in a row or column, opens the stored one, and after each drag or
 * button press slides the content until one page fills the view. OffLG must run first: it finds
 * the scroll view, measures the pages and sets initialised_, without which drags are ignored.
 * SetPage jumps and LerpToPage slides, the latter only setting a target that Update approaches
 * frame by frame. Both share _pagePositions and _currentPage, and both report through TellPage.
 * SetPa stores the page and its list's height, which the next OffLG reads back.
 */
#include "menus/scroll_snap_rect.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>

#include "platform/engine.h"
#include "platform/log.h"
#include "platform/object.h"
#include "platform/prefs.h"
#include "platform/widgets.h"

namespace lt {

namespace {

constexpr float kInitialiseDelay = 0.2f;
// A squared distance, compared without a square root: the slide counts as finished within half a
// unit of its target.
constexpr float kSnapDoneSquared = 0.25f;
constexpr int kListPages = 3;  // the pages with a list of levels
// A saved place may sit this far past the end of its list's range (rounding of a float).
constexpr float kPlaceSlack = 0.5f;

// The whole text must be one number: "2" and "-1" pass, while "", "2x" and a number too large for
// an int fail. Range is left to the called operation.
bool ParseInt(std::string_view text, int& out) {
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), out);
    return ec == std::errc() && end == text.data() + text.size();
}

float SquaredDistance(Vec2 a, Vec2 b) { return Dot(a - b, a - b); }

}  // namespace

// With 4 pages, 0 to 3 are kept, while -1 or 4 opens page 0.
int StoredMenuPage(int32_t stored, int pageCount) {
    return stored >= 0 && stored < pageCount ? static_cast<int>(stored) : 0;
}

// The names are what buttons, listeners and Invoke call by, so renaming one here also means
// changing its callers. Start relies on "OffLG". The two operations with a page log a bad argument
// and do nothing.
ScrollSnapRect::ScrollSnapRect() {
    RegisterOperation("OffLG", [this] { OffLG(); });
    RegisterOperation("NextScreen", [this] { NextScreen(); });
    RegisterOperation("PreviousScreen", [this] { PreviousScreen(); });
    auto withPage = [](const char* name, auto call) {
        return [name, call](std::string_view argument) {
            int page = 0;
            if (!ParseInt(argument, page)) {
                Log::Error(std::string("ScrollSnapRect: ") + name + " needs a page number, got \"" + std::string(argument) + "\"");
                return;
            }
            call(page);
        };
    };
    RegisterOperationWithArgument("SetPa", withPage("SetPa", [this](int s) { SetPa(s); }));
    RegisterOperationWithArgument("CustomScreen", withPage("CustomScreen", [this](int p) { CustomScreen(p); }));
}

void ScrollSnapRect::Start() { Invoke("OffLG", kInitialiseDelay); }

Vec2 ScrollSnapRect::ContentPosition() const { return _container != nullptr ? _container->localPosition.Xy() : Vec2{}; }

// Leaves z as it is.
void ScrollSnapRect::SetContentPosition(Vec2 p) {
    if (_container == nullptr) return;
    _container->localPosition.x = p.x;
    _container->localPosition.y = p.y;
}

// An early return leaves initialised_ false and _pagePositions empty, so drags, SetPage and
// LerpToPage then do nothing.
void ScrollSnapRect::OffLG() {
    PrefStore& prefs = GetEngine().Prefs();
    _scrollRectComponent = Object().GetComponent<ScrollView>();
    if (_scrollRectComponent == nullptr || _scrollRectComponent->content == nullptr) {
        Log::Error("ScrollSnapRect: no scrolling view with a content on " + Object().Name());
        return;
    }
    _scrollRectRect = &_scrollRectComponent->GetTransform();
    _container = _scrollRectComponent->content;
    _pageCount = static_cast<int>(_container->Children().size());

    RestoreListPlaces();

    const bool h = _scrollRectComponent->horizontal;
    const bool v = _scrollRectComponent->vertical;
    if (h && !v) {
        _horizontal = true;
    } else if (v && !h) {
        _horizontal = false;
    } else {
        Log::Warning("Confusing setting of horizontal/vertical direction. Default set to horizontal.");
        _horizontal = true;
    }

    _lerp = false;
    const int32_t stored = prefs.GetInt("s");
    const int startingPage = StoredMenuPage(stored, std::max(_pageCount, 1));
    if (startingPage != stored) Log::Warning("Level menu: stored page " + std::to_string(stored) + " does not exist; page 0 opens");

    // The order matters: SetPage does nothing until the positions exist, and InitPageSelection
    // decides whether there are icons and collects them before SetPageSelection paints one.
    SetPagePositions();
    SetPage(startingPage);
    InitPageSelection();
    if (_showPageSelection) SetPageSelection(startingPage);

    // From now on the level buttons keep the places their lists gave them.
    for (int k = 0; k < kListPages && k < static_cast<int>(lp.size()); ++k) {
        if (lp[k] == nullptr) continue;
        if (GridLayout* grid = lp[k]->Object().GetComponent<GridLayout>()) grid->SetEnabled(false);
    }
    initialised_ = true;
}

// The saved height of each pack's list, where one is saved and its list can be scrolled to
// it; a place outside that range (a damaged or edited save, a list that has changed) is
// left alone.
void ScrollSnapRect::RestoreListPlaces() {
    PrefStore& prefs = GetEngine().Prefs();
    for (int k = 0; k < kListPages && k < static_cast<int>(lp.size()); ++k) {
        const float y = prefs.GetFloat(std::to_string(k));
        // Zero means nothing was saved, so the list stays where the scene put it.
        if (y == 0.0f || lp[k] == nullptr) continue;
        bool inRange = std::isfinite(y);
        float lowest = 0.0f;
        float highest = 0.0f;
        // Where the list's range can't be told, any finite height is accepted.
        if (inRange && ListRange(k, lowest, highest)) {
            inRange = y >= lowest - kPlaceSlack && y <= highest + kPlaceSlack;
        }
        if (!inRange) {
            Log::Warning("Level menu: the saved place of list " + std::to_string(k) + " is outside the list; ignored");
            continue;
        }
        const Vec3 at = lp[k]->Position();
        lp[k]->SetPosition({at.x, y, 0.0f});
    }
}

// Gives the lowest and highest world height the list can rest at, by adding the view's own limits
// to its parent's height. With the parent at 100 and limits of 0 and 600 that is 100 to 700.
// Callers must have checked that lp[k] exists and isn't null. On false the two results are
// untouched.
bool ScrollSnapRect::ListRange(int k, float& lowest, float& highest) const {
    const Transform* parent = lp[static_cast<size_t>(k)]->Parent();
    const ScrollView* list = parent != nullptr ? parent->Object().GetComponent<ScrollView>() : nullptr;
    if (list == nullptr || list->content != lp[static_cast<size_t>(k)]) return false;
    const float base = parent->Position().y;
    lowest = base + list->MinPosition().y;
    highest = base + list->MaxPosition().y;
    return true;
}

// Works out each page's place in the container and the container position that centres that page,
// which is its negative. Four pages of 1080 make a container 4320 wide, with pages at -1620, -540,
// 540 and 1620, so the container goes to 1620 for page 0 and 540 for page 1. In a column page 0 is
// at the top.
void ScrollSnapRect::SetPagePositions() {
    // In whole pixels, as the pages were laid out.
    int width = 0;
    int height = 0;
    int offsetX = 0;
    int offsetY = 0;
    int containerWidth = 0;
    int containerHeight = 0;
    const Vec2 view = _scrollRectComponent->size;
    // Kept as a whole number because Update compares whole numbers: a change from 1080.2 to 1080.7
    // causes no new layout.
    laidOutWidth_ = static_cast<int>(view.x);
    if (_horizontal) {
        width = static_cast<int>(view.x);
        offsetX = width / 2;
        containerWidth = width * _pageCount;
        _fastSwipeThresholdMaxLimit = width;
    } else {
        height = static_cast<int>(view.y);
        offsetY = height / 2;
        containerHeight = height * _pageCount;
        _fastSwipeThresholdMaxLimit = height;
    }
    _scrollRectComponent->contentSize = {static_cast<float>(containerWidth), static_cast<float>(containerHeight)};
    // A passing position: both callers go on to SetPage, which moves the content to a real page.
    SetContentPosition({static_cast<float>(containerWidth / 2), static_cast<float>(containerHeight / 2)});

    // This runs again when the width changes, and old entries left in front would be taken for the
    // new pages.
    _pagePositions.clear();
    for (int i = 0; i < _pageCount; ++i) {
        Transform* child = _container->Children()[static_cast<size_t>(i)];
        Vec2 childPosition;
        if (_horizontal) {
            childPosition = {static_cast<float>(i * width + offsetX - containerWidth / 2), 0.0f};
        } else {
            childPosition = {0.0f, static_cast<float>(containerHeight / 2 - offsetY - i * height)};
        }
        child->localPosition.x = childPosition.x;
        child->localPosition.y = childPosition.y;
        _pagePositions.push_back({-childPosition.x, -childPosition.y});
    }
}

void ScrollSnapRect::SetPage(int aPageIndex) {
    if (_pagePositions.empty()) return;
    aPageIndex = std::clamp(aPageIndex, 0, _pageCount - 1);
    SetContentPosition(_pagePositions[static_cast<size_t>(aPageIndex)]);
    _currentPage = aPageIndex;
    TellPage();
}

// The target becomes the current page at once, before the slide has moved. Two quick presses of
// "next" on page 0 therefore lead to page 2, and listeners hear of a page while it is still
// sliding in.
void ScrollSnapRect::LerpToPage(int aPageIndex) {
    if (_pagePositions.empty()) return;
    aPageIndex = std::clamp(aPageIndex, 0, _pageCount - 1);
    _lerpTo = _pagePositions[static_cast<size_t>(aPageIndex)];
    _lerp = true;
    _currentPage = aPageIndex;
    TellPage();
}

void ScrollSnapRect::TellPage() {
    // The buttons are refreshed on every call, even when the page is the same, because the page
    // count may matter too. Only the listeners are spared a repeat.
    if (prevButton != nullptr) prevButton->interactable = _currentPage > 0;
    if (nextButton != nullptr) nextButton->interactable = _currentPage < _pageCount - 1;
    if (_currentPage == toldPage_) return;
    // Set before the listeners run, so one that asks for the same page again doesn't start another
    // round of calls.
    toldPage_ = _currentPage;
    for (const PageListener& l : onPageChanged) {
        if (l.target != nullptr) l.target->CallOperation(l.operation, std::to_string(_currentPage));
    }
}

void ScrollSnapRect::InitPageSelection() {
    _showPageSelection = unselectedPage.IsSet() && selectedPage.IsSet();
    if (!_showPageSelection) return;
    if (pageSelectionIcons == nullptr || static_cast<int>(pageSelectionIcons->Children().size()) != _pageCount) {
        Log::Warning("Different count of pages and selection icons - will not show page selection");
        _showPageSelection = false;
        return;
    }
    _previousPageSelectionIndex = -1;
    _pageSelectionImages.clear();
    int i = 0;
    for (Transform* icon : pageSelectionIcons->Children()) {
        Image* image = icon->Object().GetComponent<Image>();
        if (image == nullptr) Log::Warning("Page selection icon at position " + std::to_string(i) + " is missing Image component");
        // A missing image is kept as null so that the index still equals the page number;
        // SetPageSelection skips it.
        _pageSelectionImages.push_back(image);
        ++i;
    }
}

void ScrollSnapRect::SetPageSelection(int aPageIndex) {
    // Update and OnDrag call this frame after frame; only a change of page repaints the two icons
    // concerned.
    if (_previousPageSelectionIndex == aPageIndex) return;
    auto look = [this](int index, const PagePicture& picture) {
        if (index < 0 || index >= static_cast<int>(_pageSelectionImages.size())) return;
        Image* image = _pageSelectionImages[static_cast<size_t>(index)];
        if (image == nullptr) return;
        image->picture = picture.picture;
        image->size = picture.nativeSize;
        image->color = picture.color;
    };
    if (_previousPageSelectionIndex >= 0) look(_previousPageSelectionIndex, unselectedPage);
    look(aPageIndex, selectedPage);
    _previousPageSelectionIndex = aPageIndex;
}

// With pages at 1620 and 540, content at 1000 is 620 from the first and 460 from the second, so
// page 1 wins. An exact tie goes to the lower page, and with no pages the current one is returned.
int ScrollSnapRect::GetNearestPage() const {
    const Vec2 at = ContentPosition();
    float best = std::numeric_limits<float>::max();
    int nearest = _currentPage;
    for (int i = 0; i < static_cast<int>(_pagePositions.size()); ++i) {
        const float d = SquaredDistance(at, _pagePositions[static_cast<size_t>(i)]);
        if (d < best) {
            best = d;
            nearest = i;
        }
    }
    return nearest;
}

void ScrollSnapRect::Update() {
    // The screen changed its shape and the view its width: the pages side by side again, on
    // the page shown.
    if (initialised_ && _horizontal && static_cast<int>(_scrollRectComponent->size.x) != laidOutWidth_) {
        SetPagePositions();
        // _lerpTo was measured for the old width. A slide under way is ended by jumping to its
        // target, which _currentPage already holds.
        _lerp = false;
        SetPage(_currentPage);
    }
    if (!_lerp || _container == nullptr) return;
    // The share of the remaining way covered in this frame, so the slide slows as it nears the
    // page. At a rate of 10, a frame of 0.02 s covers a fifth. The cap keeps a long frame from
    // overshooting: 0.3 s would otherwise give 3.
    const float f = std::min(decelerationRate * GetEngine().GetTime().deltaTime, 1.0f);
    const Vec2 at = ContentPosition();
    SetContentPosition(at + (_lerpTo - at) * f);
    // Moving by a share of the rest only creeps closer, so the last bit is closed by setting the
    // exact position.
    if (SquaredDistance(ContentPosition(), _lerpTo) < kSnapDoneSquared) {
        SetContentPosition(_lerpTo);
        _lerp = false;
        _scrollRectComponent->StopMovement();
    }
    // The icon follows the page nearest to the view, not the target, so it changes about halfway
    // through the slide.
    if (_showPageSelection) SetPageSelection(GetNearestPage());
}

// LerpToPage clamps the number, so going past either end just settles on the page already there.
void ScrollSnapRect::NextScreen() { LerpToPage(_currentPage + 1); }
void ScrollSnapRect::PreviousScreen() { LerpToPage(_currentPage - 1); }
void ScrollSnapRect::CustomScreen(int packn) { LerpToPage(packn); }

// Only the pages with a list can be stored. The page goes under "s" and its list's height under
// the page number as text, the keys OffLG and RestoreListPlaces read.
void ScrollSnapRect::SetPa(int s) {
    if (s < 0 || s >= kListPages || s >= static_cast<int>(lp.size()) || lp[static_cast<size_t>(s)] == nullptr) {
        Log::Error("ScrollSnapRect: SetPa needs a pack page 0 to 2, got " + std::to_string(s));
        return;
    }
    PrefStore& prefs = GetEngine().Prefs();
    prefs.SetInt("s", s);
    // A list still springing back from past an end is kept where it comes to rest.
    float y = lp[static_cast<size_t>(s)]->Position().y;
    float lowest = 0.0f;
    float highest = 0.0f;
    if (ListRange(s, lowest, highest)) y = std::clamp(y, lowest, highest);
    prefs.SetFloat(std::to_string(s), y);
}

// --- drags ---------------------------------------------------------------------------------

void ScrollSnapRect::OnBeginDrag(const PointerDrag& /*drag*/) {
    if (!initialised_) return;
    // The finger takes over from a slide under way. The start of the drag is recorded by the first
    // OnDrag, which is why _dragging is cleared here.
    _lerp = false;
    _dragging = false;
}

void ScrollSnapRect::OnDrag(const PointerDrag& /*drag*/) {
    if (!initialised_) return;
    if (!_dragging) {
        _dragging = true;
        _timeStamp = GetEngine().GetTime().time;
        _startPosition = ContentPosition();
    } else if (_showPageSelection) {
        SetPageSelection(GetNearestPage());
    }
}

void ScrollSnapRect::OnEndDrag(const PointerDrag& /*drag*/) {
    if (!initialised_) return;
    const Vec2 at = ContentPosition();
    // Positive means forward in both directions: the content moves left towards the next page in a
    // row, and up in a column. From 540 to 400 gives 140, a move forward.
    const float difference = _horizontal ? _startPosition.x - at.x : at.y - _startPosition.y;
    const double held = GetEngine().GetTime().time - _timeStamp;
    const float distance = std::fabs(difference);
    // A short, quick swipe turns one page even if the old page is still the nearest. One that is
    // slow, too small, or a full page or longer settles on the nearest page: with pages 1080 wide,
    // a slow drag of 500 goes back and one of 600 goes on.
    if (held < fastSwipeThresholdTime && static_cast<float>(fastSwipeThresholdDistance) < distance &&
        distance < static_cast<float>(_fastSwipeThresholdMaxLimit)) {
        LerpToPage(difference > 0.0f ? _currentPage + 1 : _currentPage - 1);
    } else {
        LerpToPage(GetNearestPage());
    }
    _dragging = false;
}

}  // namespace lt
