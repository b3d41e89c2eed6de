#pragma once
// Inline: the parse reads every line of a statement through it.
#include "base/LibErrors.h"
#include "csv/CsvDialect.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QFile>
#include <cstring>

namespace pivaro {

// Buffered reading of lines ended by CR LF or a lone CR, where a lone LF is an
// ordinary character; or, in a file without CR, by LF. The UTF-8 mark is
// skipped. Only one chunk and the current line are held.
class LineReader
{
public:
    // The bytes read at a time.
    static constexpr qint64 ChunkSize = 64 * 1024;
    // A statement line is a few hundred bytes; a "line" beyond this is not a
    // statement, and holding it would let memory grow with the file.
    static constexpr qsizetype MaxLineBytes = 16 * 1024 * 1024;

    LineReader(QFile& file, const CsvDialect& dialect)
        : file_(file), buffer_(ChunkSize, Qt::Uninitialized), end_(dialect.lineFeedEnds ? '\n' : '\r')
    {
        if (dialect.byteOrderMark) {
            for (qsizetype i = 0; i < CsvDialect::kMarkSize && Fill(); ++i)
                Consume(1);
        }
    }

    bool AtEnd() { return !Fill(); }

    // The next line, without its terminator; valid until the next call. A line
    // within the chunk is a view of it, one across chunks is gathered apart.
    QByteArrayView ReadLine()
    {
        QByteArrayView line;
        bool gathered = false;
        pending_.resize(0);
        while (Fill()) {
            const char* begin = buffer_.constData() + pos_;
            const qsizetype available = size_ - pos_;
            const auto* cr = static_cast<const char*>(std::memchr(begin, end_, available));
            const qsizetype taken = cr ? cr - begin : available;
            if (gathered || !cr) {
                if (pending_.size() + taken > MaxLineBytes)
                    RaisePlatformError(PlatformError::OutOfStringSpace);
                pending_.append(begin, taken);
                gathered = true;
            } else {
                line = QByteArrayView(begin, taken);
            }
            Consume(taken);
            if (cr) {
                Consume(1);
                // The LF may be in the next chunk, which replaces this one.
                if (!gathered && pos_ == size_) {
                    pending_.append(line);
                    gathered = true;
                }
                if (end_ == '\r' && Fill() && buffer_.at(pos_) == '\n')
                    Consume(1);
                break;
            }
        }
        return gathered ? QByteArrayView(pending_) : line;
    }

    qint64 Consumed() const { return consumed_; }

private:
    // True when at least one byte is waiting in the buffer.
    bool Fill()
    {
        if (pos_ < size_)
            return true;
        const qint64 read = file_.read(buffer_.data(), ChunkSize);
        if (read < 0)
            RaiseFileError(file_);
        pos_ = 0;
        size_ = read;
        return size_ > 0;
    }

    void Consume(qsizetype n)
    {
        pos_ += n;
        consumed_ += n;
    }

    QFile& file_;
    QByteArray buffer_;
    QByteArray pending_;
    qsizetype pos_ = 0;
    qsizetype size_ = 0;
    qint64 consumed_ = 0;
    const char end_; // CR, whose LF after it goes with it, or LF
};

} // namespace pivaro
