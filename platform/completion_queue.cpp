#include "platform/completion_queue.h"

#include <algorithm>
#include <utility>

namespace lt {

namespace {

// Absorbs float rounding of frame times: a call due at 0.5 s is due in the frame at 0.5 s.
constexpr double kTimeEpsilon = 1e-6;

}  // namespace

void CompletionQueue::Post(double delaySeconds, std::function<void()> call) {
    const double delay = delaySeconds > 0.0 ? delaySeconds : 0.0;
    items_.push_back({now_ + delay, nextOrder_++, std::move(call)});
}

void CompletionQueue::Deliver(double now) {
    now_ = now;
    // Take out what is due before running any of it, so that what the calls post waits.
    std::vector<Item> due;
    for (auto it = items_.begin(); it != items_.end();) {
        if (it->due <= now + kTimeEpsilon) {
            due.push_back(std::move(*it));
            it = items_.erase(it);
        } else {
            ++it;
        }
    }
    std::stable_sort(due.begin(), due.end(), [](const Item& a, const Item& b) {
        return a.due != b.due ? a.due < b.due : a.order < b.order;
    });
    for (Item& item : due) {
        if (item.call) item.call();
    }
}

}  // namespace lt
