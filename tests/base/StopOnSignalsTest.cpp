// Ctrl+C or a termination request asks the run to stop; a second one ends the
// process as usual. Each case runs in a forked child, which the signals end.
#include "base/Platform.h"
#include "base/StopRequest.h"

#include <gtest/gtest.h>

#ifndef _WIN32
#include <csignal>
#include <sys/wait.h>
#include <unistd.h>
#endif

namespace pivaro {
namespace {

#ifndef _WIN32
// The child's exit codes when it is not ended where it should be.
constexpr int kFirstNotAsked = 3;
constexpr int kSecondIgnored = 4;

class StopOnSignalsTest : public ::testing::TestWithParam<int>
{};

TEST_P(StopOnSignalsTest, FirstSignalAsksTheStopAndTheSecondEndsTheProcess)
{
    const int signalNumber = GetParam();
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        StopRequest stop;
        const Platform::StopOnSignals onSignals(stop);
        ::raise(signalNumber);
        if (!stop.IsRequested())
            ::_exit(kFirstNotAsked);
        ::raise(signalNumber);
        ::_exit(kSecondIgnored);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_FALSE(WIFEXITED(status)) << "the child went on, exit code " << WEXITSTATUS(status);
    ASSERT_TRUE(WIFSIGNALED(status));
    EXPECT_EQ(WTERMSIG(status), signalNumber);
}

INSTANTIATE_TEST_SUITE_P(Signals, StopOnSignalsTest, ::testing::Values(SIGINT, SIGTERM),
                         [](const ::testing::TestParamInfo<int>& info) {
                             return std::string(info.param == SIGINT ? "Interrupt" : "Terminate");
                         });
#endif

} // namespace
} // namespace pivaro
