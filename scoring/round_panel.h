// The words of a level's panels: what the round came to and how far the run is, and what
// the control that plays on does. They are filled in from the score manager's outcome when
// a panel shows, in the language of the stored setting.
#pragma once

#include <optional>

#include "platform/component.h"

namespace lt {

class Button;
class Text;

class RoundPanel : public Component {
public:
    Text* headline = nullptr;  // "You win", "Black wins", "Draw", or "Level complete"
    Text* status = nullptr;    // "1 of 2 rounds won", or why the run is over
    Button* playOn = nullptr;  // "Next round" while the run goes on, "Play again" after it (and always on a code's round)
    bool completion = false;   // the level-complete panel
    // A round opened from a code (the daily, a level's code, a friend's challenge): it keeps
    // no run of rounds, so the panel tells no count and its control plays the round again.
    bool codeRound = false;

    const char* KindName() const override { return "RoundPanel"; }

protected:
    void OnEnable() override;
    void LateUpdate() override;

private:
    void Refresh();

    // What the panel's words were last written for: the outcome's parts they tell and
    // whether two people play. They are written again only when one of these changes.
    struct Shown {
        int winner = 0;
        int whiteRounds = 0;
        int rounds = 0;
        bool completed = false;
        bool lost = false;
        bool multi = false;
        bool operator==(const Shown&) const = default;
    };
    std::optional<Shown> shown_;
};

// The word between the result rings on a draw, where both rings show the same half.
class ResultCaption : public Component {
public:
    Text* text = nullptr;

    const char* KindName() const override { return "ResultCaption"; }

protected:
    void LateUpdate() override;

private:
    std::optional<bool> shownDraw_;  // whether the text was last written for a draw
};

}  // namespace lt
