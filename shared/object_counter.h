#pragma once
// The one process-wide counter from which every Mesh and every ImageBuffer
// takes its id, so that mesh ids and image ids never collide in a run.

#include <cstdint>

namespace kestrel {

// The next id to be handed out (0 at start-up).
inline int32_t& objectCounter() {
    static int32_t counter = 0;
    return counter;
}

// Returns the current value and advances the counter.
inline int32_t takeObjectId() {
    return objectCounter()++;
}

}  // namespace kestrel
