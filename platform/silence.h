// The one mute. Several things silence the game for a while: the application being paused
// (minimised, hidden, sent to the background), a tutorial that talks over the board, an
// interstitial advertisement. Each holds its own reason; the game is silent while any
// reason is held, so one of them ending never unmutes the silence of another.
//
//     engine.GetSilence().Hold("tutorial");    // idempotent: a reason is held or not
//     ...
//     engine.GetSilence().Release("tutorial"); // sound comes back only if nothing else holds
//
// The silence acts on the mixer's global listener volume (0 while silent, 1 otherwise);
// nothing else in the game sets that volume. Without a mixer the reasons are still kept,
// so headless runs and tests can see them.
#pragma once

#include <set>
#include <string>
#include <string_view>

namespace lt {

class Mixer;

class Silence {
public:
    // The reason the engine holds while the application is paused.
    static constexpr const char* kPause = "pause";

    void SetMixer(Mixer* mixer);
    void Hold(std::string_view reason);
    void Release(std::string_view reason);
    bool Holds(std::string_view reason) const;
    bool Silent() const { return !reasons_.empty(); }
    const std::set<std::string, std::less<>>& Reasons() const { return reasons_; }

private:
    void Apply();

    Mixer* mixer_ = nullptr;
    std::set<std::string, std::less<>> reasons_;
};

}  // namespace lt
