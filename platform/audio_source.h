// A sound on an object: a clip of the game's sound bank, a volume, a pitch and a mixer
// group. Without a mixer (headless runs) a source still keeps time, so IsPlaying and the
// event log say what a player would have heard.
#pragma once

#include <memory>
#include <string>

#include "platform/audio.h"
#include "platform/component.h"

namespace lt {

class AudioSource : public Component {
public:
    std::string clipName;
    std::shared_ptr<const AudioClip> clip;
    float volume = 1.0f;
    float pitch = 1.0f;
    bool loop = false;
    AudioGroup group = AudioGroup::Sfx;
    bool playOnEnable = false;  // sounds each time its object is shown

    const char* KindName() const override { return "AudioSource"; }

    void Play() { PlayDelayed(0.0f); }
    void PlayDelayed(float seconds);
    void Stop();
    bool IsPlaying() const;

protected:
    void OnEnable() override {
        if (playOnEnable) Play();
    }
    void OnDestroy() override { Stop(); }

private:
    uint64_t voice_ = 0;
    double startsAt_ = -1.0;  // engine time the sound begins, for headless runs
    double endsAt_ = -1.0;
};

}  // namespace lt
