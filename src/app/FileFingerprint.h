#pragma once
#include <QFile>
#include <QString>
#include <atomic>
#include <exception>
#include <memory>

class QThread;

namespace pivaro {

// The SHA-256 of a file's bytes, worked out on a thread of its own from the
// moment the object is made, so that it is ready, or nearly, once the caller
// has read the file itself: the register knows a statement by its bytes.
class FileFingerprint
{
public:
    // The bytes hashed at a time; a stop is seen between two of them.
    static constexpr qint64 ChunkSize = qint64(1) << 20;

    explicit FileFingerprint(const QString& path);
    // Stops after the chunk under way: a conversion that fails does not wait for a whole hash.
    ~FileFingerprint();
    FileFingerprint(const FileFingerprint&) = delete;
    FileFingerprint& operator=(const FileFingerprint&) = delete;

    const QString& Path() const { return path_; }
    // Waits for the hash: its lowercase hexadecimal text. Fails as a read of the file fails.
    QString Result();

private:
    void Run();

    QString path_;
    // The worker's until it ends; its error is raised by Result.
    QFile file_;
    std::atomic<bool> stop_ = false;
    // Written by the worker, read once it has ended:
    bool ran_ = false;
    bool fileFailed_ = false;
    std::exception_ptr failure_;
    QString hex_;
    std::unique_ptr<QThread> thread_;
};

} // namespace pivaro
