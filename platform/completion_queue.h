// Completions and events of the platform services (game services, advertising), held until
// the frame loop delivers them. A service posts a call with a delay; the engine calls
// Deliver once per frame, on the main thread, and every call that is due by then runs there,
// in the order of due times (ties: the order of posting). A call posted while Deliver runs,
// even with no delay, waits for the next Deliver: nothing is ever delivered inside the call
// that started it.
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

namespace lt {

class CompletionQueue {
public:
    // Due `delaySeconds` after the time of the last Deliver.
    void Post(double delaySeconds, std::function<void()> call);
    // Runs every call due by `now` that was posted before this Deliver began.
    void Deliver(double now);

    bool Empty() const { return items_.empty(); }
    // The time of the last Deliver: the game clock as the service knows it.
    double Now() const { return now_; }

private:
    struct Item {
        double due;
        uint64_t order;
        std::function<void()> call;
    };

    std::vector<Item> items_;
    double now_ = 0.0;
    uint64_t nextOrder_ = 0;
};

}  // namespace lt
