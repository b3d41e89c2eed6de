/*
 * Checks that ProgressEvent hands the reported title and value to its connected listeners, with
 * the value held between 0 and 100. A typical test connects a lambda that records its calls in a
 * local container, calls ReportProgress, then compares the record with what was expected. The
 * Subscription returned by Connect decides how long the lambda is called, so tests keep it in a
 * variable: dropping it would end the listening before the report.
 */
#include "base/ProgressEvent.h"
#include "common/ErrorExpectations.h"

#include <gtest/gtest.h>

#include <limits>
#include <vector>

namespace pivaro {
namespace {

TEST(ProgressEvent, ClampsToZeroToHundred)
{
    const struct
    {
        double reported;
        double received;
    } cases[] = {
        {-5.0, 0.0},
        {100.0, 100.0},
        {250.0, 100.0},
        {37.5, 37.5},
        {0.0, 0.0},
        {100.0000001, 100.0},
        {std::numeric_limits<double>::quiet_NaN(), 0.0},
        {-std::numeric_limits<double>::infinity(), 0.0},
        {std::numeric_limits<double>::infinity(), 100.0},
    };
    // NaN compares false with both bounds, so two plain comparisons would let it through; the
    // table expects 0 for it.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.reported);
        ProgressEvent progress;
        std::vector<double> received;
        const Subscription listening =
            progress.Connect([&](const QString&, double value) { received.push_back(value); });
        progress.ReportProgress(QStringLiteral("Analyse fichier CSV"), c.reported);
        ASSERT_EQ(received.size(), 1u);
        EXPECT_EQ(received[0], c.received);
    }
}

TEST(ProgressEvent, PassesTheTitleUnchangedEvenEmpty)
{
    ProgressEvent progress;
    QStringList titles;
    const Subscription listening = progress.Connect([&](const QString& title, double) { titles.append(title); });
    progress.ReportProgress(QStringLiteral("Construction du fichier XML..."), 10);
    progress.ReportProgress(QString(), 20);
    // A null QString compares equal to an empty one, so this shows that the second title arrives
    // empty, not that it stays null.
    EXPECT_EQ(titles, QStringList({"Construction du fichier XML...", ""}));
}

TEST(ProgressEvent, CallsEveryListenerInTurnUntilDisconnected)
{
    ProgressEvent progress;
    QStringList calls;
    Subscription first =
        progress.Connect([&](const QString&, double v) { calls.append(QStringLiteral("a%1").arg(v)); });
    const Subscription second =
        progress.Connect([&](const QString&, double v) { calls.append(QStringLiteral("b%1").arg(v)); });
    progress.ReportProgress(QString(), 1);
    // Cancelling the first listener must leave the second connected: the value 2 reaches only b.
    first.Cancel();
    progress.ReportProgress(QString(), 2);
    EXPECT_EQ(calls, QStringList({"a1", "b1", "b2"}));
}

TEST(ProgressEvent, ASubscriptionMayOutliveItsSource)
{
    QStringList calls;
    // Declared outside the block so that Cancel runs after progress has been destroyed.
    Subscription listening;
    {
        ProgressEvent progress;
        listening = progress.Connect([&](const QString&, double) { calls.append(QStringLiteral("x")); });
        progress.ReportProgress(QString(), 1);
    }
    EXPECT_NO_THROW(listening.Cancel());
    EXPECT_EQ(calls, QStringList({"x"}));
}

TEST(ProgressEvent, AListenerIsCalledNoMoreOnceItsSubscriptionIsGone)
{
    ProgressEvent progress;
    QStringList calls;
    {
        const Subscription listening =
            progress.Connect([&](const QString&, double) { calls.append(QStringLiteral("x")); });
        progress.ReportProgress(QString(), 1);
    }
    progress.ReportProgress(QString(), 2);
    EXPECT_EQ(calls, QStringList({"x"}));
}

TEST(ProgressEvent, WithoutListenersAcceptsTheCall)
{
    ProgressEvent progress;
    EXPECT_NO_THROW(progress.ReportProgress(QString(), 50));
}

} // namespace
} // namespace pivaro
