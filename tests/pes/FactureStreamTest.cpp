#include "common/ErrorExpectations.h"

#include "pes/FactureStream.h"

#include <gtest/gtest.h>

#include <QMutex>
#include <QMutexLocker>
#include <QStringList>
#include <QThread>
#include <stdexcept>

using namespace pivaro;

namespace {

// Invoices numbered 0 to count - 1, each telling the thread that gives back its memory.
class Invoices
{
public:
    FacturePtr Make(int number)
    {
        const FacturePtr facture(new Facture, [this](Facture* f) {
            const QMutexLocker lock(&mutex_);
            if (QThread::currentThread() != owner_)
                ++droppedElsewhere_;
            delete f;
        });
        facture->NumFacture = QString::number(number);
        return facture;
    }
    int DroppedElsewhere()
    {
        const QMutexLocker lock(&mutex_);
        return droppedElsewhere_;
    }

private:
    QThread* const owner_ = QThread::currentThread();
    QMutex mutex_;
    int droppedElsewhere_ = 0;
};

// What the stream's thread wrote, in order.
struct Written
{
    QMutex mutex;
    QStringList numbers;
    bool onCallersThread = false;

    void Add(const Facture& facture)
    {
        const QMutexLocker lock(&mutex);
        numbers.append(facture.NumFacture);
        onCallersThread = onCallersThread || QThread::currentThread() == caller;
    }

    QThread* const caller = QThread::currentThread();
};

QStringList Numbers(int count)
{
    QStringList numbers;
    for (int i = 0; i < count; ++i)
        numbers.append(QString::number(i));
    return numbers;
}

// Fewer invoices than a batch, and many batches: each is written, in order,
// away from the caller, and its memory given back on the caller's thread.
TEST(FactureStream, WritesEveryInvoiceInOrderOnItsOwnThread)
{
    for (const int count : {0, 1, 3, 1000}) {
        SCOPED_TRACE(count);
        Invoices invoices;
        Written written;
        {
            FactureStream stream([&](const FacturePtr& facture) { written.Add(*facture); });
            for (int i = 0; i < count; ++i)
                EXPECT_TRUE(stream.Add(invoices.Make(i)));
            EXPECT_EQ(stream.Finish(), nullptr);
        }
        EXPECT_EQ(written.numbers, Numbers(count));
        EXPECT_FALSE(written.onCallersThread);
        EXPECT_EQ(invoices.DroppedElsewhere(), 0);
    }
}

// The first failure stops the writing; the caller learns it at the end, and
// from the next invoice it hands over once the failure is known.
TEST(FactureStream, FirstFailureStopsTheWritingAndIsGivenAtTheEnd)
{
    Invoices invoices;
    Written written;
    FactureStream stream([&](const FacturePtr& facture) {
        if (facture->NumFacture == QLatin1String("150"))
            throw std::runtime_error("disque plein");
        written.Add(*facture);
    });
    bool refused = false;
    for (int i = 0; i < 1000; ++i)
        refused = !stream.Add(invoices.Make(i)) || refused;
    const std::exception_ptr failure = stream.Finish();

    ASSERT_NE(failure, nullptr);
    try {
        std::rethrow_exception(failure);
    } catch (const std::runtime_error& e) {
        EXPECT_STREQ(e.what(), "disque plein");
    }
    EXPECT_EQ(written.numbers, Numbers(150));
    // A few batches at most are in flight: the caller is told long before its last invoice.
    EXPECT_TRUE(refused);
}

} // namespace
