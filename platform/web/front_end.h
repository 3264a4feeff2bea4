// What the web front end offers the web program, without the browser in sight: the save
// folder kept in the browser's storage, the device as the browser reports it, and the page's
// frame loop. The program builds the game with its one start-up and hands it over; only this
// folder knows it runs in a browser. The frame itself is the front ends' one
// (platform/frame_driver.h): the page adds only the browser's calls.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "platform/device.h"
#include "platform/frame_driver.h"

namespace lt {

class Clipboard;
class Mixer;

// The program's side of the page: the game, and the page's test hook.
class PageApp : public FrontEndApp {
public:
    // A call of the page's test hook: a JSON request, a JSON answer.
    virtual std::string TestCall(std::string_view request) = 0;
};

struct PageOptions : FrontEndOptions {};

// The folder whose files are kept in the browser's local storage, one key a file: it holds
// what was stored when it opens, and every file renamed into it (the last step of an atomic
// write) or out of it (a damaged save moved aside) is stored or removed at once. What other
// tabs of the game store reaches the folder through the browser's storage event, and every
// write of a kept file first brings the file up to what the storage holds.
std::string OpenSaveFolder();
// Whether the page's `prefers-reduced-motion: reduce` matches (the player asked the system
// for less motion).
bool PrefersReducedMotion();

// The device as the browser reports it: the language of the browser, its platform and model.
Device BrowserDevice();

// Opens outside addresses in a new tab of the browser (mail links in the mail program).
std::unique_ptr<AddressOpener> PageAddressOpener();

// The browser's clipboard ("Copy", "Enter a code") and its share sheet, where it has one.
std::unique_ptr<Clipboard> PageClipboard();

// Vibration and the screen kept awake, through the browser, for the installed game on a phone.
std::unique_ptr<Handheld> PageHandheld();

// The fragment of the page's address, "#c=CODE" for a link that opens a code; empty for none.
std::string PageAddressFragment();

// A seed that differs from page load to page load.
uint64_t PageSeed();

// Frames drawn on the page so far. A screen at rest draws none: the page keeps showing the
// last frame drawn.
int64_t PageFramesDrawn();

// Starts the page's frame loop on the animation frames and returns 0; the loop goes on after
// main has returned. The app, the engines it hands out, the mixer and the sounds outlive the
// page. Sounds still to be made are made one at a time in frames with time to spare, once
// the first frame is on the page (the page has no threads).
int RunPage(PageApp& app, Mixer& mixer, const PageOptions& options);

}  // namespace lt
