#pragma once
#include <functional>
#include <map>
#include <memory>
#include <utility>
#include <vector>

namespace pivaro {

// A listener's registration with an event source. It removes the listener
// when it is destroyed, so a registration cannot outlive its listener; it may
// outlive the source harmlessly.
class [[nodiscard]] Subscription
{
public:
    Subscription() = default;
    explicit Subscription(std::function<void()> cancel) : cancel_(std::move(cancel)) {}
    ~Subscription() { Cancel(); }
    Subscription(Subscription&& other) noexcept : cancel_(std::exchange(other.cancel_, nullptr)) {}
    Subscription& operator=(Subscription&& other) noexcept
    {
        if (this != &other) {
            Cancel();
            cancel_ = std::exchange(other.cancel_, nullptr);
        }
        return *this;
    }
    Subscription(const Subscription&) = delete;
    Subscription& operator=(const Subscription&) = delete;

    // Removes the listener now; later calls do nothing.
    void Cancel()
    {
        if (cancel_)
            std::exchange(cancel_, nullptr)();
    }

private:
    std::function<void()> cancel_;
};

// The listeners of an event source, in the order they were added.
template <class T> class SubscriberList
{
public:
    Subscription Add(T item)
    {
        const int id = state_->nextId++;
        state_->items.emplace(id, std::move(item));
        return Subscription([weak = std::weak_ptr<State>(state_), id] {
            if (const auto state = weak.lock())
                state->items.erase(id);
        });
    }

    // A listener that is null or already held gets an empty subscription.
    Subscription AddOnce(T item)
    {
        if (!item || Contains(item))
            return Subscription();
        return Add(std::move(item));
    }

    // A copy, so that a listener may come or go while an event is raised.
    std::vector<T> Snapshot() const
    {
        std::vector<T> items;
        items.reserve(state_->items.size());
        for (const auto& entry : state_->items)
            items.push_back(entry.second);
        return items;
    }

private:
    bool Contains(const T& item) const
    {
        for (const auto& entry : state_->items)
            if (entry.second == item)
                return true;
        return false;
    }

    struct State
    {
        std::map<int, T> items;
        int nextId = 1;
    };
    std::shared_ptr<State> state_ = std::make_shared<State>();
};

} // namespace pivaro
