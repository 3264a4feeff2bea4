// The game's sounds, made from code: no sound files ship with it. The game's bank makes each
// clip when it is first needed (see AudioClip), or ahead in the front end's idle time, so
// that the window shows before any sound is made and a run without sound makes none.
//
// Clips of the bank:
//   "place"        a dot is placed: a soft, short pluck
//   "place_black"  the same, a little lower, for black's dots
//   "white"        white wins a round: a bright rising arpeggio (played lower for the
//                  level fanfare)
//   "black"        black wins: a darker falling minor motif
//   "draw"         a draw: two neutral notes
//   "shake"        a blocked spot is tapped: two low buzzing thuds
//   "levelstart"   a level is chosen: a rising whoosh ending in a chime
//   "tap"          a button is pressed: a short click
//   "miss"         a tap that places nothing: a soft, low wooden knock
//   "meet"         two line heads meet: a tiny high glint
//   "music"        the calm menu music, a 20 s seamless loop
//
// The pitches are tuned so that the sounds agree with the music's key at the pitches the
// game plays them at. Every clip starts and ends at silence, and effects peak near −6 dBFS.
#pragma once

#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "platform/audio.h"

namespace lt {

enum class SoundMaking {
    Now,         // every clip made at once (tools that listen to them, tests)
    OnFirstUse,  // each clip made when first played with a device, or by MakeNext
};

class SoundBank {
public:
    // An empty bank; Generate fills one with the game's sounds.
    SoundBank() = default;
    static SoundBank Generate(SoundMaking making = SoundMaking::Now);

    // Makes the next clip still to be made, in the order a player first hears them: for a
    // front end's idle time. False when every clip is made. On the main thread only.
    bool MakeNext() const;
    bool AllMade() const;

    // nullptr (and a warning in the log) for a name the bank does not hold.
    AudioClipPtr Get(std::string_view name) const;
    bool Has(std::string_view name) const;
    std::vector<std::string> Names() const;
    void Add(AudioClipPtr clip);

private:
    std::map<std::string, AudioClipPtr, std::less<>> clips_;
    std::vector<AudioClipPtr> order_;  // the game's clips, in the order MakeNext makes them
};

}  // namespace lt
