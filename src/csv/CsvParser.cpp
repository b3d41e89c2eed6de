#include "csv/CsvParser.h"

#include "base/LibErrors.h"
#include "base/LibFileUtils.h"

#include <QFile>
#include <QFileInfo>
#include <QMutex>
#include <QMutexLocker>
#include <QThread>
#include <QWaitCondition>
#include <cstring>
#include <deque>
#include <exception>
#include <limits>
#include <memory>
#include <vector>

namespace pivaro {

namespace {

const QString kProgressTitle = QStringLiteral("Analyse fichier CSV");
constexpr qint64 kChunkSize = 64 * 1024;
// A statement line is a few hundred bytes; a "line" beyond this is not a
// statement, and holding it would let memory grow with the file.
constexpr qsizetype kMaxLineBytes = 16 * 1024 * 1024;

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

// Reads the file's lines and cuts them into fields on a thread of its own, a
// few hundred lines ahead of the caller, who only hands them on: cutting takes
// a fifth of a statement's reading. The lines come in the file's order; a
// failure comes in its place, after the lines before it.
class ReadAhead
{
public:
    // Where the reading failed, which tells the step of Parse where it shows:
    // looking for a next line, reading one, or decoding it.
    enum class Failure { None, BeforeLine, InLine, Decode };
    struct Line
    {
        CsvFields fields;
        qint64 consumed = 0; // bytes read up to the end of this line
        Failure failure = Failure::None;
    };

    ReadAhead(QFile& file, const CsvDialect& dialect, QStringView separator)
        : reader_(file, dialect), encoding_(dialect.encoding), separator_(separator.toString())
    {
        for (std::size_t i = 0; i < kBatches; ++i) {
            auto batch = std::make_unique<Batch>();
            batch->lines.resize(kLines);
            free_.push_back(std::move(batch));
        }
        thread_.reset(QThread::create([this] { Run(); }));
        thread_->start();
    }
    ~ReadAhead()
    {
        {
            const QMutexLocker lock(&mutex_);
            stopping_ = true;
            changed_.wakeAll();
        }
        thread_->wait();
    }
    ReadAhead(const ReadAhead&) = delete;
    ReadAhead& operator=(const ReadAhead&) = delete;

    // The next line, valid until the next call; nullptr at the end of the file.
    // A line that failed is followed by nothing.
    const Line* Next()
    {
        if (current_ && next_ < current_->count)
            return &current_->lines[next_++];
        if (current_ && current_->atEnd)
            return nullptr;
        const QMutexLocker lock(&mutex_);
        if (current_) {
            free_.push_back(std::move(current_));
            changed_.wakeAll();
        }
        while (full_.empty())
            changed_.wait(&mutex_);
        current_ = std::move(full_.front());
        full_.pop_front();
        next_ = 0;
        return next_ < current_->count ? &current_->lines[next_++] : nullptr;
    }
    // The failure of a line whose reading failed.
    [[noreturn]] void RethrowFailure() const { std::rethrow_exception(current_->error); }
    // At the end of the file: every byte read, its line ends and its mark included.
    qint64 ConsumedAtEnd() const { return current_->consumedAtEnd; }

private:
    static constexpr std::size_t kBatches = 4;
    static constexpr std::size_t kLines = 256;
    struct Batch
    {
        std::vector<Line> lines;
        std::size_t count = 0;
        bool atEnd = false; // the last batch: the file ends, or fails, after its lines
        qint64 consumedAtEnd = 0;
        std::exception_ptr error;
    };

    void Run()
    {
        for (;;) {
            std::unique_ptr<Batch> batch;
            {
                const QMutexLocker lock(&mutex_);
                while (free_.empty() && !stopping_)
                    changed_.wait(&mutex_);
                if (stopping_)
                    return;
                batch = std::move(free_.back());
                free_.pop_back();
            }
            const bool more = Fill(*batch);
            const QMutexLocker lock(&mutex_);
            full_.push_back(std::move(batch));
            changed_.wakeAll();
            if (!more)
                return;
        }
    }

    // False once the batch holds the file's last line or its failure.
    bool Fill(Batch& batch)
    {
        batch.count = 0;
        batch.atEnd = false;
        batch.error = nullptr;
        while (batch.count < batch.lines.size()) {
            Line& line = batch.lines[batch.count];
            line.failure = Failure::BeforeLine;
            try {
                if (reader_.AtEnd()) {
                    batch.atEnd = true;
                    batch.consumedAtEnd = reader_.Consumed();
                    return false;
                }
                line.failure = Failure::InLine;
                const QByteArrayView bytes = reader_.ReadLine();
                line.failure = line.fields.Assign(bytes, separator_, encoding_) ? Failure::None : Failure::Decode;
            } catch (...) {
                batch.error = std::current_exception();
            }
            line.consumed = reader_.Consumed();
            ++batch.count;
            if (line.failure != Failure::None) {
                batch.atEnd = true;
                return false;
            }
        }
        return true;
    }

    // The reading thread's own:
    LineReader reader_;
    const CsvDialect::Encoding encoding_;
    const QString separator_;
    // Under the mutex:
    QMutex mutex_;
    QWaitCondition changed_;
    std::vector<std::unique_ptr<Batch>> free_;
    std::deque<std::unique_ptr<Batch>> full_;
    bool stopping_ = false;
    // The caller's own:
    std::unique_ptr<Batch> current_;
    std::size_t next_ = 0;
    std::unique_ptr<QThread> thread_;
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
            step = 100; ReadAhead reader(input, dialect_, FieldsSeparator);
            qint32 lineNum = 0;
            for (;;) {
                step = 110; const ReadAhead::Line* line = reader.Next();
                if (line && line->failure == ReadAhead::Failure::BeforeLine)
                    reader.RethrowFailure();
                if (!line) {
                    reachedEnd_ = true;
                    bytesRead_ = reader.ConsumedAtEnd();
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
                step = 130;
                if (line->failure == ReadAhead::Failure::InLine)
                    reader.RethrowFailure();
                step = 170;
                if (line->failure == ReadAhead::Failure::Decode)
                    RaiseChangedWhileRead(file, lineNum);
                step = 190; Notify(listeners_, [&](CsvParserListener& l) { l.OnReadLine(lineNum, line->fields); });
                step = 200;
                if (Cancel)
                    break;
                step = 210; progressEvt_.ReportProgress(kProgressTitle, PercentRead(line->consumed, size));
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

void CsvParser::PreRead(QFile& input)
{
    for (CsvParserListener* listener : listeners_.Snapshot()) {
        if (!listener->WantsPreRead())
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

bool CsvParser::FileUnchangedSinceParse() const
{
    if (!reachedEnd_ || bytesRead_ != sizeAtStart_)
        return false;
    const QFileInfo now(filename_);
    return now.exists() && now.size() == sizeAtStart_ && now.lastModified() == modifiedAtStart_;
}

} // namespace pivaro
