/*
 * Splits [0, count) into nearly equal consecutive parts, one per thread, runs part 0 on the
 * calling thread and joins the rest. Each part's exception goes into its own slot, so no lock is
 * needed, and the slots are checked in part order afterwards.
 */
#include "platform/core/InParts.h"
#include <algorithm>
#include <exception>
#include <system_error>
#include <thread>
#include <vector>

void InParts(size_t count, size_t minPart,
             const std::function<void(size_t part, size_t begin, size_t end)>& work) {
    const size_t processors = std::max(1u, std::thread::hardware_concurrency());
    // count 100, minPart 30 and 8 processors give 100/30 = 3 parts, with bounds 0, 33, 66 and 100
    // from count*part/parts.
    const size_t parts =
        std::clamp<size_t>(count / std::max<size_t>(minPart, 1), 1, std::min<size_t>(processors, 8));
    if (parts == 1) {
        work(0, 0, count);
        return;
    }
    std::vector<std::exception_ptr> failed(parts);
    auto run = [&](size_t part) {
        try {
            work(part, count * part / parts, count * (part + 1) / parts);
        } catch (...) {
            failed[part] = std::current_exception();
        }
    };
    std::vector<std::thread> threads;
    threads.reserve(parts - 1);
    for (size_t part = 1; part < parts; ++part) {
        try {
            threads.emplace_back(run, part);
        } catch (const std::system_error&) {
            run(part); // no thread to be had: this one does the part
        }
    }
    run(0);
    for (std::thread& t : threads) t.join();
    for (const std::exception_ptr& e : failed)
        if (e) std::rethrow_exception(e);
}
