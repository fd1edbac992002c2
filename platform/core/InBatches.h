#pragma once
// Work on many independent items, shared out among the processors (at most eight): [0, count) cut
// into consecutive batches of `batch` items, each thread taking the next batch as soon as it is done
// with one, so that a thread held up by the system holds up no other. The calling thread works too.
// Only for work whose gain its caller's comment states, with the benchmark that shows it.
#include <cstddef>
#include <functional>

// Runs `work(begin, end)` for every batch and returns when all are done. A count of no more than one
// batch stays on the calling thread. An exception thrown by a batch stops the rest and is raised
// again here once every thread has ended.
void InBatches(size_t count, size_t batch, const std::function<void(size_t begin, size_t end)>& work);

// The same for work whose results are taken in order: `take(begin, end)` runs for each batch on the
// calling thread, in order, as soon as its work is done, while later batches are still worked on.
// The calling thread works on a batch itself whenever the next to take is not done yet. An exception
// thrown by `take` stops the rest as well.
void InOrder(size_t count, size_t batch, const std::function<void(size_t begin, size_t end)>& work,
             const std::function<void(size_t begin, size_t end)>& take);
