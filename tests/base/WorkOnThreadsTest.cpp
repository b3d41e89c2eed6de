#include "base/WorkOnThreads.h"

#include <QThread>
#include <gtest/gtest.h>

#include <atomic>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

namespace pivaro {
namespace {

// Each piece once, the first on the caller's thread and each other on one of
// its own, all ended on return.
TEST(WorkOnThreads, RunsEachPieceOnceAndWaitsForAll)
{
    for (const std::size_t count : {std::size_t(0), std::size_t(1), std::size_t(5)}) {
        SCOPED_TRACE(count);
        std::vector<QThread*> ranOn(count, nullptr);
        std::atomic<int> ended = 0;
        WorkOnThreads(count, [&](std::size_t i) {
            QThread::msleep(i == 0 ? 0 : 20); // the others end after the caller's
            ranOn[i] = QThread::currentThread();
            ++ended;
        });
        EXPECT_EQ(ended, static_cast<int>(count));
        if (count > 0) {
            EXPECT_EQ(ranOn[0], QThread::currentThread());
        }
        EXPECT_EQ(std::set<QThread*>(ranOn.begin(), ranOn.end()).size(), count);
    }
}

// Pieces that fail: the others still end before it returns, and the failure
// raised is the first in the pieces' order, whichever failed first.
TEST(WorkOnThreads, RaisesTheFirstFailureInOrderOnceAllHaveEnded)
{
    std::atomic<int> ended = 0;
    try {
        WorkOnThreads(4, [&](std::size_t i) {
            if (i == 3)
                throw std::runtime_error("pièce 3");
            if (i == 1) {
                QThread::msleep(50);
                ++ended;
                throw std::runtime_error("pièce 1");
            }
            QThread::msleep(50);
            ++ended;
        });
        ADD_FAILURE() << "no failure raised";
    } catch (const std::runtime_error& e) {
        EXPECT_EQ(std::string(e.what()), "pièce 1");
    }
    EXPECT_EQ(ended, 3);
}

} // namespace
} // namespace pivaro
