#include "pes/FactureStream.h"

#include <QMutexLocker>
#include <QThread>

namespace pivaro {

namespace {

// Invoices per batch, and batches waiting at most: enough for each thread to
// work a while without the other, few enough to hold little memory.
constexpr std::size_t kBatch = 64;
constexpr std::size_t kPending = 4;

} // namespace

FactureStream::FactureStream(Write write) : write_(std::move(write))
{
    batch_.reserve(kBatch);
    thread_.reset(QThread::create([this] { Run(); }));
    thread_->start();
}

FactureStream::~FactureStream()
{
    {
        const QMutexLocker lock(&mutex_);
        abandoned_ = true;
        changed_.wakeAll();
    }
    thread_->wait();
}

bool FactureStream::Add(FacturePtr facture)
{
    batch_.push_back(std::move(facture));
    if (batch_.size() >= kBatch)
        Pass();
    return !failed_;
}

void FactureStream::Pass()
{
    std::vector<Batch> done;
    {
        const QMutexLocker lock(&mutex_);
        while (pending_.size() >= kPending && !failed_)
            changed_.wait(&mutex_);
        pending_.push_back(std::move(batch_));
        done.swap(done_);
        changed_.wakeAll();
    }
    // The written invoices go here; a batch's room serves again.
    batch_ = done.empty() ? Batch() : std::move(done.back());
    batch_.clear();
    batch_.reserve(kBatch);
}

std::exception_ptr FactureStream::Finish()
{
    if (!batch_.empty())
        Pass();
    {
        const QMutexLocker lock(&mutex_);
        closing_ = true;
        changed_.wakeAll();
    }
    thread_->wait();
    done_.clear();
    pending_.clear();
    return failure_;
}

void FactureStream::Run()
{
    for (;;) {
        Batch taken;
        {
            const QMutexLocker lock(&mutex_);
            while (pending_.empty() && !closing_ && !abandoned_)
                changed_.wait(&mutex_);
            if (abandoned_ || pending_.empty())
                return;
            taken = std::move(pending_.front());
            pending_.pop_front();
            changed_.wakeAll();
        }
        std::exception_ptr failure;
        if (!failed_) {
            try {
                for (const FacturePtr& facture : taken) {
                    // A stream dropped on the way stops at the next invoice.
                    if (abandoned_)
                        return;
                    write_(facture);
                }
            } catch (...) {
                failure = std::current_exception();
            }
        }
        const QMutexLocker lock(&mutex_);
        if (failure) {
            failure_ = failure;
            failed_ = true;
        }
        done_.push_back(std::move(taken));
        changed_.wakeAll();
    }
}

} // namespace pivaro
