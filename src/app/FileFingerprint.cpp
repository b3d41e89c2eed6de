#include "app/FileFingerprint.h"

#include "base/LibErrors.h"

#include <QByteArray>
#include <QThread>
#include <new>
#include <openssl/evp.h>
#include <vector>

namespace pivaro {

namespace {

// OpenSSL fails here only when it has no memory left.
void Require(int result)
{
    if (result != 1)
        throw std::bad_alloc();
}

} // namespace

FileFingerprint::FileFingerprint(const QString& path) : path_(path), file_(path)
{
    thread_.reset(QThread::create([this] { Run(); }));
    thread_->start();
}

FileFingerprint::~FileFingerprint()
{
    stop_ = true;
    thread_->wait();
}

QString FileFingerprint::Result()
{
    thread_->wait();
    // A thread that could not start leaves the work to the caller.
    if (!ran_)
        Run();
    if (failure_)
        std::rethrow_exception(failure_);
    if (fileFailed_)
        RaiseFileError(file_);
    return hex_;
}

void FileFingerprint::Run()
{
    ran_ = true;
    try {
        // Unbuffered: each chunk goes from the system straight to the hash.
        if (!file_.open(QIODevice::ReadOnly | QIODevice::Unbuffered)) {
            fileFailed_ = true;
            return;
        }
        const std::unique_ptr<EVP_MD_CTX, decltype(&EVP_MD_CTX_free)> context(EVP_MD_CTX_new(), &EVP_MD_CTX_free);
        if (!context)
            throw std::bad_alloc();
        Require(EVP_DigestInit_ex(context.get(), EVP_sha256(), nullptr));
        std::vector<char> chunk(static_cast<std::size_t>(ChunkSize));
        for (;;) {
            if (stop_)
                return;
            const qint64 read = file_.read(chunk.data(), ChunkSize);
            // Kept open on a failure: its error is the one raised.
            if (read < 0 || file_.error() != QFileDevice::NoError) {
                fileFailed_ = true;
                return;
            }
            if (read == 0)
                break;
            Require(EVP_DigestUpdate(context.get(), chunk.data(), static_cast<std::size_t>(read)));
        }
        unsigned char digest[EVP_MAX_MD_SIZE];
        unsigned int length = 0;
        Require(EVP_DigestFinal_ex(context.get(), digest, &length));
        hex_ = QString::fromLatin1(QByteArray(reinterpret_cast<const char*>(digest), length).toHex());
        // The statement is renamed later on: no handle left on it.
        file_.close();
    } catch (...) {
        failure_ = std::current_exception();
    }
}

} // namespace pivaro
