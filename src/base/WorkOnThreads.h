#pragma once
#include <cstddef>
#include <functional>

namespace pivaro {

// Runs work(0) on the calling thread and work(1) to work(count - 1) each on a
// thread of its own, and returns once every one has ended, whatever fails: a
// piece of work may use what the caller holds. The first failure in the
// order of the pieces is raised then.
void WorkOnThreads(std::size_t count, const std::function<void(std::size_t)>& work);

} // namespace pivaro
