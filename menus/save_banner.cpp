/*
 * Polls the preference store for a save problem and turns each change between failing and working
 * into one timed message on a small card. AddSaveBanner builds the card once in the boot scene and
 * hands its parts to the component. From then on Update decides when to speak, Show fills in the
 * card and starts its fade, and Update hides it again when its time is up. The clip's length and
 * the hiding time both come from showFor.
 */
#include "menus/save_banner.h"

#include "platform/clips.h"
#include "platform/engine.h"
#include "platform/prefs.h"
#include "platform/widgets.h"
#include "platform/world_sprites.h"
#include "presentation/palette.h"
#include "presentation/words.h"

namespace lt {

namespace {

constexpr Vec2 kSize{980.0f, 150.0f};
constexpr float kTop = 800.0f;  // the banner's centre: below the phone's status bar, above play
// The card's left edge is at -490, so text starts at -378. The mark, centred at -430 and 44 wide,
// ends at -408, which leaves a gap of 30.
constexpr float kTextLeft = -kSize.x / 2.0f + 112.0f;
constexpr float kLineGap = 24.0f;  // each of two lines from the card's middle
const Color kFailureMark = Color::FromBytes(240, 118, 92);
const Color kSavedMark = palette::kSpotUpper;

Word ReasonWord(SaveProblem problem) {
    switch (problem) {
        case SaveProblem::NoSpace: return Word::SaveNoSpace;
        case SaveProblem::Denied: return Word::SaveDenied;
        case SaveProblem::InTheWay: return Word::SaveUnreadable;
        case SaveProblem::TooLarge: return Word::SaveTooLarge;
        // A problem without words of its own gets the general refusal. None shares that answer
        // only to complete the switch, since Update asks for a reason only when there is a
        // problem.
        case SaveProblem::None:
        case SaveProblem::Other: break;
    }
    return Word::SaveRefused;
}

Language LanguageOf(bool turkish) { return turkish ? Language::Turkish : Language::English; }

}  // namespace

std::string SaveBanner::FailureHeadline(bool turkish) {
    return Say(LanguageOf(turkish), Word::SaveFailed);
}

std::string SaveBanner::FailureReason(SaveProblem problem, bool turkish) {
    return Say(LanguageOf(turkish), ReasonWord(problem));
}

std::string SaveBanner::SavedAgainText(bool turkish) {
    return Say(LanguageOf(turkish), Word::SavedAgain);
}

void SaveBanner::Update() {
    const SaveProblem problem = GetEngine().Prefs().Problem();
    // Any value but 1 gives English, including 0 for a language not chosen yet.
    const bool turkish = GetEngine().Prefs().GetInt("LangState") == 1;
    // Once when saving stops working, once when it works again; a new reason while it still
    // fails is no news to the player.
    if (!failing_ && problem != SaveProblem::None) {
        failing_ = true;
        Show(FailureHeadline(turkish), FailureReason(problem, turkish), true);
    } else if (failing_ && problem == SaveProblem::None) {
        failing_ = false;
        Show(SavedAgainText(turkish), "", false);
    }
    // Runs after the news above, so a message shown in this frame has an age of 0 and stays. Shown
    // at 10 s with showFor at 4, it goes in the first frame at 14 s or later. A second message
    // before that restarts the count.
    if (showing_ && GetEngine().GetTime().time - shownAt_ >= showFor) {
        showing_ = false;
        if (banner != nullptr) banner->SetActive(false);
    }
}

void SaveBanner::Show(const std::string& headlineText, const std::string& reasonText, bool failure) {
    message_ = reasonText.empty() ? headlineText : headlineText + " " + reasonText;
    showing_ = true;
    shownAt_ = GetEngine().GetTime().time;
    // One line sits in the middle of the card; two share it.
    if (headline != nullptr) {
        headline->text = headlineText;
        // A lone headline sits at 800. With a reason it moves up to 824, and the reason keeps the
        // 776 it was built with.
        headline->GetTransform().localPosition.y = kTop + (reasonText.empty() ? 0.0f : kLineGap);
    }
    if (reason != nullptr) reason->text = reasonText;
    if (mark != nullptr) mark->color = failure ? kFailureMark : kSavedMark;
    if (banner != nullptr) {
        banner->SetActive(true);
        if (auto* fade = banner->GetComponent<AnimationPlayer>()) fade->Play();
    }
    GetEngine().Trace("save", message_);
}

void AddSaveBanner(Scene& boot) {
    const UiMaker make{boot};
    // The component has an object of its own, apart from the card, so switching the card off
    // leaves the component's object alone.
    GameObject& controller = boot.CreateObject("SaveBanner");
    SaveBanner& b = controller.AddComponent<SaveBanner>();

    GameObject& banner = make.Overlay("SaveBanner.Card", "savebanner", kOpenTime);
    // Over play, but never in its way: taps go through to the scene below.
    if (auto* panel = banner.GetComponent<Panel>()) panel->blocksTaps = false;
    if (auto* fade = banner.GetComponent<AnimationPlayer>()) {
        // The keys are worked out here from showFor. A later change to showFor would move the
        // hiding time in Update but not this fade. It must also stay longer than kOpenTime and
        // kCloseTime together, or the keys fall out of order.
        fade->clip.length = b.showFor;
        fade->clip.tracks = {{AnimatedProperty::Alpha,
                              {{0.0f, 0.0f},
                               {kOpenTime, 1.0f, Curve::EaseOut},
                               {b.showFor - kCloseTime, 1.0f},
                               {b.showFor, 0.0f, Curve::EaseIn}}}};
    }
    // It keeps to the top edge of a screen of any shape.
    Transform* root = make.Band("SaveBanner.Band", &banner.GetTransform(), ScreenEdge::Top);
    Image& card = make.UiImage("SaveBanner.Back", root, {0.0f, kTop}, kSize, palette::kPanel, ShapeKind::RoundedRect);
    card.cornerRadius = 36.0f;
    b.mark = &make.UiImage("SaveBanner.Mark", root, {-kSize.x / 2.0f + 60.0f, kTop}, {44.0f, 44.0f}, kFailureMark,
                           ShapeKind::Circle);
    b.headline = &make.UiText("SaveBanner.Headline", root, {kTextLeft, kTop + kLineGap}, "", 38.0f, palette::kPanelText,
                              true, AlignX::Left);
    b.reason = &make.UiText("SaveBanner.Reason", root, {kTextLeft, kTop - kLineGap}, "", 36.0f, palette::kPanelMuted,
                            false, AlignX::Left);
    b.banner = &banner;
    banner.SetActive(false);
}

}  // namespace lt
