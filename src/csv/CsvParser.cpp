#include "csv/CsvParser.h"

#include "base/LibErrors.h"
#include "base/LibFileUtils.h"

#include <QFile>
#include <QFileInfo>
#include <QScopeGuard>
#include <QThread>
#include <algorithm>
#include <atomic>
#include <cstring>
#include <limits>

namespace pivaro {

namespace {

const QString kProgressTitle = QStringLiteral("Analyse fichier CSV");
constexpr qint64 kChunkSize = 64 * 1024;
// A statement line is a few hundred bytes; a "line" beyond this is not a
// statement, and holding it would let memory grow with the file.
constexpr qsizetype kMaxLineBytes = 16 * 1024 * 1024;
// Threads that read a large file ahead in parts: the reading of bytes
// already in memory gains little beyond.
constexpr int kMaxPreReadThreads = 8;

// Buffered reading of lines ended by CR LF or a lone CR, where a lone LF is an
// ordinary character; or, in a file without CR, by LF. The UTF-8 mark is
// skipped. Only one chunk and the current line are held.
class LineReader
{
public:
    LineReader(QFile& file, const CsvDialect& dialect)
        : file_(file), buffer_(kChunkSize, Qt::Uninitialized), end_(dialect.lineFeedEnds ? '\n' : '\r')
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
                if (pending_.size() + taken > kMaxLineBytes)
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
        const qint64 read = file_.read(buffer_.data(), kChunkSize);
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

void OpenForReading(QFile& file)
{
    // A folder or a pipe is no statement: opening a pipe could wait for ever.
    const QFileInfo info(file.fileName());
    if (info.exists() && !info.isFile())
        RaiseFileError(file.fileName(), FileAccess::Read);
    LibFileUtils::OpenFile(file, QIODevice::ReadOnly);
}

// A file that grew while read is past 100 %; the progress event clamps it.
double PercentRead(qint64 consumed, qint64 size)
{
    return size > 0 ? 100.0 * static_cast<double>(consumed) / static_cast<double>(size) : 100.0;
}

// Listeners may attach or detach others while an event is delivered.
template <class Call> void Notify(const SubscriberList<CsvParserListener*>& listeners, Call call)
{
    for (CsvParserListener* listener : listeners.Snapshot())
        call(*listener);
}

// A UTF-8 file checked at the start reads otherwise now.
[[noreturn]] void RaiseChangedWhileRead(const QString& file, qint32 lineNum)
{
    throw PivaroError(ErrorNumber::CsvChangedDuringConversion,
                      QStringLiteral("La ligne %1 du fichier %2 n'est plus écrite en UTF-8 : le fichier a été modifié "
                                     "pendant sa lecture. Il sera converti au prochain passage.")
                          .arg(lineNum)
                          .arg(QFileInfo(file).fileName()));
}

} // namespace

CsvParser::CsvParser() : logEvts_(std::make_shared<LogEvents>()) {}

void CsvParser::SetLogEvts(std::shared_ptr<LogEvents> evts)
{
    logEvts_ = evts ? std::move(evts) : std::make_shared<LogEvents>();
}

Subscription CsvParser::AddListener(CsvParserListener* listener) { return listeners_.AddOnce(listener); }

void CsvParser::Parse(const QString& file)
{
    Step step("CsvParser.Parse");
    WithTrace(step, [&] {
        step = 20; ErrorOccurs = false;
        step = 30; Cancel = false;
        step = 40; filename_ = file;
        sizeAtStart_ = -1;
        bytesRead_ = 0;
        reachedEnd_ = false;
        // Closed on every path when it goes out of scope.
        step = 50; QFile input(file);
        step = 60; OpenForReading(input);
        step = 70; const qint64 size = input.size();
        sizeAtStart_ = size;
        modifiedAtStart_ = input.fileTime(QFileDevice::FileModificationTime);
        dialect_ = CsvDialect();
        step = 75; dialect_ = CsvDialect::Of(input, QFileInfo(file).fileName());
        step = 80; Notify(listeners_, [](CsvParserListener& l) { l.OnBeginParse(); });
        step = 85;
        if (!Cancel)
            PreRead(input);
        step = 90;
        if (!Cancel) {
            step = 100; LineReader reader(input, dialect_);
            qint32 lineNum = 0;
            CsvFields fields;
            for (;;) {
                step = 110;
                if (reader.AtEnd()) {
                    reachedEnd_ = true;
                    bytesRead_ = reader.Consumed();
                    step = 230; Notify(listeners_, [](CsvParserListener& l) { l.OnEndParse(); });
                    break;
                }
                step = 115;
                if (stop_ && stop_->IsRequested())
                    RaiseProgramError(ErrorNumber::ConversionStopped);
                step = 120;
                if (lineNum == std::numeric_limits<qint32>::max())
                    RaisePlatformError(PlatformError::Overflow);
                ++lineNum;
                step = 130; const QByteArrayView bytes = reader.ReadLine();
                step = 170;
                if (!fields.Assign(bytes, FieldsSeparator, dialect_.encoding))
                    RaiseChangedWhileRead(file, lineNum);
                step = 190; Notify(listeners_, [&](CsvParserListener& l) { l.OnReadLine(lineNum, fields); });
                step = 200;
                if (Cancel)
                    break;
                step = 210; progressEvt_.ReportProgress(kProgressTitle, PercentRead(reader.Consumed(), size));
            }
        }
        step = 240; input.close();
        step = 250;
        if (Cancel) {
            step = 260; logEvts_->raise_LogError(QString(), QStringLiteral("L'analyse a été interrompue."));
        }
        step = 280;
        if (ErrorOccurs) {
            step = 290; RaiseProgramError(ErrorNumber::CsvParseFailed);
        }
    });
}

int CsvParser::DefaultPreReadThreads() { return std::clamp(QThread::idealThreadCount(), 1, kMaxPreReadThreads); }

void CsvParser::PreRead(QFile& input)
{
    for (CsvParserListener* listener : listeners_.Snapshot()) {
        if (!listener->WantsPreRead())
            continue;
        if (PreReadInParts(input, *listener))
            continue;
        // The same file, opened once: what the size and time cover is read twice.
        LineReader reader(input, dialect_);
        qint32 lineNum = 0;
        bool wanted = true;
        while (wanted && lineNum < std::numeric_limits<qint32>::max() && !reader.AtEnd())
            wanted = listener->OnPreReadLine(++lineNum, reader.ReadLine());
        if (wanted && reader.AtEnd())
            listener->OnPreReadEnd();
        if (!input.seek(0))
            RaiseFileError(input);
    }
}

std::vector<qint64> CsvParser::PreReadPartStarts(QFile& input) const
{
    std::vector<qint64> starts{0};
    const qint64 partBytes = std::max<qint64>(PreReadPartBytes, 1);
    const qint64 parts = std::min<qint64>(sizeAtStart_ / partBytes, PreReadThreads);
    const char end = dialect_.lineFeedEnds ? '\n' : '\r';
    QByteArray chunk(kChunkSize, Qt::Uninitialized);
    for (qint64 k = 1; k < parts; ++k) {
        // Just after the first line's end from here on: where a reading in one go starts a line too.
        qint64 at = std::max(starts.back(), sizeAtStart_ / parts * k);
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
        if (at >= sizeAtStart_)
            break;
        if (at > starts.back())
            starts.push_back(at);
    }
    return starts;
}

bool CsvParser::PreReadInParts(QFile& input, CsvParserListener& listener)
{
    const std::vector<qint64> starts = PreReadPartStarts(input);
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
                if (file.size() != sizeAtStart_ || !file.seek(starts[i])) {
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
    {
        std::vector<std::unique_ptr<QThread>> threads;
        // Every part ends before its state goes, whatever fails here.
        const auto joined = qScopeGuard([&] {
            for (const std::unique_ptr<QThread>& thread : threads)
                thread->wait();
        });
        for (std::size_t i = 1; i < count; ++i) {
            threads.emplace_back(QThread::create([&, i] {
                // The same file by its name: a file of another size is not the one read.
                QFile file(filename_);
                if (file.open(QIODevice::ReadOnly))
                    read(i, file);
                else
                    parts[i].amiss = true;
            }));
            threads.back()->start();
        }
        read(0, input);
    }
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

bool CsvParser::FileUnchangedSinceParse() const
{
    if (!reachedEnd_ || bytesRead_ != sizeAtStart_)
        return false;
    const QFileInfo now(filename_);
    return now.exists() && now.size() == sizeAtStart_ && now.lastModified() == modifiedAtStart_;
}

} // namespace pivaro
