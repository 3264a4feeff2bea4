// What the web front end offers the web program, without the browser in sight: the save
// folder kept in the browser's storage, the device as the browser reports it, and the page's
// frame loop. The program builds the game with its one start-up and hands the engine over;
// only this folder knows it runs in a browser.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "platform/device.h"

namespace lt {

class Engine;
class Mixer;
class SoundBank;

// The program's side of the page.
class PageApp {
public:
    virtual ~PageApp() = default;
    // The engine to step and draw now (a test may replace the game between frames).
    virtual Engine& CurrentEngine() = 0;
    // Each frame is one step of 1/60 s, whatever the clock says: the page plays like the
    // headless runner.
    virtual bool FixedSteps() const = 0;
    // Just before each step, with its length: scripted taps go into the input here.
    virtual void BeforeStep(Engine& engine, float dt) = 0;
    // A call of the page's test hook: a JSON request, a JSON answer.
    virtual std::string TestCall(std::string_view request) = 0;
};

// The folder whose files are kept in the browser's local storage, one key a file: it holds
// what was stored when it opens, and every file renamed into it (the last step of an atomic
// write) or out of it (a damaged save moved aside) is stored or removed at once. What other
// tabs of the game store reaches the folder through the browser's storage event, and every
// write of a kept file first brings the file up to what the storage holds.
std::string OpenSaveFolder();

// The device as the browser reports it: the language of the browser, its platform and model.
Device BrowserDevice();

// Opens outside addresses in a new tab of the browser (mail links in the mail program).
std::unique_ptr<AddressOpener> PageAddressOpener();

// A seed that differs from page load to page load.
uint64_t PageSeed();

// Frames drawn on the page so far. A screen at rest draws none: the page keeps showing the
// last frame drawn.
int64_t PageFramesDrawn();

// Starts the page's frame loop on the animation frames and returns; the loop goes on after
// main has returned. The app, the engines it hands out, the mixer and the sounds outlive the
// page. Sounds still to be made are made one at a time in frames with time to spare, once
// the first frame is on the page (the page has no threads).
void RunPage(PageApp& app, Mixer& mixer, const SoundBank* sounds);

}  // namespace lt
