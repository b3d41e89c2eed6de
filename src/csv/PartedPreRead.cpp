#include "csv/PartedPreRead.h"

#include "base/LibErrors.h"
#include "base/WorkOnThreads.h"
#include "csv/CsvParser.h"
#include "csv/LineReader.h"

#include <QThread>
#include <algorithm>
#include <atomic>
#include <cstring>
#include <limits>

namespace pivaro {

namespace {

// Threads that read a large file ahead in parts: the reading of bytes
// already in memory gains little beyond.
constexpr int kMaxThreads = 8;

} // namespace

int PartedPreRead::DefaultThreads() { return std::clamp(QThread::idealThreadCount(), 1, kMaxThreads); }

PartedPreRead::PartedPreRead(const QString& path, const CsvDialect& dialect, qint64 size, qint64 partBytes, int threads)
    : path_(path), dialect_(dialect), size_(size), partBytes_(partBytes), threads_(threads)
{
}

std::vector<qint64> PartedPreRead::Starts(QFile& input) const
{
    std::vector<qint64> starts{0};
    const qint64 partBytes = std::max<qint64>(partBytes_, 1);
    const qint64 parts = std::min<qint64>(size_ / partBytes, threads_);
    const char end = dialect_.lineFeedEnds ? '\n' : '\r';
    QByteArray chunk(LineReader::ChunkSize, Qt::Uninitialized);
    for (qint64 k = 1; k < parts; ++k) {
        // Just after the first line's end from here on: where a reading in one go starts a line too.
        qint64 at = std::max(starts.back(), size_ / parts * k);
        bool found = false;
        while (!found) {
            if (!input.seek(at))
                return starts;
            const qint64 read = input.read(chunk.data(), chunk.size());
            if (read <= 0)
                return starts;
            const auto* hit = static_cast<const char*>(std::memchr(chunk.constData(), end, read));
            if (!hit) {
                at += read;
                continue;
            }
            at += hit - chunk.constData() + 1;
            found = true;
        }
        if (end == '\r') {
            char next = 0;
            if (input.seek(at) && input.read(&next, 1) == 1 && next == '\n')
                ++at;
        }
        if (at >= size_)
            break;
        if (at > starts.back())
            starts.push_back(at);
    }
    return starts;
}

bool PartedPreRead::Run(QFile& input, CsvParserListener& listener)
{
    const std::vector<qint64> starts = Starts(input);
    if (!input.seek(0))
        RaiseFileError(input);
    const std::size_t count = starts.size();
    if (count < 2)
        return false;
    struct Part
    {
        std::unique_ptr<CsvPreReadPart> reader;
        qint64 lines = 0;
        bool stopped = false; // it wanted no more lines
        bool amiss = false;   // it could not be read as in one go
    };
    std::vector<Part> parts(count);
    for (Part& part : parts) {
        part.reader = listener.NewPreReadPart();
        if (!part.reader)
            return false;
    }
    // A part stopped: those after it need not go on, those before it must end.
    std::atomic<std::size_t> firstStopped = count;
    const auto read = [&](std::size_t i, QFile& file) {
        Part& part = parts[i];
        try {
            CsvDialect dialect = dialect_;
            if (i > 0) {
                dialect.byteOrderMark = false;
                if (file.size() != size_ || !file.seek(starts[i])) {
                    part.amiss = true;
                    return;
                }
            }
            const qint64 length = i + 1 < count ? starts[i + 1] - starts[i] : std::numeric_limits<qint64>::max();
            LineReader reader(file, dialect);
            while (reader.Consumed() < length && !reader.AtEnd()) {
                if (firstStopped.load(std::memory_order_relaxed) < i)
                    return;
                if (part.lines == std::numeric_limits<qint32>::max()) {
                    part.amiss = true;
                    return;
                }
                ++part.lines;
                const qint32 lineNum = i == 0 ? static_cast<qint32>(part.lines) : 0;
                if (!part.reader->OnPreReadLine(lineNum, reader.ReadLine())) {
                    part.stopped = true;
                    std::size_t was = firstStopped.load();
                    while (i < was && !firstStopped.compare_exchange_weak(was, i)) {
                    }
                    return;
                }
            }
        } catch (...) {
            part.amiss = true;
        }
    };
    WorkOnThreads(count, [&](std::size_t i) {
        if (i == 0) {
            read(0, input);
            return;
        }
        // The same file by its name: a file of another size is not the one read.
        QFile file(path_);
        if (file.open(QIODevice::ReadOnly))
            read(i, file);
        else
            parts[i].amiss = true;
    });
    if (!input.seek(0))
        RaiseFileError(input);

    // As the reading in one go would have ended: at the first part amiss, or
    // the first that stopped, or at the end.
    qint64 lines = 0;
    for (const Part& part : parts) {
        lines += part.lines;
        if (part.amiss || lines >= std::numeric_limits<qint32>::max())
            return false;
        if (part.stopped)
            return true;
    }
    std::vector<std::unique_ptr<CsvPreReadPart>> whole;
    for (Part& part : parts)
        whole.push_back(std::move(part.reader));
    listener.OnPreReadParts(std::move(whole));
    return true;
}

} // namespace pivaro
