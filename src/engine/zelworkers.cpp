#include "zelworkers_p.h"

#include <QGlobalStatic>
#include <QThread>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <deque>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace
{
// Plain standard threads, mutexes and condition variables: every hand-over
// is one that race checkers see.
class Pool
{
public:
    ~Pool()
    {
        {
            const std::lock_guard<std::mutex> lock(m_mutex);
            m_stopping = true;
        }
        m_wake.notify_all();
        for (std::thread &t : m_threads) {
            t.join();
        }
    }

    void start(std::function<void()> task)
    {
        {
            const std::lock_guard<std::mutex> lock(m_mutex);
            m_tasks.push_back(std::move(task));
            // A thread more while there is more to do than idle threads.
            if (m_tasks.size() > m_idle && m_threads.size() + 1 < size_t(ZelWorkers::count())) {
                m_threads.emplace_back([this] {
                    run();
                });
            }
        }
        m_wake.notify_one();
    }

private:
    void run()
    {
        std::unique_lock<std::mutex> lock(m_mutex);
        for (;;) {
            ++m_idle;
            m_wake.wait(lock, [this] {
                return m_stopping || !m_tasks.empty();
            });
            --m_idle;
            if (m_tasks.empty()) {
                return; // stopping
            }
            std::function<void()> task = std::move(m_tasks.front());
            m_tasks.pop_front();
            lock.unlock();
            task();
            lock.lock();
        }
    }

    std::mutex m_mutex;
    std::condition_variable m_wake;
    std::deque<std::function<void()>> m_tasks;
    std::vector<std::thread> m_threads;
    size_t m_idle = 0;
    bool m_stopping = false;
};

Q_GLOBAL_STATIC(Pool, pool)
}

int ZelWorkers::count()
{
#ifdef ZEL_WORKERS_MOST
    constexpr int most = ZEL_WORKERS_MOST; // the fuzz build
#else
    constexpr int most = 16;
#endif
    return std::clamp(QThread::idealThreadCount(), 1, most);
}

// It waits only for work under way: a worker that the system starts late
// finds nothing left and touches only the shared counters, which it holds
// on to.
void ZelWorkers::run(size_t tasks, const std::function<void(size_t)> &work)
{
    if (tasks <= 1) {
        if (tasks == 1) {
            work(size_t(0));
        }
        return;
    }
    struct Shared {
        std::atomic<size_t> next{0};
        std::atomic<size_t> pending{0};
        std::mutex mutex;
        std::condition_variable doneChanged;
        bool done = false;
        const std::function<void(size_t)> *work = nullptr;
        size_t count = 0;
        void drain()
        {
            for (size_t k = next++; k < count; k = next++) {
                (*work)(k);
                if (--pending == 0) {
                    {
                        const std::lock_guard<std::mutex> lock(mutex);
                        done = true;
                    }
                    doneChanged.notify_all();
                }
            }
        }
    };
    auto shared = std::make_shared<Shared>();
    shared->pending = tasks;
    shared->work = &work;
    shared->count = tasks;
    Pool *workers = pool(); // none once the program is ending
    const int helpers = workers ? int(std::min<size_t>(tasks, size_t(count()))) - 1 : 0;
    for (int h = 0; h < helpers; ++h) {
        workers->start([shared] {
            shared->drain();
        });
    }
    shared->drain();
    std::unique_lock<std::mutex> lock(shared->mutex);
    shared->doneChanged.wait(lock, [&shared] {
        return shared->done;
    });
}
