// The first pixel of a launched program's window on the X screen. Only Xlib here: its
// macros would clash with the game's names.
#include "tools/bench/first_pixel.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

extern char** environ;

namespace lt {

// The screen's centre pixel, where a centred window shows, read from the X server.
namespace {

double MonotonicSeconds() {
    timespec t{};
    clock_gettime(CLOCK_MONOTONIC, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

class ScreenCentre {
public:
    // A loaded X server refuses a connection now and then: tried a few times.
    ScreenCentre() {
        for (int i = 0; i < 5 && display_ == nullptr; ++i) {
            if (i > 0) usleep(25000u << i);
            display_ = XOpenDisplay(nullptr);
        }
    }
    ~ScreenCentre() {
        if (display_ != nullptr) XCloseDisplay(display_);
    }
    ScreenCentre(const ScreenCentre&) = delete;
    ScreenCentre& operator=(const ScreenCentre&) = delete;

    bool Ok() const { return display_ != nullptr; }
    unsigned long Pixel() const {
        const Window root = DefaultRootWindow(display_);
        const int x = DisplayWidth(display_, DefaultScreen(display_)) / 2;
        const int y = DisplayHeight(display_, DefaultScreen(display_)) / 2;
        XImage* image = XGetImage(display_, root, x, y, 1, 1, AllPlanes, ZPixmap);
        if (image == nullptr) return 0;
        const unsigned long pixel = XGetPixel(image, 0, 0);
        XDestroyImage(image);
        return pixel;
    }

private:
    Display* display_ = nullptr;
};

}  // namespace

// Launches a program and polls the screen until its window's first pixel shows there; the
// wall time from the launch to it. The program is ended once it has shown.
bool TimeFirstPixel(const std::vector<std::string>& command, double* seconds, std::string* error) {
    ScreenCentre screen;
    if (!screen.Ok()) {
        *error = "cannot read the X screen";
        return false;
    }
    const unsigned long before = screen.Pixel();
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    std::vector<char*> argv;
    for (const std::string& a : command) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    pid_t pid = 0;
    const double start = MonotonicSeconds();
    const int spawned = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0) {
        *error = "cannot launch " + command[0];
        return false;
    }
    bool shown = false;
    while (MonotonicSeconds() - start < 20.0) {
        if (screen.Pixel() != before) {
            shown = true;
            break;
        }
        int status = 0;
        if (waitpid(pid, &status, WNOHANG) == pid) {
            pid = 0;
            break;
        }
    }
    *seconds = MonotonicSeconds() - start;
    if (pid != 0) {
        kill(pid, SIGTERM);
        waitpid(pid, nullptr, 0);
    }
    // The window is gone from the screen before the next launch looks at it.
    for (int i = 0; i < 200 && screen.Pixel() != before; ++i) usleep(5000);
    if (!shown) *error = command[0] + " showed nothing on the screen";
    return shown;
}

}  // namespace lt
