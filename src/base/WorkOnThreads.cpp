/*
 * Runs piece 0 on the caller's thread and the others on threads joined before any stored exception
 * is raised again.
 */
#include "base/WorkOnThreads.h"

#include <QScopeGuard>
#include <QThread>
#include <exception>
#include <memory>
#include <vector>

namespace pivaro {

void WorkOnThreads(std::size_t count, const std::function<void(std::size_t)>& work)
{
    if (count == 0)
        return;
    // Sized before a thread starts, so each piece writes only its own slot and needs no lock.
    std::vector<std::exception_ptr> failures(count);
    const auto piece = [&](std::size_t i) {
        try {
            work(i);
        } catch (...) {
            failures[i] = std::current_exception();
        }
    };
    {
        std::vector<std::unique_ptr<QThread>> threads;
        threads.reserve(count - 1);
        // Runs before `threads` is destroyed, even if a start throws.
        const auto joined = qScopeGuard([&] {
            for (const std::unique_ptr<QThread>& thread : threads)
                thread->wait();
        });
        for (std::size_t i = 1; i < count; ++i) {
            threads.emplace_back(QThread::create(piece, i));
            threads.back()->start();
        }
        piece(0);
    }
    for (const std::exception_ptr& failure : failures) {
        if (failure)
            std::rethrow_exception(failure);
    }
}

} // namespace pivaro
