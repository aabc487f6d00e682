#pragma once

#include <cstddef>
#include <functional>

namespace kit {

// Runs work(i) for every i in [0, count) on up to `threads` threads (the
// calling one among them; 0 means one per processor) and returns when all
// are done. Items are handed out in index order, one at a time, so a slow
// item does not hold up the rest. The first exception thrown by an item is
// rethrown here once every thread has stopped; items not yet started are
// then skipped.
void parallelFor(size_t count, const std::function<void(size_t)>& work, unsigned threads = 0);

}  // namespace kit
