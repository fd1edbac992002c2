#pragma once
// Work on many independent items, shared out among the processors: [0, count) cut into consecutive
// parts, each part on its own thread (the first on the calling thread). Only for work whose gain its
// caller's comment states, with the benchmark that shows it.
#include <cstddef>
#include <functional>

// Runs `work(part, begin, end)` for each part and returns when every part is done. There is a part a
// processor (at most eight), each at least `minPart` items long, so that a small count stays on the
// calling thread as part 0. An exception thrown by a part is raised again here, the first part's
// first, once every part has ended.
void InParts(size_t count, size_t minPart,
             const std::function<void(size_t part, size_t begin, size_t end)>& work);
