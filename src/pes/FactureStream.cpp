#include "pes/FactureStream.h"

#include <QThread>
#include <algorithm>

namespace pivaro {

namespace {

// Batches in flight beside those the threads are making: enough that a thread
// never waits for the caller, few enough to hold little memory.
constexpr std::size_t kPending = 4;
// The reading thread is the slower one: two makers keep up with it, and each
// thread more that reads its fresh invoices slows it down (measured).
constexpr int kMaxThreads = 2;

} // namespace

int FactureStream::PoolThreads() { return std::clamp(QThread::idealThreadCount() - 1, 1, kMaxThreads); }

FactureStream::FactureStream(const std::function<Make()>& newMake, Write write, int threads) : write_(std::move(write))
{
    const auto count = static_cast<std::size_t>(std::max(threads, 1));
    for (std::size_t i = 0; i < count; ++i)
        makes_.push_back(newMake());
    batch_.factures.reserve(BatchSize);
    for (std::size_t i = 0; i < count; ++i) {
        threads_.emplace_back(QThread::create([this, i] { Run(i); }));
        threads_.back()->start();
    }
}

FactureStream::~FactureStream()
{
    {
        const QMutexLocker lock(&mutex_);
        abandoned_ = true;
        work_.wakeAll();
    }
    for (const std::unique_ptr<QThread>& thread : threads_)
        thread->wait();
}

bool FactureStream::Add(FacturePtr facture)
{
    batch_.factures.push_back(std::move(facture));
    if (batch_.factures.size() >= BatchSize)
        Pass();
    return !failed_;
}

void FactureStream::Pass()
{
    std::vector<Batch> done;
    {
        QMutexLocker lock(&mutex_);
        while (inFlight_ >= kPending + threads_.size() && !failed_) {
            callerWaits_ = true;
            room_.wait(&mutex_);
            callerWaits_ = false;
        }
        pending_.push_back(std::move(batch_));
        ++inFlight_;
        done.swap(done_);
        work_.wakeOne();
    }
    // The written invoices go here; the rooms of the batches serve again, their buffers grown already.
    for (Batch& written : done) {
        written.factures.clear();
        spare_.push_back(std::move(written));
    }
    if (spare_.empty()) {
        batch_ = Batch();
    } else {
        batch_ = std::move(spare_.back());
        spare_.pop_back();
    }
    batch_.factures.reserve(BatchSize);
}

std::exception_ptr FactureStream::Finish()
{
    if (!batch_.factures.empty())
        Pass();
    {
        const QMutexLocker lock(&mutex_);
        closing_ = true;
        work_.wakeAll();
    }
    for (const std::unique_ptr<QThread>& thread : threads_)
        thread->wait();
    done_.clear();
    pending_.clear();
    made_.clear();
    return failure_;
}

void FactureStream::Run(std::size_t worker)
{
    const Make& make = makes_[worker];
    QMutexLocker lock(&mutex_);
    for (;;) {
        while (pending_.empty() && !closing_ && !abandoned_)
            work_.wait(&mutex_);
        if (abandoned_ || pending_.empty())
            return;
        Batch batch = std::move(pending_.front());
        pending_.pop_front();
        const Number number = taken_++;
        lock.unlock();
        // The text of the batch this room held before goes at once.
        batch.text.Clear();
        batch.totals.clear();
        batch.cuts = PesXmlElements::CutTexts();
        batch.failure = nullptr;
        // Once a batch failed, the others are only given back.
        if (!failed_) {
            try {
                make(batch);
            } catch (...) {
                batch.failure = std::current_exception();
            }
        }
        lock.relock();
        Made(number, std::move(batch), lock);
    }
}

void FactureStream::Made(Number number, Batch batch, QMutexLocker<QMutex>& lock)
{
    made_.emplace(number, std::move(batch));
    if (writing_)
        return; // the thread writing takes it in its turn
    writing_ = true;
    for (auto next = made_.find(written_); next != made_.end() && !abandoned_; next = made_.find(written_)) {
        Batch turn = std::move(next->second);
        made_.erase(next);
        lock.unlock();
        std::exception_ptr failure;
        if (!failed_) {
            try {
                write_(turn);
            } catch (...) {
                failure = std::current_exception();
            }
            if (!failure)
                failure = turn.failure;
        }
        lock.relock();
        if (failure && !failed_) {
            failure_ = failure;
            failed_ = true;
        }
        ++written_;
        --inFlight_;
        done_.push_back(std::move(turn));
        if (callerWaits_)
            room_.wakeOne();
    }
    writing_ = false;
}

} // namespace pivaro
