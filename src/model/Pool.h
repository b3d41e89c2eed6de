#pragma once
#include <array>
#include <cstddef>
#include <memory>

namespace pivaro {

// Makes objects of T in blocks: one allocation, and one count of holders, for
// many small objects that live and die together, as the lines and invoices of
// a statement do. Each object is held by a shared_ptr like any other; the
// memory of its block goes with the last holder of any object of the block.
template <class T, std::size_t kBlock = 256> class Pool
{
public:
    // A new object, made as `T()` makes it.
    std::shared_ptr<T> Make()
    {
        if (!block_ || used_ == kBlock) {
            block_ = std::make_shared<std::array<T, kBlock>>();
            used_ = 0;
        }
        return std::shared_ptr<T>(block_, &(*block_)[used_++]);
    }

private:
    std::shared_ptr<std::array<T, kBlock>> block_;
    std::size_t used_ = 0;
};

} // namespace pivaro
