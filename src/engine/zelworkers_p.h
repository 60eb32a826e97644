#ifndef ZELWORKERS_P_H
#define ZELWORKERS_P_H

#include <cstddef>
#include <functional>

/**
 * The engine's worker threads: a few of its own (one a core, at most 16),
 * started when first needed and kept, so that long scans, sorts and bulk
 * insertions can share work out without the cost of starting threads, and
 * the application's global thread pool stays free.
 */
namespace ZelWorkers
{
/** How many threads a task shared out can run on at once, this one included. */
int count();

/**
 * Runs @p work(k) for every k below @p tasks, on this thread and the
 * workers, and returns when all are done. The tasks must not share anything
 * they write.
 */
void run(size_t tasks, const std::function<void(size_t)> &work);
}

#endif // ZELWORKERS_P_H
