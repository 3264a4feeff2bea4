#include "ads/house_ad_card.h"

#include <array>
#include <cmath>
#include <string>

#include "ads/ad_mngr.h"
#include "platform/advertising.h"
#include "platform/clips.h"
#include "platform/engine.h"
#include "platform/prefs.h"
#include "platform/silence.h"
#include "platform/tap_router.h"
#include "platform/widgets.h"
#include "platform/world_sprites.h"
#include "presentation/palette.h"
#include "presentation/words.h"

namespace lt {

namespace {

constexpr float kFadeIn = kOpenTime;
constexpr const char* kSilenceReason = "interstitial";
constexpr const char* kLastTipKey = "AdTip";  // 1 + the index of the tip shown last; 0 none

struct Tip {
    const char* picture;
    Word title;
    Word body;
};

// One card a showing, in turn: what a player is glad to be told between two levels.
const std::array<Tip, 6> kTips{{
    {"tip_loop", Word::TipLoopTitle, Word::TipLoopBody},
    {"junction", Word::TipJunctionTitle, Word::TipJunctionBody},
    {"spot_other", Word::TipRingsTitle, Word::TipRingsBody},
    {"dots3", Word::TipPackTitle, Word::TipPackBody},
    {"tip_two", Word::TipFriendTitle, Word::TipFriendBody},
    {"star", Word::TipStreakTitle, Word::TipStreakBody},
}};

}  // namespace

HouseAdCard::HouseAdCard(HouseAds& ads) : ads_(ads) {
    // The close button made in AddAdObjects refers to this operation by name.
    RegisterOperation("Close", [this] { Close(); });
}

void HouseAdCard::Update() {
    if (!open_ && ads_.Waiting()) AwaitMoment();
    if (!open_ && ads_.Showing()) Open();
    if (!open_) return;
    if (!ads_.Showing()) {
        Hide();  // ended by the platform
        return;
    }
    if (GetEngine().GetInput().TakeBack()) {
        Close();
        return;
    }
    const double shown = GetEngine().GetTime().time - openedAt_;
    const bool closable = shown >= closeDelay;
    if (closeButton != nullptr && closeButton->Object().ActiveSelf() != closable) {
        closeButton->Object().SetActive(closable);
    }
    ShowHint(closable ? 0 : static_cast<int>(std::ceil(closeDelay - shown)));
}

void HouseAdCard::AwaitMoment() {
    AdMngr* manager = FindAdMngr(GetEngine());
    const AdMngr::Cover cover = manager != nullptr ? manager->cover : AdMngr::Cover::Free;
    if (cover == AdMngr::Cover::Held) return;
    if (cover == AdMngr::Cover::Passed) {
        // The player went on first: the win stays theirs, the ad waits for another time.
        manager->cover = AdMngr::Cover::Free;
        ads_.Skip();
        GetEngine().Trace("ad", "house card not shown: the player went on");
        return;
    }
    ads_.Open();
}

void HouseAdCard::Open() {
    open_ = true;
    Engine& engine = GetEngine();
    openedAt_ = engine.GetTime().time;
    shownSeconds_ = -1;
    // Taps reach only the card while it is up, so its language holds until it closes.
    turkish_ = engine.Prefs().GetInt("LangState") == 1;
    // The tip after the one shown last (a stored value out of range starts the list again).
    const int last = engine.Prefs().GetInt(kLastTipKey);
    const size_t index = last >= 1 && static_cast<size_t>(last) <= kTips.size() ? static_cast<size_t>(last) % kTips.size() : 0;
    engine.Prefs().SetInt(kLastTipKey, static_cast<int>(index) + 1);
    const Tip& tip = kTips[index];
    const Language l = turkish_ ? Language::Turkish : Language::English;
    if (header != nullptr) header->text = Say(l, Word::TipHeader);
    if (title != nullptr) title->text = Say(l, tip.title);
    if (body != nullptr) body->text = Say(l, tip.body);
    if (picture != nullptr) picture->picture = tip.picture;
    if (closeButton != nullptr) closeButton->Object().SetActive(false);
    ShowHint(static_cast<int>(std::ceil(closeDelay)));
    if (card != nullptr) {
        card->SetActive(true);
        if (auto* fade = card->GetComponent<AnimationPlayer>()) fade->Play();
    }
    // The game is silent under an advertisement; its clock runs on.
    GetEngine().GetSilence().Hold(kSilenceReason);
    GetEngine().Trace("ad", "house card shown: " + Say(Language::English, tip.title));
}

void HouseAdCard::ShowHint(int secondsLeft) {
    if (hint == nullptr || secondsLeft == shownSeconds_) return;
    shownSeconds_ = secondsLeft;
    const Language l = turkish_ ? Language::Turkish : Language::English;
    if (secondsLeft > 0) {
        hint->text = Fill(Say(l, Word::CloseIn), {{"n", std::to_string(secondsLeft)}});
    } else {
        hint->text = Say(l, Word::CloseNow);
    }
}

void HouseAdCard::Close() {
    // A tap and a back press can both ask for the close; the second finds the card down and does
    // not reach the service again.
    if (!open_) return;
    GetEngine().Trace("ad", "house card closed");
    Hide();
    // Without this call Showing() would stay true and the next Update would open the card again.
    ads_.Close();
}

void HouseAdCard::Hide() {
    open_ = false;
    if (card != nullptr) CloseEased(*card);
    GetEngine().GetSilence().Release(kSilenceReason);
}

void HouseAdCard::OnDestroy() {
    // If the component goes while the card is up, no Hide will follow, so the hold is given back
    // here. The test keeps it from releasing a hold that was never taken.
    if (open_) GetEngine().GetSilence().Release(kSilenceReason);
}

void AddAdObjects(Scene& boot, HouseAds* house) {
    const UiMaker make{boot};
    boot.CreateObject("AdMngr").AddComponent<AdMngr>();
    if (house == nullptr) return;

    EnsureTapRouter(boot);  // the card's close control is a button of this scene
    GameObject& controller = boot.CreateObject("HouseAdCard");
    HouseAdCard& c = controller.AddComponent<HouseAdCard>(*house);

    GameObject& card = make.Overlay("HouseAd", "housead_in", kFadeIn);
    Transform* root = &card.GetTransform();

    Image& dim = make.UiImage("Dim", root, {}, {1080.0f, 1920.0f}, palette::kInk.WithAlpha(0.9f));
    dim.blocksTaps = true;
    AnchorTo(dim.Object(), ScreenEdge::Fill);
    Image& back = make.UiImage("Card", root, {0.0f, 20.0f}, {960.0f, 1380.0f}, palette::kBoard, ShapeKind::RoundedRect);
    back.cornerRadius = 56.0f;
    make.UiImage("CardGlow", root, {0.0f, 250.0f}, {620.0f, 620.0f}, palette::kBoardLight.WithAlpha(0.55f),
                 ShapeKind::Circle);

    c.card = &card;
    c.header = &make.UiText("Header", root, {0.0f, 620.0f}, "", 40.0f, palette::kSpot, true);
    c.picture = &make.UiImage("Picture", root, {0.0f, 250.0f}, {380.0f, 380.0f}, palette::kSpot);
    c.title = &make.UiText("Title", root, {0.0f, -110.0f}, "", 78.0f, palette::kWhite, true);
    c.title->maxWidth = 880.0f;  // set smaller only where larger text would not fit the card
    // Broken at the card's width, however large the text: up to four lines.
    c.body = &make.UiText("Body", root, {0.0f, -330.0f}, "", 42.0f, palette::kWhite.WithAlpha(0.92f), false);
    c.body->wrapWidth = 860.0f;
    c.hint = &make.UiText("Hint", root, {0.0f, -585.0f}, "", 34.0f, palette::kWhite.WithAlpha(0.7f), false);

    Button& close = make.UiButton("Close", root, {380.0f, 610.0f}, {130.0f, 130.0f}, &c, "Close");
    close.icon = "icon_close";
    close.color = palette::kWhite;
    close.labelColor = palette::kInk;
    c.closeButton = &close;
    close.Object().SetActive(false);
    card.SetActive(false);
}

}  // namespace lt
