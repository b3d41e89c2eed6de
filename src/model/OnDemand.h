#pragma once
#include <memory>

namespace pivaro {

// A part of an object that most objects never need: made when first asked
// for, copied with the object, absent (one pointer) until then.
template <class T> class OnDemand
{
public:
    OnDemand() = default;
    OnDemand(const OnDemand& other) : part_(other.part_ ? std::make_unique<T>(*other.part_) : nullptr) {}
    OnDemand& operator=(const OnDemand& other)
    {
        if (this != &other)
            part_ = other.part_ ? std::make_unique<T>(*other.part_) : nullptr;
        return *this;
    }
    OnDemand(OnDemand&&) noexcept = default;
    OnDemand& operator=(OnDemand&&) noexcept = default;
    ~OnDemand() = default;

    // The part, made now if it was not.
    T& Get()
    {
        if (!part_)
            part_ = std::make_unique<T>();
        return *part_;
    }
    // The part, or nullptr while it was never asked for.
    const T* Find() const { return part_.get(); }

private:
    std::unique_ptr<T> part_;
};

} // namespace pivaro
