#include "tutorials/tutorial.h"

#include <algorithm>

#include "platform/engine.h"
#include "platform/prefs.h"
#include "platform/widgets.h"
#include "presentation/words.h"

namespace lt {

namespace {

using namespace tutorial;

constexpr float kOpenDelay = 0.5f;
constexpr float kFillTarget = 0.6f;   // the fills of the second step grow to this
constexpr float kFillRate = 0.8f;     // per second
constexpr float kMeterRate = 0.4f;    // the third step's meter, per second

// The preview comes up light on the grey in the first step and steps back after it.
const Color kPreviewLit = Color::FromBytes(197, 197, 197);
const Color kPreviewDim = Color::FromBytes(121, 121, 121);

// Indices into bimas and tutos.
constexpr size_t kBackdropImage = 0;
constexpr size_t kThirdStep = 0;
constexpr size_t kCaptionCard = 1;
constexpr size_t kContinue = 2;
constexpr size_t kPutAside = 3;
constexpr size_t kFirstSteps = 4;

}  // namespace

Tutorial::Tutorial() {
    RegisterOperation("Tutoria", [this] { Tutoria(); });
    RegisterOperation("CloseTutoria", [this] { CloseTutoria(); });
}

std::string_view Tutorial::Caption(int step, int langua) {
    static constexpr Word kSteps[3] = {Word::TutorialStep1, Word::TutorialStep2, Word::TutorialStep3};
    return Say(langua, kSteps[std::clamp(step, 1, 3) - 1]);
}

// Read when the scene is built, before any component of it starts: the score manager's own
// start writes 0 to "From", and this must have seen the 1 whatever order the scene made the
// two in.
void Tutorial::Awake() {
    const PrefStore& prefs = GetEngine().Prefs();
    Langua = prefs.GetInt("LangState");
    due_ = prefs.GetInt(cs) == 0 && prefs.GetInt("From") == 1;
    if (due_) Show(tapGuard);
}

void Tutorial::Start() {
    if (due_) Invoke("Tutoria", kOpenDelay);
}

// Leaving the level in the middle of the tutorial gives the sound back.
void Tutorial::OnDisable() { hush_.Release(GetEngine()); }

void Tutorial::Tutoria() {
    Hide(tapGuard);
    if (RoundStarted()) {
        GetEngine().Trace("tutorial", "skipped: the round is running");
        return;
    }
    open_ = true;
    GetEngine().Trace("tutorial", "open");
    sec = 0;
    SetAlpha(At(bimas, 5), 0.0f);
    SetAlpha(At(bimas, 6), 0.0f);
    hush_.Hold(GetEngine());
    Hide(At(tutos, kPutAside));
    RaiseBackdrop(At(bimas, kBackdropImage));
    bv = ValueOf(blues);
    if (Image* preview = At(bimas, 3)) previewColor_ = preview->color;
    SetText(ttext, Caption(1, Langua));
    SetValue(blues, 0.0f);
    StartSequence(FirstTuto());
}

Sequence Tutorial::FirstTuto() {
    co_await Wait(0.8f);
    SetAlpha(At(bimas, 1), 0.0f);
    SetAlpha(At(bimas, 2), 0.0f);
    Show(At(tutos, kCaptionCard));
    SetAlpha(At(bimas, 3), 0.0f);
    SetColor(At(bimas, 3), kPreviewLit);
    Fade(At(bimas, 3), 1.0f, 0.5f);
    Show(At(tutos, kFirstSteps));
    Show(At(tutos, kContinue));
}

void Tutorial::CloseTutoria() {
    // The control is hidden at every press and shown again by the next step: a press that
    // arrives while it is hidden (a quick second tap) belongs to no step.
    if (!Shown(At(tutos, kContinue))) return;
    switch (sec) {
        case 0:
            Hide(At(tutos, kContinue));
            sec = 1;
            GetEngine().Trace("tutorial", "step 2");
            StartSequence(ShowTuto());
            break;
        case 1:
            Hide(At(tutos, kContinue));
            sec = 2;
            GetEngine().Trace("tutorial", "step 3");
            StartSequence(SecTuto());
            break;
        case 2:
            // The meter's filling in SecTuto sees sec move on and stops at its next step.
            sec = 4;
            Hide(At(tutos, kContinue));
            GetEngine().Trace("tutorial", "close");
            StartSequence(EndTuto());
            break;
        default: break;
    }
}

Sequence Tutorial::ShowTuto() {
    Show(race);
    Fade(At(bimas, 1), 1.0f, 0.5f);
    Fade(At(bimas, 2), 1.0f, 0.5f);
    Fade(At(bimas, 3), 0.0f, 0.5f);
    Fade(At(bimas, 4), 0.0f, 0.5f);
    Fade(ttext, 0.0f, 0.5f);
    co_await Wait(0.8f);
    SetText(ttext, Caption(2, Langua));
    Fade(ttext, 1.0f, 0.5f);
    // The shape comes back a step behind the race, dark on the grey: the spots stay in sight
    // above the backdrop, and without their loops under them they would float.
    SetColor(At(bimas, 3), kPreviewDim);
    Fade(At(bimas, 3), 1.0f, 0.5f);
    Show(At(tutos, kContinue));
    // The area race: both fills grow together, and white's, drawn over black's, ends ahead.
    // A press meanwhile starts the third step at once; this still runs to its end.
    while (At(bimas, 1) != nullptr && FillOf(At(bimas, 1)) < kFillTarget) {
        const float step = kFillRate * GetEngine().GetTime().smoothDeltaTime;
        SetFill(At(bimas, 1), FillOf(At(bimas, 1)) + step);
        SetFill(At(bimas, 2), FillOf(At(bimas, 2)) + step);
        co_await NextFrame();
    }
    // Never back: a press during the fill has already moved the tutorial on.
    sec = std::max(sec, 1);
    Hide(At(tutos, kFirstSteps));
}

Sequence Tutorial::SecTuto() {
    Fade(ttext, 0.0f, 0.5f);
    SetValue(blues, 0.0f);
    co_await Wait(0.5f);
    SetText(ttext, Caption(3, Langua));
    Fade(At(bimas, 2), 0.0f, 0.3f);
    Fade(At(bimas, 1), 0.0f, 0.5f);
    Fade(ttext, 1.0f, 0.5f);
    co_await Wait(1.0f);
    Show(At(tutos, kThirdStep));
    sec = 2;
    Show(At(tutos, kContinue));
    co_await Wait(1.0f);
    while (blues != nullptr && blues->value < 1.0f && sec == 2) {
        blues->value += kMeterRate * GetEngine().GetTime().smoothDeltaTime;
        co_await NextFrame();
    }
}

Sequence Tutorial::EndTuto() {
    // The demonstration is over: from here on the shares are the round's own, and the shape
    // shows only the lines the two sides play.
    Hide(race);
    for (const size_t i : {5, 6, 2, 1}) SetAlpha(At(bimas, i), 1.0f);
    SetFill(At(bimas, 2), 0.0f);
    SetFill(At(bimas, 1), 0.0f);
    Fade(At(bimas, kBackdropImage), 0.0f, 0.5f);
    Hide(At(tutos, kThirdStep));
    // The preview goes back to its own look over the board.
    SetAlpha(At(bimas, 3), 1.0f);
    SetColor(At(bimas, 3), previewColor_);
    co_await Wait(0.5f);
    Show(At(tutos, kPutAside));
    SetValue(blues, bv);
    Hide(At(tutos, kCaptionCard));
    LowerBackdrop(At(bimas, kBackdropImage));
    hush_.Release(GetEngine());
    open_ = false;
    GetEngine().Trace("tutorial", "closed");
}

}  // namespace lt
