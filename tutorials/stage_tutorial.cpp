#include "tutorials/stage_tutorial.h"

#include <algorithm>

#include "platform/engine.h"
#include "platform/prefs.h"
#include "platform/widgets.h"
#include "presentation/words.h"

namespace lt {

namespace {

using namespace tutorial;

// The pause between two wins on the meter: the glow of the win just made fades, and the
// next win comes up.
struct Pause {
    float wait;
    size_t fades;  // in bimas
    size_t shows;  // in tutos
};

struct StageNumbers {
    const char* key;
    float delay;
    Word stage, dots, wins;
    std::vector<Pause> pauses;          // before the second fill, then before the third
    std::vector<size_t> hiddenAtEnd;    // in tutos
};

const StageNumbers& NumbersOf(int stage) {
    static const StageNumbers second{"tutos", 0.8f, Word::Stage2, Word::PutTwoDots, Word::WinTwoRounds, {{0.3f, 1, 6}}, {1, 4, 5, 6}};
    static const StageNumbers third{"tutot", 1.0f, Word::Stage3, Word::PutThreeDots, Word::WinThreeRounds, {{0.25f, 1, 7}, {0.25f, 4, 6}},
                                    {1, 4, 5, 6, 7}};
    return stage == 3 ? third : second;
}

// Indices into bimas and tutos.
constexpr size_t kBackdropImage = 0;
constexpr size_t kLastGlow = 2;
constexpr size_t kDotsPicture = 3;
constexpr size_t kFirstStep = 0;
constexpr size_t kCard = 1;
constexpr size_t kContinue = 2;
constexpr size_t kPutAside = 3;
constexpr size_t kTitle = 4;
constexpr size_t kFirstWin = 5;

// A meter that glides past a whole win this frame stops exactly on it; the first fill waits
// for the full unit, the later ones give up the last hundredths to a frame's step.
float Threshold(int wins) { return wins == 1 ? 1.0f : static_cast<float>(wins) - 0.02f; }

}  // namespace

StageTutorial::StageTutorial(int stage) : stage_(stage == 3 ? 3 : 2) {
    RegisterOperation("Tutorials", [this] { Tutorials(); });
    RegisterOperation("CloseTutoria", [this] { CloseTutoria(); });
}

const char* StageTutorial::Key() const { return NumbersOf(stage_).key; }

std::string_view StageTutorial::Caption(Words which) const {
    const StageNumbers& n = NumbersOf(stage_);
    switch (which) {
        case Words::Stage: return Say(Langua, n.stage);
        case Words::Dots: return Say(Langua, n.dots);
        case Words::Wins: return Say(Langua, n.wins);
    }
    return {};
}

// Read when the scene is built, before any component of it starts.
void StageTutorial::Awake() {
    const PrefStore& prefs = GetEngine().Prefs();
    Langua = prefs.GetInt("LangState");
    due_ = prefs.GetInt(Key()) == 0;
    if (due_) Show(tapGuard);
}

void StageTutorial::Start() {
    if (due_) Invoke("Tutorials", NumbersOf(stage_).delay);
}

// Leaving the level in the middle of the tutorial gives the sound back; the flag stays 0
// and the introduction comes again on the next entry.
void StageTutorial::OnDisable() { hush_.Release(GetEngine()); }

void StageTutorial::Tutorials() {
    Hide(tapGuard);
    if (RoundStarted()) {
        GetEngine().Trace("tutorial", "skipped: the round is running");
        return;
    }
    open_ = true;
    GetEngine().Trace("tutorial", "open");
    hush_.Hold(GetEngine());
    Hide(At(tutos, kPutAside));
    RaiseBackdrop(At(bimas, kBackdropImage));
    bv = ValueOf(blues);
    bc = ValueOf(bla);
    SetText(ttext2, Caption(Words::Dots));
    SetValue(blues, 0.0f);
    SetValue(bla, 0.0f);
    for (size_t i = 1; i <= static_cast<size_t>(stage_) + 1; ++i) SetAlpha(At(bimas, i), 1.0f);
    StartSequence(Tuto());
}

Sequence StageTutorial::Tuto() {
    co_await Wait(0.5f);
    SetText(ttext, Caption(Words::Stage));
    Show(At(tutos, kTitle));
    co_await Wait(0.5f);
    Show(At(tutos, kCard));
    Show(At(tutos, kFirstStep));
    Show(At(tutos, kContinue));
}

void StageTutorial::CloseTutoria() {
    // The control is hidden at each press and shown again at the end of the next step: a
    // press while it is hidden (a quick second tap) belongs to no step.
    if (!Shown(At(tutos, kContinue))) return;
    switch (sec) {
        case 0:
            Hide(At(tutos, kContinue));
            GetEngine().Trace("tutorial", "step 2");
            StartSequence(Tuto2());
            break;
        case 1:
            GetEngine().Trace("tutorial", "close");
            StartSequence(EndTuto());
            Hide(At(tutos, kContinue));
            sec = 0;
            break;
        default: break;
    }
}

Sequence StageTutorial::Tuto2() {
    Hide(At(tutos, kFirstStep));
    Fade(ttext, 0.0f, 0.5f);
    Fade(ttext2, 0.0f, 0.5f);
    Fade(At(bimas, kDotsPicture), 0.0f, 0.5f);
    co_await Wait(0.5f);
    Hide(At(tutos, kTitle));
    Fade(ttext, 1.0f, 0.1f);
    SetText(ttext, Caption(Words::Wins));
    Show(At(tutos, kTitle));
    Show(At(tutos, kFirstWin));
    const StageNumbers& n = NumbersOf(stage_);
    // One unit a second, one win at a time, with a short pause between wins.
    for (int wins = 1; wins <= stage_; ++wins) {
        if (wins > 1) {
            const Pause& p = n.pauses[static_cast<size_t>(wins - 2)];
            co_await Wait(p.wait);
            Fade(At(bimas, p.fades), 0.0f, 0.5f);
            co_await Wait(p.wait);
            Show(At(tutos, p.shows));
        }
        if (blues == nullptr) continue;
        while (blues->value < Threshold(wins)) {
            blues->value += GetEngine().GetTime().smoothDeltaTime;
            co_await NextFrame();
        }
        blues->value = static_cast<float>(wins);
    }
    Show(At(tutos, kContinue));
    sec = 1;
}

Sequence StageTutorial::EndTuto() {
    Fade(ttext, 0.0f, 0.5f);
    Fade(At(bimas, kLastGlow), 0.0f, 0.5f);
    Fade(At(bimas, kBackdropImage), 0.0f, 0.5f);
    GetEngine().Prefs().SetInt(Key(), 1);
    co_await Wait(0.5f);
    Show(At(tutos, kPutAside));
    for (const size_t i : NumbersOf(stage_).hiddenAtEnd) Hide(At(tutos, i));
    SetValue(blues, bv);
    SetValue(bla, bc);
    LowerBackdrop(At(bimas, kBackdropImage));
    hush_.Release(GetEngine());
    open_ = false;
    GetEngine().Trace("tutorial", "closed");
}

}  // namespace lt
