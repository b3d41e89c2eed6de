#pragma once
#include <atomic>

namespace pivaro {

// A request to stop long work, made from any thread and read by the work
// between two of its steps (a parse between two lines).
class StopRequest
{
public:
    void Request() noexcept { requested_.store(true, std::memory_order_relaxed); }
    void Clear() noexcept { requested_.store(false, std::memory_order_relaxed); }
    bool IsRequested() const noexcept { return requested_.load(std::memory_order_relaxed); }

private:
    std::atomic<bool> requested_{false};
};

} // namespace pivaro
