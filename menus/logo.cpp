#include "menus/logo.h"

#include "platform/clips.h"
#include "platform/engine.h"
#include "platform/log.h"
#include "platform/widgets.h"

namespace lt {

namespace {
constexpr const char* kMainScene = "Main";
}

Logo::Logo() {
    RegisterOperation("Call", [this] { Call(); });
}

void Logo::Call() { Log::Info("w2344"); }

void Logo::Start() { StartSequence(ima()); }

Sequence Logo::ima() {
    Engine& engine = GetEngine();
    load_ = engine.LoadSceneAsync(kMainScene);
    while (!load_->isDone) co_await NextFrame();
    // Only a scene that is really there becomes active; otherwise the boot scene stays.
    if (Scene* main = engine.FindScene(kMainScene)) {
        engine.SetActiveScene(*main);
    }
    load_.reset();
    // The logo then fades over the menu and is put away.
    if (fade != nullptr && engine.ActiveScene() == engine.FindScene(kMainScene)) {
        fade->Play();
        Panel* cover = fade->Object().GetComponent<Panel>();
        while (fade->IsPlaying()) {
            if (cover != nullptr && cover->alpha < coversDownTo) {
                cover->blocksTaps = false;
                if (backdrop != nullptr) backdrop->blocksTaps = false;
            }
            co_await NextFrame();
        }
        fade->Object().SetActive(false);
    }
}

void DontDest::Start() { GetEngine().KeepAlive(Object()); }

}  // namespace lt
