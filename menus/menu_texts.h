// Every text a player reads in the menus, one table per language. Code picks a text by its
// id; the tables live in menu_texts.cpp, side by side, so a missing translation shows.
#pragma once

#include <string>

namespace lt {

enum class Language { English, Turkish };

// The stored "LangState": 1 Turkish, anything else English.
inline Language LanguageOfState(int langState) { return langState == 1 ? Language::Turkish : Language::English; }

enum class TextId {
    // main menu
    Tagline,
    Play,
    TapToStart,
    PressAgainToQuit,
    // level menu
    Levels,
    Options,
    LanguageLabel,
    LanguageValue,
    Speed,
    SoundEffects,
    Music,
    Players,
    PlayersValue,
    OtherLanguageHint,
    HowToPlay,
    HowToPlay1,
    HowToPlay2,
    HowToPlay3,
    HowToPlay4,
    Close,
    Level,
    NextPack,
    Locked,
    Missing,
    SinglePlayerMode,
    TwoPlayerMode,
    ComingSoon,     // Turkish: the whole message; English: follows the name
    NoAds,          // the no-ads control: it lasts until the game is closed
    // level-pack pages and the "more" page
    MoreLevelsSoon,
    WriteToUs,
    WriteToUsHint,
    FollowUs,
    OurNews,
    OtherGames,
    CreditsLabel,
    CreditsHint,
    AchievementsUnavailable,  // the cup, when the device has no game services
    MorePacksSoon,            // the cell after the last pack's levels
    // the options again: the phone's vibration switch
    Vibration,
    // a locked level's tile, tapped: the words before and after the level to complete
    CompleteFirstBefore,
    CompleteFirstAfter,
    // a switch's state beside its icon
    SwitchOn,
    SwitchOff,
    Count,
};

const std::string& MenuText(Language language, TextId id);

}  // namespace lt
