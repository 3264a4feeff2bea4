// The referee of a level: the area race, the round result, the stored progress, the two
// progress meters, and the level's ways out.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "platform/component.h"
#include "platform/scene.h"

namespace lt {

class AdMngr;
class AnimationPlayer;
class AudioSource;
class DemoScriptDraw;
class GameObject;
class Image;
class Slider;

class ScoreManager : public Component {
public:
    ScoreManager();
    ~ScoreManager() override;

    // The score manager of the level scene loaded last. One per thread: a tool may run
    // several engines side by side, one on each thread.
    static thread_local ScoreManager* sm;

    int Ads = 0;                                // 1: completing the level shows an advertisement first
    DemoScriptDraw* cam = nullptr;              // the level camera: trails, shake, the leaving zoom
    bool started = false;                       // a round is running: its lines gather area
    std::vector<AnimationPlayer*> ResultBlink;  // white blink, black blink, level-end blink
    std::vector<GameObject*> CItems;            // cover, complete panel, intro, next-level, round-over
    float im = 0.0f;                            // white's area gathered this round
    float imr = 0.0f;                           // black's
    std::vector<Image*> ims;                    // white share, black share, white result, black result
    AudioSource* endSW = nullptr;               // white's win, and the level fanfare
    AudioSource* endSB = nullptr;               // black's win, and the lost run's fanfare
    AudioSource* draw = nullptr;                // a draw
    Prefab pooledObject;                        // white's pooled object (the level template sets none)
    Prefab pooledObjectb;                       // black's
    int pooledAmount = 0;                       // objects made into each pool at the start
    Slider* procesSli = nullptr;                // white's meter: round wins toward the level
    Slider* blackSli = nullptr;                 // black's meter: round wins toward losing the run
    float fillP = 0.0f;                         // area gained per second per running line (the level's)
    int wco = 0;                                // white's lines running now
    int bco = 0;                                // black's
    std::string cs;                             // the level's key: its stored progress
    bool multi = false;                         // two players: a completed level plays on, unmarked
    bool recordless = false;                    // LevelData::recordless: reads and stores no progress
    int cstv = 0;                               // the stored progress: white's meter, 3 and up when completed
    std::vector<GameObject*> pooledObjects;     // white's pool
    std::vector<GameObject*> pooledObjectsb;    // black's pool

    const char* KindName() const override { return "ScoreManager"; }

    void StartCheck(int rr);
    void EndCheck();
    void Shake();
    GameObject* GetPooledObject();
    GameObject* GetPooledObjectB();
    void ShowAdNxt();

    // The stage progress meters: glide a meter to prsv / prsl.
    Sequence ProsFill(Slider* slider);
    Sequence ProsDec(Slider* slider);

    // Achievement counters kept in the store.
    void RoundCheck();
    void ComplCheck();
    void RowCheck();

    // Ways out of the level.
    void LoadScene(std::string_view scn);
    void LoadNext(std::string_view scen);
    void LoadNextPack(int packn);
    void RestartLvl();
    void MenuLvls();

    // How the round just decided ended: what the panels and the result rings say.
    struct Outcome {
        enum class Winner { None, White, Black, Draw };
        Winner winner = Winner::None;
        int whiteRounds = 0;     // white's meter once it has moved
        int blackRounds = 0;     // black's
        int rounds = 0;          // round wins that complete the level
        bool completed = false;  // white completed the level with this round
        bool lost = false;       // black's meter filled: the run is lost
    };
    const Outcome& RoundOutcome() const { return outcome_; }

    // Read-only views for reports and tests.
    bool LastAnim() const { return lastAnim; }
    bool Stp() const { return stp; }
    int Rnd() const { return rnd; }
    float Prsv() const { return prsv; }
    float Prsl() const { return prsl; }
    AdMngr* AdManager() const { return AdMan; }
    // A control of the result panel taken while an ad waits for the win to be seen: the ad is
    // given up this time and the control acts at once.
    void PassAdMoment();

protected:
    void Start() override;
    void LateUpdate() override;

private:
    Sequence LoadingLvl();
    void BeginLoading();
    void StartMeter(Slider* slider, bool fill);
    GameObject* PooledFrom(std::vector<GameObject*>& pool, const Prefab& prefab, const char* name);
    void FillPool(std::vector<GameObject*>& pool, const Prefab& prefab, const char* name);

    // The back key: a first press leaves for the level menu, a second one quits.
    void CheckExit();
    void ClearT();

    void WhiteWin(float w);
    void BlackWin(float b);
    void DrawResult();
    void ShowShares(float w, float b);
    void ShowNormalisedShares();
    void CoverForMenu();
    void PlayFanfare();
    // The ad that waits for the win to be seen: freed once it has been.
    void WatchAdMoment();

    void StoreInt(const std::string& key, int value);
    void StoreFloat(const std::string& key, float value);
    // Null-safe views of the scene's arrays: a missing entry is logged where it was needed.
    Image* ShareImage(size_t index) const;
    GameObject* Item(size_t index) const;
    AnimationPlayer* Blink(size_t index) const;
    void Activate(size_t item);
    static float ValueOf(const Slider* slider);

    bool lastAnim = false;    // white won the last round: the fanfare is white's
    bool stp = false;         // the level is being left: no fanfare any more
    bool willGrow = true;     // a pool with no free object makes another
    std::string level;        // the scene the level leaves for
    float count = 0.0f;       // back-key presses within a moment: 1 leaves, 2 quit
    float ccc = 0.0f;         // both sides' areas together
    float prsv = 0.0f;        // the winner's meter value the meter glides to
    float prsl = 0.0f;        // the other meter's value less the one it may give back
    int rnd = 0;              // round wins that complete the level
    AdMngr* AdMan = nullptr;  // the boot scene's ad manager

    // What the two share images show, kept beside them so the result does not depend on
    // the images being present.
    float shareW_ = 0.0f;
    float shareB_ = 0.0f;
    Outcome outcome_;

    // The interstitial asked for waits until the level-complete panel has been fully
    // visible for a while and the fanfare has been heard.
    bool adHeld_ = false;
    bool fanfareDue_ = false;     // the level-end fanfare is still to come or to end
    double panelSeenAt_ = -1.0;   // when the level-complete panel was first fully visible
};

}  // namespace lt
