#include "pes/FactureStream.h"

#include <gtest/gtest.h>

#include <QMutex>
#include <QMutexLocker>
#include <QSet>
#include <QStringList>
#include <QThread>
#include <QWaitCondition>
#include <atomic>
#include <stdexcept>

using namespace pivaro;

namespace {

constexpr int kBatch = static_cast<int>(FactureStream::BatchSize);
// Many batches of invoices.
constexpr int kMany = 16 * kBatch;
// A few batches: fewer than may be in flight at once.
constexpr int kFew = 3 * kBatch + kBatch / 8;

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
            --alive_;
            delete f;
        });
        const QMutexLocker lock(&mutex_);
        ++alive_;
        facture->NumFacture = QString::number(number);
        return facture;
    }
    int DroppedElsewhere()
    {
        const QMutexLocker lock(&mutex_);
        return droppedElsewhere_;
    }
    int Alive()
    {
        const QMutexLocker lock(&mutex_);
        return alive_;
    }

private:
    QThread* const owner_ = QThread::currentThread();
    QMutex mutex_;
    int droppedElsewhere_ = 0;
    int alive_ = 0;
};

// Until it opens, a thread waits at the gate.
class Gate
{
public:
    void Open()
    {
        const QMutexLocker lock(&mutex_);
        open_ = true;
        opened_.wakeAll();
    }
    void Wait()
    {
        QMutexLocker lock(&mutex_);
        while (!open_)
            opened_.wait(&mutex_);
    }

private:
    QMutex mutex_;
    QWaitCondition opened_;
    bool open_ = false;
};

// What the pool made and wrote: the invoices' numbers in the order written,
// the threads that made them, and whether two writes ever overlapped.
class Recorder
{
public:
    // Makes a batch as the producer does: each invoice's text, and a totals
    // entry for it; fails at the invoice numbered `failAt`.
    FactureStream::Make NewMake(int failAt = -1)
    {
        return [this, failAt](FactureStream::Batch& batch) {
            NoteMaker();
            for (const FacturePtr& facture : batch.factures) {
                if (facture->NumFacture == QString::number(failAt))
                    throw std::runtime_error("facture " + facture->NumFacture.toStdString());
                batch.text.Utf8(facture->NumFacture);
                batch.text.Raw(";");
                batch.totals.emplace_back();
            }
        };
    }
    FactureStream::Write NewWrite()
    {
        return [this](FactureStream::Batch& batch) {
            if (writing_.fetch_add(1) != 0)
                overlapped_ = true;
            const QMutexLocker lock(&mutex_);
            for (std::size_t i = 0; i < batch.totals.size(); ++i)
                told_.append(batch.factures[i]->NumFacture);
            if (!batch.failure)
                text_ += QString::fromUtf8(batch.text.Bytes());
            onCaller_ = onCaller_ || QThread::currentThread() == caller_;
            writing_.fetch_sub(1);
        };
    }

    QStringList Told()
    {
        const QMutexLocker lock(&mutex_);
        return told_;
    }
    // The numbers of the text written, in its order.
    QStringList Text()
    {
        const QMutexLocker lock(&mutex_);
        QStringList numbers = text_.split(QLatin1Char(';'));
        numbers.removeLast();
        return numbers;
    }
    qsizetype Makers()
    {
        const QMutexLocker lock(&mutex_);
        return makers_.size();
    }
    bool OnCallersThread()
    {
        const QMutexLocker lock(&mutex_);
        return onCaller_;
    }
    bool Overlapped() const { return overlapped_; }

private:
    void NoteMaker()
    {
        const QMutexLocker lock(&mutex_);
        makers_.insert(QThread::currentThread());
        onCaller_ = onCaller_ || QThread::currentThread() == caller_;
    }

    QThread* const caller_ = QThread::currentThread();
    QMutex mutex_;
    QStringList told_;
    QString text_;
    QSet<QThread*> makers_;
    bool onCaller_ = false;
    std::atomic<int> writing_ = 0;
    std::atomic<bool> overlapped_ = false;
};

QStringList Numbers(int count)
{
    QStringList numbers;
    for (int i = 0; i < count; ++i)
        numbers.append(QString::number(i));
    return numbers;
}

std::string Message(const std::exception_ptr& failure)
{
    try {
        std::rethrow_exception(failure);
    } catch (const std::exception& e) {
        return e.what();
    }
}

// Fewer invoices than a batch, and many batches on one thread or several:
// each is written once, in order, one batch at a time, away from the caller,
// and its memory given back on the caller's thread.
TEST(FactureStream, WritesEveryInvoiceInOrderAwayFromTheCaller)
{
    for (const int threads : {1, 3}) {
        for (const int count : {0, 1, 3, kMany}) {
            SCOPED_TRACE(testing::Message() << threads << " threads, " << count << " invoices");
            Invoices invoices;
            Recorder recorder;
            {
                FactureStream stream([&] { return recorder.NewMake(); }, recorder.NewWrite(), threads);
                for (int i = 0; i < count; ++i)
                    EXPECT_TRUE(stream.Add(invoices.Make(i)));
                EXPECT_EQ(stream.Finish(), nullptr);
            }
            EXPECT_EQ(recorder.Told(), Numbers(count));
            EXPECT_EQ(recorder.Text(), Numbers(count));
            EXPECT_FALSE(recorder.OnCallersThread());
            EXPECT_FALSE(recorder.Overlapped());
            EXPECT_LE(recorder.Makers(), threads);
            EXPECT_EQ(invoices.DroppedElsewhere(), 0);
            EXPECT_EQ(invoices.Alive(), 0);
        }
    }
}

// The first batch is made last: the others wait for it, and the file keeps its order.
TEST(FactureStream, BatchMadeLateIsWrittenInItsTurn)
{
    Invoices invoices;
    Recorder recorder;
    Gate laterMade;
    std::atomic<int> made = 0;
    const auto newMake = [&] {
        return [&, make = recorder.NewMake()](FactureStream::Batch& batch) {
            if (batch.factures.front()->NumFacture == QLatin1String("0"))
                laterMade.Wait();
            make(batch);
            if (++made == 2)
                laterMade.Open();
        };
    };
    FactureStream stream(newMake, recorder.NewWrite(), 2);
    for (int i = 0; i < kMany; ++i)
        stream.Add(invoices.Make(i));
    EXPECT_EQ(stream.Finish(), nullptr);

    EXPECT_EQ(recorder.Text(), Numbers(kMany));
    EXPECT_EQ(recorder.Told(), Numbers(kMany));
    EXPECT_EQ(recorder.Makers(), 2);
}

// An invoice that cannot be made stops the writing: the invoices before it
// are told, none after, and the caller learns the failure at the end, and
// from the next invoice it hands over once the failure is known.
TEST(FactureStream, FailureOfAMakingIsGivenAtTheEnd)
{
    for (const int threads : {1, 3}) {
        SCOPED_TRACE(threads);
        Invoices invoices;
        Recorder recorder;
        bool refused = false;
        std::exception_ptr failure;
        {
            FactureStream stream([&] { return recorder.NewMake(150); }, recorder.NewWrite(), threads);
            for (int i = 0; i < kMany; ++i)
                refused = !stream.Add(invoices.Make(i)) || refused;
            failure = stream.Finish();
        }
        ASSERT_NE(failure, nullptr);
        EXPECT_EQ(Message(failure), "facture 150");
        EXPECT_EQ(recorder.Told(), Numbers(150));
        // A few batches at most are in flight: the caller is told long before its last invoice.
        EXPECT_TRUE(refused);
        EXPECT_EQ(invoices.DroppedElsewhere(), 0);
        EXPECT_EQ(invoices.Alive(), 0);
    }
}

// Two batches fail, the later one first: the failure given is the one met
// first in the file's order.
TEST(FactureStream, FirstFailureInTheFilesOrderIsGiven)
{
    Invoices invoices;
    Recorder recorder;
    Gate laterFailed;
    const auto newMake = [&] {
        return [&, make = recorder.NewMake()](FactureStream::Batch& batch) {
            const bool first = batch.factures.front()->NumFacture == QLatin1String("0");
            const bool last = batch.factures.back()->NumFacture == QString::number(kFew - 1);
            if (first) {
                if (!last)
                    laterFailed.Wait();
                throw std::runtime_error("premier lot");
            }
            if (last) {
                laterFailed.Open();
                throw std::runtime_error("dernier lot");
            }
            make(batch);
        };
    };
    // The last batch is made while the first waits: three threads, and every batch in flight.
    FactureStream stream(newMake, recorder.NewWrite(), 3);
    for (int i = 0; i < kFew; ++i)
        stream.Add(invoices.Make(i));
    const std::exception_ptr failure = stream.Finish();

    ASSERT_NE(failure, nullptr);
    EXPECT_EQ(Message(failure), "premier lot");
    EXPECT_TRUE(recorder.Told().isEmpty());
}

// A write that fails (a full disk) stops the others.
TEST(FactureStream, FailureOfAWriteStopsTheWriting)
{
    Invoices invoices;
    Recorder recorder;
    int writes = 0;
    const FactureStream::Write write = [&, record = recorder.NewWrite()](FactureStream::Batch& batch) {
        if (++writes == 3)
            throw std::runtime_error("disque plein");
        record(batch);
    };
    FactureStream stream([&] { return recorder.NewMake(); }, write, 3);
    for (int i = 0; i < kMany; ++i)
        stream.Add(invoices.Make(i));
    const std::exception_ptr failure = stream.Finish();

    ASSERT_NE(failure, nullptr);
    EXPECT_EQ(Message(failure), "disque plein");
    EXPECT_EQ(writes, 3);
    const QStringList told = recorder.Told();
    EXPECT_EQ(told, Numbers(static_cast<int>(told.size())));
    EXPECT_LT(told.size(), kMany);
}

// A stream dropped on the way (a stop, a failure of the reading) ends at once
// with the batches under way: what it wrote is the start of the file, and
// every invoice's memory goes back on the caller's thread.
TEST(FactureStream, StreamDroppedOnTheWayStopsAndGivesTheInvoicesBack)
{
    Invoices invoices;
    Recorder recorder;
    Gate dropped;
    std::atomic<int> made = 0;
    {
        const auto newMake = [&] {
            return [&, make = recorder.NewMake()](FactureStream::Batch& batch) {
                // The first batches are made; those after wait until the stream is being dropped.
                if (++made > 2)
                    dropped.Wait();
                make(batch);
            };
        };
        FactureStream stream(newMake, recorder.NewWrite(), 2);
        for (int i = 0; i < kFew; ++i)
            stream.Add(invoices.Make(i));
        dropped.Open();
    }
    // Those never handed over in a batch are dropped unwritten.
    const QStringList told = recorder.Told();
    EXPECT_EQ(told, Numbers(static_cast<int>(told.size())));
    EXPECT_LT(told.size(), kFew);
    EXPECT_EQ(recorder.Text(), told);
    EXPECT_EQ(invoices.Alive(), 0);
    EXPECT_EQ(invoices.DroppedElsewhere(), 0);
}

} // namespace
