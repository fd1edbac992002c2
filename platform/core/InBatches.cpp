/*
 * Runs the batches of [0, count) on up to eight threads, the calling thread among them, and passes
 * each batch's range to `take` on the calling thread, in batch order. Helpers and the caller draw
 * batch numbers from one shared counter. A done flag for each batch lets the caller take batch k
 * only after its work has ended. The first exception from work or take is kept, stops further
 * drawing, and is raised once every helper is joined.
 */
#include "platform/core/InBatches.h"
#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <exception>
#include <memory>
#include <mutex>
#include <system_error>
#include <thread>
#include <vector>

namespace {
// At least one, since hardware_concurrency may report 0, and at most eight.
size_t Processors() {
    return std::min<size_t>(std::max(1u, std::thread::hardware_concurrency()), 8);
}
} // namespace

void InBatches(size_t count, size_t batch, const std::function<void(size_t begin, size_t end)>& work) {
    InOrder(count, batch, work, [](size_t, size_t) {});
}

void InOrder(size_t count, size_t batch, const std::function<void(size_t begin, size_t end)>& work,
             const std::function<void(size_t begin, size_t end)>& take) {
    batch = std::max<size_t>(batch, 1);
    // Rounded up: count 10 with batch 4 gives 3 batches, [0,4) [4,8) [8,10), and count 0 gives
    // none.
    const size_t batches = (count + batch - 1) / batch;
    auto begin = [&](size_t b) { return b * batch; };
    auto end = [&](size_t b) { return std::min(count, (b + 1) * batch); };
    // The caller counts as one worker, so one fewer helper is started: 20 batches on 8 processors
    // give 7 helpers, while one batch or none gives 0 and runs inline.
    const size_t helpers = std::min(Processors(), batches) - (batches > 0);
    if (helpers == 0) {
        for (size_t b = 0; b < batches; ++b) {
            work(begin(b), end(b));
            take(begin(b), end(b));
        }
        return;
    }
    std::atomic<size_t> next{0}; // the next batch to work on
    std::unique_ptr<std::atomic<bool>[]> done(new std::atomic<bool>[batches]);
    for (size_t b = 0; b < batches; ++b)
        done[b] = false;
    std::atomic<bool> stop{false};
    std::exception_ptr failed;
    std::mutex mutex;
    std::condition_variable finished; // a batch is done, or the work stops
    // Called only from a catch block; keeps the first exception alone and makes every loop stop
    // drawing batches.
    auto halt = [&] {
        const std::lock_guard<std::mutex> lock(mutex);
        if (!failed) failed = std::current_exception();
        stop = true;
    };
    auto workOn = [&](size_t b) {
        try {
            work(begin(b), end(b));
        } catch (...) {
            halt();
        }
        {
            const std::lock_guard<std::mutex> lock(mutex);
            // Set even when the work threw, and set under the mutex so the caller cannot miss it
            // between checking the flag and going to sleep.
            done[b] = true;
        }
        finished.notify_all();
    };
    auto help = [&] {
        for (size_t b; !stop && (b = next++) < batches;)
            workOn(b);
    };
    std::vector<std::thread> threads;
    threads.reserve(helpers);
    for (size_t i = 0; i < helpers; ++i) {
        try {
            threads.emplace_back(help);
        } catch (const std::system_error&) {
            break; // no thread to be had: fewer do the work
        }
    }
    // While the batch to take next is unfinished, the caller works on an undrawn batch instead of
    // sleeping, and waits only when none is left.
    for (size_t taken = 0; taken < batches && !stop;) {
        if (done[taken]) {
            try {
                take(begin(taken), end(taken));
            } catch (...) {
                halt();
            }
            ++taken;
        } else if (const size_t b = next++; b < batches) {
            workOn(b);
        } else {
            std::unique_lock<std::mutex> lock(mutex);
            finished.wait(lock, [&] { return done[taken] || stop; });
        }
    }
    // Keeps helpers from drawing more batches after a failure; batches already running finish
    // before the join.
    stop = true;
    for (std::thread& t : threads)
        t.join();
    if (failed) std::rethrow_exception(failed);
}
