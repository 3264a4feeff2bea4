// The game's sounds and its menu music, made with the engine's synthesiser (platform/synth.h):
// no sound files ship with it. The game's bank makes each clip when it is first needed (see
// AudioClip), or ahead in the front end's idle time, so that the window shows before any
// sound is made and a run without sound makes none.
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

#include "platform/synth.h"

namespace lt {

// Every clip above, to be made in the order a player first hears them.
SoundBank GameSounds(SoundMaking making = SoundMaking::Now);

}  // namespace lt
