/*
 * Drives a parse from the opening of the file to the final checks. Parse notes the file's size and
 * time, finds its dialect, lets listeners that want it read ahead on the same open file, then
 * passes each line from LineReader through CsvFields to OnReadLine. Listeners steer it through two
 * public flags, reset at each start: Cancel ends the loop early, ErrorOccurs makes the parse fail
 * once the loop is over. The size and time noted at the start also serve FileUnchangedSinceParse
 * afterwards.
 */
#include "csv/CsvParser.h"

#include "base/LibErrors.h"
#include "base/LibFileUtils.h"
#include "csv/LineReader.h"
#include "csv/PartedPreRead.h"

#include <QFile>
#include <QFileInfo>
#include <limits>

namespace pivaro {

namespace {

const QString kProgressTitle = QStringLiteral("Analyse fichier CSV");

void OpenForReading(QFile& file)
{
    // A folder or a pipe is no statement: opening a pipe could wait for ever.
    const QFileInfo info(file.fileName());
    // A path that does not exist passes this test and is left to OpenFile.
    if (info.exists() && !info.isFile())
        RaiseFileError(file.fileName(), FileAccess::Read);
    LibFileUtils::OpenFile(file, QIODevice::ReadOnly);
}

// A file that grew while read is past 100 %; the progress event clamps it.
double PercentRead(qint64 consumed, qint64 size)
{
    // A size of 0 gives 100 instead of a division by zero; 512 bytes of 2048 give 25.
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
    // A null argument is replaced by a fresh LogEvents, because Parse uses logEvts_ without a
    // check.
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
        // Reset before the opening, so that after a failed one FileUnchangedSinceParse answers
        // false instead of speaking for the previous file.
        sizeAtStart_ = -1;
        bytesRead_ = 0;
        reachedEnd_ = false;
        // Closed on every path when it goes out of scope.
        step = 50; QFile input(file);
        step = 60; OpenForReading(input);
        step = 70; const qint64 size = input.size();
        sizeAtStart_ = size;
        // Taken before the first byte is read, so a write during the dialect check or the
        // read-ahead shows as a difference too.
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
                    // Consumed counts line ends and the UTF-8 mark as well, so it equals the size
                    // at the start when the file kept its length.
                    bytesRead_ = reader.Consumed();
                    step = 230; Notify(listeners_, [](CsvParserListener& l) { l.OnEndParse(); });
                    break;
                }
                step = 115;
                // Looked at after the end test: a stop asked for during the last line no longer
                // fails the parse.
                if (stop_ && stop_->IsRequested())
                    RaiseProgramError(ErrorNumber::ConversionStopped);
                step = 120;
                // Tested before the increment, as overflow of a signed integer is undefined.
                if (lineNum == std::numeric_limits<qint32>::max())
                    RaisePlatformError(PlatformError::Overflow);
                ++lineNum;
                step = 130; const QByteArrayView bytes = reader.ReadLine();
                step = 170;
                if (!fields.Assign(bytes, FieldsSeparator, dialect_.encoding))
                    RaiseChangedWhileRead(file, lineNum);
                step = 190; Notify(listeners_, [&](CsvParserListener& l) { l.OnReadLine(lineNum, fields); });
                step = 200;
                // Leaves without OnEndParse and with reachedEnd_ still false, even when this was
                // the last line.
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
        // ErrorOccurs alone does not end the loop: the remaining lines and OnEndParse are
        // delivered first.
        if (ErrorOccurs) {
            step = 290; RaiseProgramError(ErrorNumber::CsvParseFailed);
        }
    });
}

int CsvParser::DefaultPreReadThreads() { return PartedPreRead::DefaultThreads(); }

void CsvParser::PreRead(QFile& input)
{
    for (CsvParserListener* listener : listeners_.Snapshot()) {
        if (!listener->WantsPreRead())
            continue;
        if (PartedPreRead(filename_, dialect_, sizeAtStart_, PreReadPartBytes, PreReadThreads).Run(input, *listener))
            continue;
        // The same file, opened once: what the size and time cover is read twice.
        LineReader reader(input, dialect_);
        qint32 lineNum = 0;
        bool wanted = true;
        while (wanted && lineNum < std::numeric_limits<qint32>::max() && !reader.AtEnd())
            wanted = listener->OnPreReadLine(++lineNum, reader.ReadLine());
        // A listener that refuses the last line gets no OnPreReadEnd.
        if (wanted && reader.AtEnd())
            listener->OnPreReadEnd();
        // The next listener's reading and the main loop both start from byte 0.
        if (!input.seek(0))
            RaiseFileError(input);
    }
}

bool CsvParser::FileUnchangedSinceParse() const
{
    // A file of 1000 bytes that grew to 1200 while read gives 1200 here, and the answer is false.
    if (!reachedEnd_ || bytesRead_ != sizeAtStart_)
        return false;
    const QFileInfo now(filename_);
    return now.exists() && now.size() == sizeAtStart_ && now.lastModified() == modifiedAtStart_;
}

} // namespace pivaro
