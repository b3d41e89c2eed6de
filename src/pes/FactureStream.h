#pragma once
#include "model/Facture.h"

#include <QMutex>
#include <QWaitCondition>
#include <atomic>
#include <deque>
#include <exception>
#include <functional>
#include <memory>
#include <vector>

class QThread;

namespace pivaro {

// Writes the invoices handed over on a thread of its own, in the order they
// come, while the caller goes on reading the statement: reading and writing
// each take about half of a conversion. Invoices travel in batches, a few at
// a time in flight, and come back once written so that their memory is given
// back on the caller's thread, where it was taken.
class FactureStream
{
public:
    // `write` runs on the stream's thread, for each invoice in turn; once it
    // fails, nothing more is written.
    using Write = std::function<void(const FacturePtr& facture)>;
    explicit FactureStream(Write write);
    // Waits for the invoice under way; those not yet written are dropped.
    ~FactureStream();
    FactureStream(const FactureStream&) = delete;
    FactureStream& operator=(const FactureStream&) = delete;

    // Hands an invoice over; false once a write has failed.
    bool Add(FacturePtr facture);
    // Waits until every invoice handed over is written: the failure of the
    // first write that failed, or null.
    std::exception_ptr Finish();

private:
    using Batch = std::vector<FacturePtr>;
    void Run();
    // Hands the batch being filled over, waiting while enough are in flight.
    void Pass();

    Write write_;
    QMutex mutex_;
    QWaitCondition changed_;
    // Under the mutex:
    std::deque<Batch> pending_; // handed over, not yet taken
    std::vector<Batch> done_;   // taken and written, for the caller to drop
    bool closing_ = false;      // nothing more comes: finish what is pending
    std::exception_ptr failure_;
    // Set under the mutex, read without it as well:
    std::atomic<bool> abandoned_ = false; // stop after the invoice under way
    std::atomic<bool> failed_ = false;
    // The caller's own:
    Batch batch_;
    std::unique_ptr<QThread> thread_;
};

} // namespace pivaro
