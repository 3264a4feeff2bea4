// The codes of a level's round: the round's seed and white's taps, kept as the round plays,
// so that "Challenge a friend" on its result panel can make a challenge code of the round just
// played; the card that shows the code (or the daily's share text) with Copy and Share; the
// share a friend's challenge asks to beat, and both results side by side at its end; the
// daily round's result kept in the code records, the first play of the day only.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "levels/challenge_code.h"
#include "levels/level_data.h"
#include "platform/component.h"

namespace lt {

class Button;
class CodeHost;
class GameObject;
class Image;
class Text;

class CodePanel : public Component {
public:
    CodePanel();

    const LevelData* level = nullptr;
    CodeHost* host = nullptr;              // null: a level played alone; no codes
    std::vector<GameObject*> panels;       // the round-over and level-complete panels
    Button* challenge = nullptr;           // "Challenge a friend", above them
    GameObject* review = nullptr;          // the review's figures, where the control would be
    // The card: its title, what it says, the code or the share text, and its controls.
    GameObject* card = nullptr;
    Text* cardTitle = nullptr;
    Text* cardBody = nullptr;
    Text* cardCode = nullptr;      // the code, or the daily's share text
    Text* cardSubline = nullptr;   // the daily's code under its share text
    GameObject* squareRow = nullptr;
    std::vector<Image*> squares;   // the daily's ten squares
    Button* copy = nullptr;
    Button* share = nullptr;
    Button* close = nullptr;
    // The top band of a code round: "Beat 62 %" for a challenge, the daily's date.
    GameObject* tag = nullptr;
    Text* tagText = nullptr;
    // A challenge's end: the friend's share and the player's, side by side.
    struct Versus {
        GameObject* root = nullptr;
        Text* friendText = nullptr;
        Text* youText = nullptr;
        Image* friendBack = nullptr;
        Image* youBack = nullptr;
    };
    std::vector<Versus> versus;  // one on each result panel

    const char* KindName() const override { return "CodePanel"; }

    // The middle of the card's box of the code, from the card's middle.
    static constexpr float kCodeBoxY = 10.0f;
    // A code as the card shows it: one line while it is short, otherwise broken into two
    // halves (the clipboard takes it whole); one with a level inside shows its start and end.
    static std::string ShownCode(const std::string& code);

    // The round as a challenge: its code, empty until the round is decided or where it cannot
    // be one (two players, no white dot).
    const std::string& Code() const { return code_; }
    // What Copy puts on the clipboard now: the code, or the daily's share text and code.
    const std::string& CardText() const { return cardText_; }
    bool DailyCounted() const { return dailyCounted_; }
    bool DailyReplay() const { return dailyReplay_; }
    uint32_t RoundSeed() const { return seed_; }
    const std::vector<ChallengeTap>& Taps() const { return taps_; }

    void ShowChallenge();
    void Copy();
    void Share();
    void CloseCard();

protected:
    void Start() override;
    void Update() override;
    void LateUpdate() override;

private:
    void NoteTaps();
    void Decided();
    // The card with its words; `whiteTenths` of the squares white (none drawn below 0).
    void ShowCard(const std::string& title, const std::string& body, const std::string& line, const std::string& subline,
                  int whiteTenths, const std::string& copied);
    void ShowDaily();
    void ClearCopied();

    uint32_t seed_ = 0;
    bool seeded_ = false;
    double levelStart_ = 0.0;
    int64_t lastFrame_ = -1;
    std::vector<ChallengeTap> taps_;
    bool decided_ = false;
    bool multi_ = false;
    double whiteShare_ = 0.0;
    std::string code_;
    std::string cardText_;
    std::string dailyText_;
    bool dailyCounted_ = false;
    bool dailyReplay_ = false;
    int streak_ = 0;
};

}  // namespace lt
