// The level menu "MenuLvls": which levels are completed and which one is next, the choice of
// a level, the way back to the main menu, the settings (language, speed, sound effects,
// music, one or two players), the options and info panels, the bottom message, the back key,
// the menu music that plays on, quieter, while a level is played, and the feedback mail and
// the pages outside the game (ours, our other games', the composer's).
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "platform/component.h"
#include "platform/scene.h"

namespace lt {

class AudioSource;
class Button;
class GameObject;
class Image;
class Mixer;
class Text;

class MLvls : public Component {
public:
    MLvls();

    std::vector<Image*> images;       // [0] the cover's image; [1] sound effects; [2] music; [3] players;
                                      // [4] vibration
    Button* vibB = nullptr;           // the vibration switch: dead where the device has none
    GameObject* motionOn = nullptr;   // the reduced-motion switch's "On" and "Off"
    GameObject* motionOff = nullptr;
    GameObject* opP = nullptr;        // the options panel
    GameObject* InfP = nullptr;       // the info panel
    GameObject* imag = nullptr;       // the cover that hides the menu while it leaves
    GameObject* supp = nullptr;       // the options' hint that another language is there
    GameObject* mainTitle = nullptr;  // on the leaving cover while the main menu is coming
    GameObject* lvlno = nullptr;      // the level-number panel shown while a level loads
    GameObject* BText = nullptr;      // the bottom message
    Text* bottomTxt = nullptr;        // its text
    Text* lvlnotxt = nullptr;         // the level-number panel's text
    Text* spdtxt = nullptr;           // the speed setting's value, "1x" or "2x"
    Mixer* master = nullptr;          // the mixer whose "Music" and "sfxs" levels the settings set
    AudioSource* lvlstarts = nullptr; // the sound of a level chosen
    Prefab bgmTemplate;               // its instances are named "bgs(Clone)"
    std::vector<std::string> comst;   // level keys in menu order
    std::vector<GameObject*> lvlimages;     // per level in menu order: the completed mark
    std::vector<GameObject*> NextLvlDots;   // per level: the marker of the next level to play
    std::vector<Button*> Buttons;           // per level: its button, opened by the level before
    std::vector<int32_t> comstates;         // per level: its stored progress (3 and up: completed)
    std::vector<Text*> txts;                // the menu's texts that change with the language...
    std::vector<std::string> strgsTr;       // ...their Turkish words...
    std::vector<std::string> strgsEng;      // ...and their English ones
    // What the level-number panel shows for a level's scene name (its number in the menu);
    // a name not listed is shown as it is.
    std::map<std::string, std::string, std::less<>> levelCaptions;

    const char* KindName() const override { return "MLvls"; }

    void LoadLvl(std::string_view level);
    void LoadMain();
    void OpenOp();
    void OpenInfo();
    void Lang();
    void CheckSpd();
    void SfxOnf();
    void MusicOnf();
    void MultiCheck();
    // Vibration on a placed dot and a refused tap, on and off; only where the device vibrates.
    void VibOnf();
    void MotionOnf();
    void TextOnf();  // the larger text switch
    void ShowMotion(bool reduce);
    void Soon(std::string_view str);
    void OpenOnAPlayablePage();
    // A tap on a locked level's tile (its number, from 1).
    void Locked(std::string_view number);
    // The achievements screen of the game-services platform, for the achievements control.
    void AchUI();
    // Outside the game: the feedback mail, our two social pages, the store pages of our
    // other games, the composer's page. The addresses are build settings (menus/links.h).
    void EmailUs();
    void Rate();
    void Tw();
    void PromoA();
    void PromoB();
    void PromoC();
    void PromoD();
    void Credits();

    // For reports and tests.
    bool MusicMuted() const { return mmuted; }
    bool TwoPlayers() const { return multipMode; }
    int LanguageState() const { return lang; }
    int Speed() const { return gspd; }
    int SoundEffects() const { return ssfx; }
    bool Vibrates() const { return vibrt; }
    float Count() const { return count; }
    const std::string& Next() const { return lvl; }

protected:
    void Start() override;
    void Update() override;

private:
    // Reports the pack achievements from the progress read at start, when signed in.
    void CompPCheck();
    void CheckLang();
    void CheckExit();
    void ClearT();
    void Imf();
    void FindBText();
    void ShowMessage(const std::string& text);
    void SetMusic(float dB);
    float MusicLevel() const;
    static void Tint(Image* image, float grey);
    Image* ImageAt(size_t i) const { return i < images.size() ? images[i] : nullptr; }

    Sequence fadeOp();
    Sequence fadeInf();
    Sequence FadePanel(GameObject* panel);
    Sequence fadeIn();
    Sequence fadeOut();
    Sequence fadeMOut();
    Sequence LoadingLvl();
    Sequence FadeCover(float to, float seconds);

    AudioSource* bgm = nullptr;
    GameObject* bgmObject_ = nullptr;
    bool mmuted = false;      // the music is off
    bool multipMode = false;  // two players
    int ssfx = 0;             // the sound effects' level in dB: 0 on, -80 off
    bool vibrt = false;       // vibration is on
    float count = 0.0f;       // back-key presses within a moment: 1 leaves, 2 quit
    std::string lvl;          // the scene the menu leaves for
    int lang = 0;             // the stored language: 1 Turkish, 2 English, 0 not chosen yet
    int gspd = 0;             // the stored speed: 1 for twice the speed
    // The swap to the next scene has begun: the menu's camera is gone and the next scene is
    // loading, so nothing may stop it half-way.
    bool swapping_ = false;
};

}  // namespace lt
