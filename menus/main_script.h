// The main menu "Main": the title texts one by one, the start control, and the opening in
// which the menu lines run up the screen drawing their trails until one reaches its target
// and the level menu replaces the main menu.
#pragma once

#include <string>
#include <vector>

#include "levels/challenge_code.h"
#include "platform/component.h"
#include "platform/math.h"
#include "presentation/words.h"

namespace lt {

class AudioSource;
class CodeHost;
class DemoScriptDraw;
class GameObject;
class Image;
class Mixer;
class Text;

// The line a refused code is answered with, by what is wrong with it.
Word RefusalOf(CodeProblem problem);

class MainScript : public Component {
public:
    MainScript();

    DemoScriptDraw* cam2 = nullptr;
    std::vector<GameObject*> mlines;  // [0], [1] the opening's lines; [2] idle decoration; [3] hidden at the opening
    std::vector<GameObject*> txts;    // revealed one by one; [6] hidden at the opening
    std::vector<Text*> drk;           // [0] blends towards bluec, [2] towards blacc
    GameObject* BText = nullptr;
    Text* bottomTxt = nullptr;
    Text* codeNote = nullptr;         // the line under Daily and Enter a code
    GameObject* tapHint = nullptr;    // gives way to it
    bool prsd[2] = {false, false};    // [0] the start control was pressed; [1] the colour blend runs
    Mixer* mmaster = nullptr;
    AudioSource* bgmu = nullptr;
    Color bluec;
    Color blacc;
    Image* gpb = nullptr;
    CodeHost* codes = nullptr;  // the daily round and "Enter a code"; null: neither is offered

    const char* KindName() const override { return "MainScript"; }

    void StartGame();
    // A few seconds under Daily and Enter a code, in place of the hint there: why a code
    // could not be opened, or that there is none to open.
    void ShowRefusal(Word why);
    // Today's daily round, from the main menu.
    void Daily();
    // Opens the code on the clipboard (a code, or a link with "#c=CODE").
    void EnterCode();

    // For reports and tests.
    float Count() const { return count; }
    int Revealed() const { return st; }

protected:
    void Start() override;
    void Update() override;

private:
    Sequence DotLMainPlace();
    Sequence Upp();
    Sequence FadeGpb();
    void DotsA();
    void CheckExit();
    void ClearT();
    void ClearNote();
    void SetMixer(const char* name, float dB);
    void OpenPasted(const std::string& text);

    float count = 0.0f;
    int st = 0;
    int ml = 0;
    int sfx = 0;
    int lang = 0;
};

// A line of the opening: it runs straight up its own axis in the fixed steps and stops at
// its first contact. Contact with its target (a collider tagged `waym`) leads, 1.3 s later,
// to the cover and the swap to the level menu.
class MLineC : public Component {
public:
    MLineC();

    std::string waym;
    float sp = 5.0f;
    GameObject* ima = nullptr;

    const char* KindName() const override { return "MLineC"; }

    bool Moving() const { return go; }

protected:
    void Start() override;
    void FixedUpdate() override;
    void OnTriggerEnter2D(Collider2D& other) override;

private:
    void Image();
    Sequence Lvls();

    Transform* tra = nullptr;
    bool go = false;
};

}  // namespace lt
