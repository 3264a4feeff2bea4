// What lines meet on their way: junctions that release waiting heads for the side that gets
// there first, and star pickups.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/component.h"

namespace lt {

class Collider2D;
class GameObject;
class SpriteRenderer;
struct Material;

// A branch junction: the first head to arrive releases one or two waiting heads.
class Clone3 : public Component {
public:
    std::vector<GameObject*> lines3;       // the waiting heads
    std::shared_ptr<Material> mts3;        // the black side's look
    std::vector<SpriteRenderer*> mr3;      // renderers of lines3[0] and lines3[1]
    std::vector<std::string> path3;        // path; white tag and stop tags; black tag and stop tags
    bool entry2 = false;                   // single-head mode: only lines3[0] is released
    bool entry3 = false;                   // claimed

    const char* KindName() const override { return "Clone3"; }

protected:
    void OnTriggerEnter2D(Collider2D& other) override;

private:
    bool Ready(size_t heads, size_t renderers, size_t paths) const;
};

// A two-way junction: the first head to arrive releases two heads that run one path both ways.
class Clone4 : public Component {
public:
    std::vector<GameObject*> lines4;       // [0] runs forward, [1] backward
    std::shared_ptr<Material> mts4;        // the black side's look
    std::vector<SpriteRenderer*> mr;       // renderers of lines4[0] and lines4[1]
    std::string pathf;                     // the path both released heads follow
    bool entry4 = false;                   // claimed

    const char* KindName() const override { return "Clone4"; }

protected:
    void OnTriggerEnter2D(Collider2D& other) override;

private:
    bool Ready(bool blackLook) const;
};

// A star pickup: the first head of either side collects it.
class starCont : public Component {
public:
    GameObject* uiS = nullptr;             // the interface star (uıS), shown when white collects it
    GameObject* part = nullptr;            // the burst shown where the star was

    const char* KindName() const override { return "starCont"; }

protected:
    void OnTriggerEnter2D(Collider2D& other) override;
};

}  // namespace lt
