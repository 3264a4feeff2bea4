/*
 * Draws the local profile's achievements list and a short banner for each new unlock.
 * AddAchievementsScreen builds both once, with empty texts and switched off; the controller and
 * the banner watcher then poll LocalGameServices from their Update. A screen request opens the
 * list, Fill writes the words and states, and Lay places the rows. Fill and Lay note what they
 * showed, and Update compares that with the present state to know when to fill again. The two
 * classes follow unlocks separately: the screen compares counts, the banner keeps its own set of
 * known ids.
 */
#include "scoring/achievements_screen.h"

#include <algorithm>
#include <array>
#include <span>
#include <string_view>
#include <cctype>

#include "platform/clips.h"
#include "platform/engine.h"
#include "platform/game_services.h"
#include "platform/prefs.h"
#include "platform/scroll_view.h"
#include "platform/tap_router.h"
#include "platform/widgets.h"
#include "platform/world_sprites.h"
#include "presentation/palette.h"
#include "presentation/words.h"
#include "scoring/achievements.h"

namespace lt {

namespace {

// The list lies between the header and Back, and grows with the screen; each row a name over
// its line. Sixteen rows fit it on a screen as tall as the design's; with larger text the rows
// grow taller and the list scrolls where they do not all fit.
constexpr float kListTop = 686.0f;
constexpr float kListBottom = -730.0f;  // a row cut by the list's edge stays clear of Back
// At the design's height the list is 686 + 730 = 1416 tall, so sixteen rows of 88 take 1408 and
// fit, while at 104 they take 1664 and scroll.
constexpr float kRowStep = 88.0f;
constexpr float kLargerRowStep = 104.0f;
constexpr float kNameAbove = 21.0f;   // the name over the row's middle, the line under it,
constexpr float kLineBelow = 22.0f;   // both further apart with larger text
constexpr float kLargerNameAbove = 26.0f;
constexpr float kLargerLineBelow = 27.0f;
constexpr float kFadeIn = kOpenTime;

const Color kLocked = palette::kLocked;

bool Digits(const std::string& s, size_t from, size_t count) {
    // Tested first, so that a short string gives false instead of a read past its end.
    if (s.size() < from + count) return false;
    for (size_t i = from; i < from + count; ++i) {
        if (!std::isdigit(static_cast<unsigned char>(s[i]))) return false;
    }
    return true;
}

}  // namespace

std::string UnlockDate(const std::string& utc, bool turkish) {
    static constexpr std::array<Word, 12> kMonths{Word::MonthJan, Word::MonthFeb, Word::MonthMar, Word::MonthApr,
                                                  Word::MonthMay, Word::MonthJun, Word::MonthJul, Word::MonthAug,
                                                  Word::MonthSep, Word::MonthOct, Word::MonthNov, Word::MonthDec};
    // Each test guards the next: four digits prove four characters, and index 4 is then at worst
    // the string's end, which reads as a null character and fails the dash test. Past this line
    // both stoi calls get exactly two digits and cannot throw.
    if (!Digits(utc, 0, 4) || utc[4] != '-' || !Digits(utc, 5, 2) || utc[7] != '-' || !Digits(utc, 8, 2)) return utc;
    const int month = std::stoi(utc.substr(5, 2));
    const int day = std::stoi(utc.substr(8, 2));
    if (month < 1 || month > 12 || day < 1 || day > 31) return utc;
    const std::string& name = Say(turkish ? Language::Turkish : Language::English, kMonths[static_cast<size_t>(month - 1)]);
    // Going through int drops a leading zero, so a day written "04" shows as "4".
    return std::to_string(day) + " " + name + " " + utc.substr(0, 4);
}

AchievementsScreen::AchievementsScreen(LocalGameServices& services) : services_(services) {
    // The Back button made in AddAchievementsScreen reaches Close through this name, so the two
    // strings must agree.
    RegisterOperation("Close", [this] { Close(); });
}

void AchievementsScreen::Update() {
    if (services_.TakeScreenRequest()) Open();
    if (!open_) return;
    // Asked for only while the screen is open; a closed screen leaves the back press to others.
    if (GetEngine().GetInput().TakeBack()) {
        Close();
        return;
    }
    // Unlocks reported while the screen is up (the pack check) show as they arrive.
    const bool turkish = GetEngine().Prefs().GetInt("LangState") == 1;
    // Fill and Lay store these four values, so one change leads to one refill and not to a refill
    // each frame. The count alone stands for the whole set of unlocks.
    if (services_.Unlocked().size() != shownUnlocks_ || services_.IsSignedIn() != shownSignedIn_ ||
        turkish != shownTurkish_ || TextScale(GetEngine()) != shownScale_) {
        Fill();
    }
}

void AchievementsScreen::Open() {
    open_ = true;
    Fill();
    // Fill calls Lay only when the text scale has changed, so without this call the list would
    // open where it was last scrolled to.
    Lay();  // from the top of the list each time
    if (screen != nullptr) {
        screen->SetActive(true);
        if (auto* fade = screen->GetComponent<AnimationPlayer>()) fade->Play();
    }
    GetEngine().Trace("screen", "achievements opened");
}

void AchievementsScreen::Close() {
    // A second close, such as the button pressed again during the closing motion, does nothing and
    // leaves no second trace.
    if (!open_) return;
    open_ = false;
    if (screen != nullptr) CloseEased(*screen);
    GetEngine().Trace("screen", "achievements closed");
}

// A counted achievement not yet unlocked: how far its counter has come, or empty.
std::string ProgressOf(const Achievement& a, const PrefStore& prefs, Language l) {
    // The counter is found by looking for the achievement's id in the three threshold lists; the
    // key names the stored count. Pack achievements are in none of them, so they end at the empty
    // string and Fill shows the locked word instead.
    const struct {
        std::span<const Threshold> thresholds;
        const char* key;
        Word words;
    } counters[] = {{RoundThresholds(), "RoundT", Word::ProgressRounds},
                    {LevelThresholds(), "Compl", Word::ProgressLevels},
                    {StreakThresholds(), "RRow", Word::ProgressInARow}};
    for (const auto& c : counters) {
        for (const Threshold& t : c.thresholds) {
            if (std::string_view(t.id) != a.id) continue;
            // Keeps the shown count within the goal: for the 50-level goal a stored 30 shows 30,
            // and a stored 60 shows 50.
            const int32_t n = std::clamp(prefs.GetInt(c.key), 0, t.count);
            return lt::Fill(Say(l, c.words), {{"n", std::to_string(n)}, {"all", std::to_string(t.count)}});
        }
    }
    return "";
}

void AchievementsScreen::Fill() {
    const bool turkish = GetEngine().Prefs().GetInt("LangState") == 1;
    const Language l = turkish ? Language::Turkish : Language::English;
    const auto table = AchievementTable();
    size_t unlocked = 0;
    for (size_t i = 0; i < table.size() && i < rows.size(); ++i) {
        const Achievement& a = table[i];
        const auto found = services_.Unlocked().find(a.id);
        const bool open = found != services_.Unlocked().end();
        unlocked += open;
        Row& row = rows[i];
        if (row.name != nullptr) {
            row.name->text = Say(l, a.name);
            row.name->color = open ? palette::kWhite : kLocked;
        }
        if (row.description != nullptr) row.description->text = Say(l, a.description);
        if (row.state != nullptr) {
            const std::string progress = open ? "" : ProgressOf(a, GetEngine().Prefs(), l);
            // The iterator may be read only when `open` is true; otherwise it is the end iterator.
            row.state->text = open               ? UnlockDate(found->second.time, turkish)
                              : progress.empty() ? Say(l, Word::AchievementLocked)
                                                 : progress;
            row.state->color = open ? palette::kStar : kLocked;
        }
        if (row.icon != nullptr) {
            row.icon->picture = open ? "icon_trophy" : "lock";
            row.icon->color = open ? palette::kStar : kLocked;
        }
    }
    if (title != nullptr) title->text = Say(l, Word::AchievementsTitle);
    if (summary != nullptr) {
        // The lt:: is needed: inside this class a plain Fill names the member function, which
        // hides the text function.
        summary->text = lt::Fill(Say(l, Word::AchievementsSummary),
                                 {{"n", std::to_string(unlocked)}, {"all", std::to_string(table.size())}});
    }
    if (profile != nullptr) profile->text = Say(l, services_.IsSignedIn() ? Word::SignedIn : Word::SignedOut);
    if (backButton != nullptr) backButton->label = Say(l, Word::Back);
    shownUnlocks_ = services_.Unlocked().size();
    shownSignedIn_ = services_.IsSignedIn();
    shownTurkish_ = turkish;
    // Lay also sends the list back to its top, so it runs only for a changed scale; a refill for a
    // new unlock leaves the scroll position alone.
    if (TextScale(GetEngine()) != shownScale_) Lay();
}

// The rows one under another, further apart with larger text, and the list at its top.
void AchievementsScreen::Lay() {
    shownScale_ = TextScale(GetEngine());
    const bool larger = shownScale_ > 1.0f;
    const float step = larger ? kLargerRowStep : kRowStep;
    const float height = step * static_cast<float>(rows.size());
    for (size_t i = 0; i < rows.size(); ++i) {
        Row& row = rows[i];
        // Rows are placed around the content's middle, with y upward: 16 rows of 88 make 1408, so
        // the first sits at 704 - 44 = 660 and the last at -660.
        if (row.place != nullptr) row.place->localPosition.y = height * 0.5f - step * (static_cast<float>(i) + 0.5f);
        if (row.name != nullptr) row.name->GetTransform().localPosition.y = larger ? kLargerNameAbove : kNameAbove;
        if (row.state != nullptr) row.state->GetTransform().localPosition.y = larger ? kLargerNameAbove : kNameAbove;
        if (row.description != nullptr) row.description->GetTransform().localPosition.y = -(larger ? kLargerLineBelow : kLineBelow);
        if (row.band != nullptr) row.band->size.y = step;
    }
    if (list != nullptr) {
        list->contentSize = {1080.0f, height};
        // A scroll still running would carry the list away from the position set next.
        list->StopMovement();
        list->SetContentPosition({0.0f, list->MinPosition().y});
    }
}

AchievementBanner::AchievementBanner(LocalGameServices& services) : services_(services) {}

void AchievementBanner::Start() {
    // What is already unlocked at the start counts as known and gets no banner.
    for (const auto& [id, unlock] : services_.Unlocked()) known_.insert(id);
}

// One banner object serves all unlocks in three steps: collect new ids, hide a banner whose time
// is up, then show the next one waiting. Hiding and showing can fall in the same frame, so a queue
// runs on without a pause.
void AchievementBanner::Update() {
    // New unlocks, one banner each, in turn.
    if (services_.Unlocked().size() != known_.size()) {
        for (const auto& [id, unlock] : services_.Unlocked()) {
            // insert tells whether the id was new, so an id joins the queue once, and known_ grows
            // until its size matches the services' count again.
            if (known_.insert(id).second) waiting_.push_back(id);
        }
    }
    const double now = GetEngine().GetTime().time;
    if (banner == nullptr) return;
    if (banner->ActiveSelf() && now >= hideAt_) banner->SetActive(false);
    if (banner->ActiveSelf() || waiting_.empty()) return;
    const Achievement* a = FindAchievement(waiting_.front());
    // Taken off before the checks below, so an id with no table entry is dropped and cannot hold
    // up those behind it. `a` points into the constant table, not into the queue, and survives the
    // erase.
    waiting_.erase(waiting_.begin());
    if (a == nullptr || text == nullptr) return;
    const int lang = GetEngine().Prefs().GetInt("LangState");
    text->text = lt::Fill(Say(lang, Word::AchievementUnlocked), {{"name", Say(lang, a->name)}});
    banner->SetActive(true);
    if (auto* ease = banner->GetComponent<AnimationPlayer>()) ease->Play();
    // kShown is also the length of the clip, so the banner is switched off as its fade ends: shown
    // at 10.0, it goes at 12.6.
    hideAt_ = now + kShown;
    GetEngine().Trace("banner", text->text);
}

void AddAchievementsScreen(Scene& boot, LocalGameServices& services) {
    const UiMaker make{boot};
    EnsureTapRouter(boot);
    // The controller sits on its own object, outside the overlay it switches on and off, since its
    // Update has to see a request while the screen is hidden.
    GameObject& controller = boot.CreateObject("AchievementsScreen");
    AchievementsScreen& s = controller.AddComponent<AchievementsScreen>(services);

    GameObject& screen = make.Overlay("Achievements", "achievements_in", kFadeIn);
    Transform* root = &screen.GetTransform();

    Image& back = make.UiImage("Achievements.Back", root, {}, {1080.0f, 1920.0f}, palette::kBoardDeep);
    // The backdrop fills the screen and takes the taps, so they do not reach what lies beneath.
    back.blocksTaps = true;
    AnchorTo(back.Object(), ScreenEdge::Fill);
    s.screen = &screen;
    Transform* head = make.Band("Achievements.Head", root, ScreenEdge::Top);
    s.title = &make.UiText("Achievements.Title", head, {0.0f, 875.0f}, "", 76.0f, palette::kWhite, true);
    s.summary = &make.UiText("Achievements.Summary", head, {0.0f, 792.0f}, "", 40.0f, palette::kSpot, true);
    s.profile = &make.UiText("Achievements.Profile", head, {0.0f, 735.0f}, "", 32.0f, palette::kPanelText, false);

    GameObject& listObject = make.Ui("Achievements.List", root, {0.0f, (kListTop + kListBottom) * 0.5f});
    ScrollView& list = listObject.AddComponent<ScrollView>();
    list.size = {1080.0f, kListTop - kListBottom};
    list.horizontal = false;
    list.vertical = true;
    GameObject& content = make.Ui("Achievements.Rows", &listObject.GetTransform(), {});
    list.content = &content.GetTransform();
    list.contentSize = {1080.0f, kRowStep * static_cast<float>(AchievementTable().size())};
    Transform* rowsT = &content.GetTransform();
    for (size_t i = 0; i < AchievementTable().size(); ++i) {
        const std::string name = "Achievement" + std::to_string(i + 1);
        AchievementsScreen::Row row;
        row.place = &make.Ui(name, rowsT, {}).GetTransform();
        if (i % 2 == 0) {
            row.band = &make.UiImage(name + ".Band", row.place, {}, {1040.0f, kRowStep}, palette::kBoard.WithAlpha(0.35f),
                                     ShapeKind::RoundedRect);
            row.band->cornerRadius = 20.0f;
        }
        row.icon = &make.Ui(name + ".Icon", row.place, {-460.0f, 0.0f}).AddComponent<Image>();
        row.icon->size = {60.0f, 60.0f};
        // Made with the offsets for normal text and no words; Fill writes the words when the
        // screen opens, and Lay moves the texts apart when they are larger.
        row.name = &make.UiText(name + ".Name", row.place, {-405.0f, kNameAbove}, "", 38.0f, palette::kWhite, true, AlignX::Left);
        row.description =
            &make.UiText(name + ".Description", row.place, {-405.0f, -kLineBelow}, "", 29.0f, palette::kPanelText, false,
                         AlignX::Left);
        row.description->maxWidth = 900.0f;  // to the screen's edge, with larger text
        row.state = &make.UiText(name + ".State", row.place, {500.0f, kNameAbove}, "", 30.0f, kLocked, true, AlignX::Right);
        s.rows.push_back(row);
    }
    // Between the header and Back however tall the screen, the first row showing first.
    AnchorTo(listObject, ScreenEdge::Stretch);
    s.list = &list;
    // Comes after the rows and s.list are set, because Lay works on both and takes the content
    // height from the number of rows.
    s.Lay();

    Button& close = make.UiButton("AchievementsBack", make.Band("Achievements.Foot", root, ScreenEdge::Bottom), {0.0f, -860.0f}, {420.0f, 136.0f}, &s, "Close");
    close.icon = "icon_back";
    close.color = palette::kWhite;
    close.labelColor = palette::kInk;
    s.backButton = &close;
    screen.SetActive(false);

    // The banner of an unlock in play: at the top, over everything, taking no taps.
    GameObject& bannerRoot = boot.CreateObject("AchievementBannerRoot");
    bannerRoot.layer = make.layer;
    bannerRoot.AddComponent<Panel>().overlay = true;
    Transform* top = make.Band("AchievementBanner.Band", &bannerRoot.GetTransform(), ScreenEdge::Top);
    GameObject& banner = make.Ui("AchievementBanner", top, {0.0f, 840.0f});
    AnimationPlayer& ease = banner.AddComponent<AnimationPlayer>();
    ease.clip.name = "banner";
    ease.clip.length = AchievementBanner::kShown;
    // In and out with the motion of every panel: it drops into place eased out, and fades
    // away eased in at the end of its time.
    ease.clip.tracks = {{AnimatedProperty::Alpha,
                         {{0.0f, 0.0f},
                          {kOpenTime, 1.0f, Curve::EaseOut},
                          {AchievementBanner::kShown - kCloseTime, 1.0f},
                          {AchievementBanner::kShown, 0.0f, Curve::EaseIn}}},
                        {AnimatedProperty::PositionY, {{0.0f, 40.0f}, {kOpenTime, 0.0f, Curve::EaseOut}}}};
    banner.AddComponent<Panel>();
    make.UiImage("AchievementBanner.Back", &banner.GetTransform(), {}, {900.0f, 110.0f}, palette::kPanel, ShapeKind::RoundedRect)
        .cornerRadius = 55.0f;
    make.UiImage("AchievementBanner.Cup", &banner.GetTransform(), {-385.0f, 0.0f}, {64.0f, 64.0f}, palette::kStar)
        .picture = "icon_trophy";
    Text& words = make.UiText("AchievementBanner.Text", &banner.GetTransform(), {25.0f, 0.0f}, "", 38.0f, palette::kWhite, true);
    words.wrapWidth = 760.0f;
    // Like the controller, the watcher lives apart from the object it hides. Both components keep
    // a reference to the same services, which must outlive them.
    AchievementBanner& b = boot.CreateObject("AchievementBannerWatch").AddComponent<AchievementBanner>(services);
    b.banner = &banner;
    b.text = &words;
    banner.SetActive(false);
}

}  // namespace lt
