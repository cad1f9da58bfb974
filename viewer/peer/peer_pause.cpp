#include "viewer/peer/peer_pause.h"

#include <algorithm>
#include <thread>

namespace kestrel {

void ServingPause::pause(std::chrono::milliseconds duration) {
    using Clock = std::chrono::steady_clock;
    // Short enough that a peer's send is answered with little delay.
    constexpr std::chrono::milliseconds kStep{2};
    const Clock::time_point deadline = Clock::now() + duration;
    for (;;) {
        transport_.dispatchPending();
        const auto left = deadline - Clock::now();
        if (left <= Clock::duration::zero()) {
            return;
        }
        std::this_thread::sleep_for(
            std::min<Clock::duration>(left, std::chrono::duration_cast<Clock::duration>(kStep)));
    }
}

}  // namespace kestrel
