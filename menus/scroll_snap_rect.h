// The level menu's pages: a horizontally scrolling view whose pages (the three level packs
// and the "more" page) snap into place, the next or previous page after a quick swipe, the
// page dots under them, and the place of each pack's list kept for the next visit.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/component.h"
#include "platform/math.h"
#include "platform/scroll_view.h"

namespace lt {

class Button;
class Image;
class Transform;

// A page-selection picture: a named drawing of the game at its own size and colour.
struct PagePicture {
    std::string picture;
    Vec2 nativeSize;
    Color color;

    bool IsSet() const { return !picture.empty(); }
};

// Told the page each time the pager settles on another one (a swipe, a control, the start).
struct PageListener {
    Component* target = nullptr;
    std::string operation;  // called with the page number as its argument
};

class ScrollSnapRect : public Component, public DragHandler {
public:
    ScrollSnapRect();

    float fastSwipeThresholdTime = 0.3f;
    int fastSwipeThresholdDistance = 100;
    float decelerationRate = 10.0f;
    PagePicture unselectedPage;
    PagePicture selectedPage;
    Transform* pageSelectionIcons = nullptr;
    std::vector<Transform*> lp;  // the lists of level buttons of pack pages 0, 1 and 2
    std::vector<PageListener> onPageChanged;
    // The controls to the previous and the next page (optional): one with no page that way
    // is dimmed and takes no tap.
    Button* prevButton = nullptr;
    Button* nextButton = nullptr;

    const char* KindName() const override { return "ScrollSnapRect"; }

    void SetPa(int s);
    void CustomScreen(int packn);
    void NextScreen();
    void PreviousScreen();

    void OnBeginDrag(const PointerDrag& drag) override;
    void OnDrag(const PointerDrag& drag) override;
    void OnEndDrag(const PointerDrag& drag) override;

    // For tests and reports.
    bool Initialised() const { return initialised_; }
    int CurrentPage() const { return _currentPage; }
    int PageCount() const { return _pageCount; }
    bool Snapping() const { return _lerp; }
    const std::vector<Vec2>& PagePositions() const { return _pagePositions; }
    int FastSwipeMaxLimit() const { return _fastSwipeThresholdMaxLimit; }

protected:
    void Start() override;
    void Update() override;

private:
    void OffLG();
    void SetPagePositions();
    void SetPage(int aPageIndex);
    void LerpToPage(int aPageIndex);
    void InitPageSelection();
    void SetPageSelection(int aPageIndex);
    int GetNearestPage() const;
    Vec2 ContentPosition() const;
    void SetContentPosition(Vec2 p);
    void RestoreListPlaces();
    // The world heights list k can rest at; false when it has no scrolling view of its own.
    bool ListRange(int k, float& lowest, float& highest) const;
    void TellPage();

    bool initialised_ = false;
    int laidOutWidth_ = 0;  // the view's width the pages were placed for
    int _fastSwipeThresholdMaxLimit = 0;
    ScrollView* _scrollRectComponent = nullptr;
    Transform* _scrollRectRect = nullptr;
    Transform* _container = nullptr;
    bool _horizontal = true;
    int _pageCount = 0;
    int _currentPage = 0;
    bool _lerp = false;
    Vec2 _lerpTo;
    std::vector<Vec2> _pagePositions;
    bool _dragging = false;
    double _timeStamp = 0.0;
    Vec2 _startPosition;
    bool _showPageSelection = false;
    int _previousPageSelectionIndex = 0;
    std::vector<Image*> _pageSelectionImages;
    int toldPage_ = -1;
};

// The stored page "s" as the menu may use it: 0 to 3, or page 0 for anything else (a
// damaged or edited save).
int StoredMenuPage(int32_t stored, int pageCount);

}  // namespace lt
