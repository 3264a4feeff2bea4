// Every text the level screen shows, one table per language. The stored "LangState" picks
// the table: 1 Turkish, anything else English.
#pragma once

#include <string>

namespace lt {

struct LevelTexts {
    // The result of a round, as the round-over panel's headline.
    const char* youWin;      // one player: white is the player
    const char* whiteWins;   // two players
    const char* blackWins;
    const char* draw;
    // Where the run stands after it: "{won}" and "{of}" are filled in.
    const char* roundsWon;
    const char* runLost;
    const char* levelComplete;
    // The controls of the panels.
    const char* nextRound;
    const char* playAgain;
    const char* levels;
    const char* next;
    // The move to the next level, or to the level menu's next pack ("{n}": its number).
    const char* nextLevel;
    const char* nextPack;
    const char* packName;
    // Whose turn it is: two players on one device, or the dots still to place on a
    // single-placement level.
    const char* whiteTurn;
    const char* blackTurn;
    const char* placeTwo;
    const char* placeOne;
    // The hint: the strong player's spot and its chance of winning the round ("{p}": a whole
    // percent), and what the control says when the level's hints are spent.
    const char* hintAnswer;
    const char* hintsSpent;
    // The review of a round: its control, a line per white dot ("{y}" and "{b}": whole
    // percents) and what it says while the figures are worked out.
    const char* review;
    const char* reviewLine;
    const char* reviewThinking;
    // One player's turn on a turn-based level, while a white dot is awaited.
    const char* yourTurn;
    // The pause panel.
    const char* paused;
    const char* resume;
    const char* restartLevel;
};

const LevelTexts& TextsFor(int langState);

// A text with "{won}" and "{of}" filled in.
std::string RoundsText(const char* pattern, int won, int of);
// The hint's answer with "{p}" filled in.
std::string HintText(const char* pattern, int percent);
// A review line with "{y}" and "{b}" filled in.
std::string ReviewText(const char* pattern, int yours, int best);
// A pack's name with "{n}" filled in.
std::string PackText(const char* pattern, int n);

}  // namespace lt
