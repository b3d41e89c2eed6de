#pragma once
#include "model/Facture.h"
#include "pes/PesXmlElements.h"
#include "pes/PesXmlText.h"

#include <QMutex>
#include <QWaitCondition>
#include <atomic>
#include <deque>
#include <exception>
#include <functional>
#include <map>
#include <memory>
#include <vector>

class QThread;

namespace pivaro {

// Makes the text of the invoices handed over on a small pool of threads while
// the caller goes on reading the statement, and writes it in the order the
// invoices came. Invoices travel in batches; the text of a batch is made by
// one thread of the pool into the batch's own buffer, then written when every
// batch before it is, by whichever thread of the pool is free. A few batches
// at a time are in flight; they come back once written so that the invoices'
// memory is given back on the caller's thread, where it was taken, and the
// batch's buffers serve again.
class FactureStream
{
public:
    struct Batch
    {
        std::vector<FacturePtr> factures;
        // Made by the pool: the text of every invoice made, in one buffer
        // (grown once, emptied at once), and each one's totals as written.
        XmlText text;
        std::vector<PesXmlElements::WrittenTotals> totals;
        PesXmlElements::CutTexts cuts; // the texts of the batch cut to their PES length
        // The making stopped at the invoice after the last of `totals`.
        std::exception_ptr failure;
    };
    // Makes a batch's text; each thread of the pool has one of its own (it
    // may keep what it wrote), made and dropped on the caller's thread.
    using Make = std::function<void(Batch& batch)>;
    // Writes a made batch, on a thread of the pool, one batch at a time in
    // the order of the invoices; once a batch failed, nothing more is written.
    using Write = std::function<void(Batch& batch)>;

    // Invoices per batch: each thread works a while between two meetings, and
    // the caller wakes one seldom enough that it hardly waits on it (256
    // against 64: a tenth less time on a million lines, the same memory).
    static constexpr std::size_t BatchSize = 256;

    // `threads` is held to at least one.
    FactureStream(const std::function<Make()>& newMake, Write write, int threads);
    // Waits for the invoices under way; those not yet written are dropped.
    ~FactureStream();
    FactureStream(const FactureStream&) = delete;
    FactureStream& operator=(const FactureStream&) = delete;

    // Threads for the pool on this machine: one for each core beside the
    // caller's, at least one, a few at most.
    static int PoolThreads();

    // Hands an invoice over; false once a batch has failed.
    bool Add(FacturePtr facture);
    // Waits until every invoice handed over is written: the first failure in
    // the order of the invoices (of a making or of a writing), or null.
    std::exception_ptr Finish();

private:
    using Number = std::uint64_t;
    void Run(std::size_t worker);
    // Made: writes it when its turn comes, with every made batch after it
    // whose turn follows, unless another thread is writing them. Under the mutex.
    void Made(Number number, Batch batch, QMutexLocker<QMutex>& lock);
    // Hands the batch being filled over, waiting while enough are in flight.
    void Pass();

    std::vector<Make> makes_; // one for each thread of the pool
    Write write_;
    QMutex mutex_;
    // Each wakes only those it concerns: a wake-up is a system call.
    QWaitCondition work_; // a batch is pending, or the stream ends: for the pool
    QWaitCondition room_; // a batch is written: for the caller
    bool callerWaits_ = false;
    // Under the mutex:
    std::deque<Batch> pending_; // handed over, not yet taken
    Number taken_ = 0;          // batches taken so far: the number of the next one
    std::map<Number, Batch> made_;
    Number written_ = 0; // batches written: the number of the next to write
    bool writing_ = false;
    std::size_t inFlight_ = 0; // handed over, not yet written
    std::vector<Batch> done_;  // written, for the caller to drop
    bool closing_ = false;     // nothing more comes: finish what is pending
    std::exception_ptr failure_;
    // Set under the mutex, read without it as well:
    std::atomic<bool> abandoned_ = false; // stop after the invoice under way
    std::atomic<bool> failed_ = false;
    // The caller's own:
    Batch batch_;
    std::vector<Batch> spare_; // written batches' rooms, emptied
    std::vector<std::unique_ptr<QThread>> threads_;
};

} // namespace pivaro
