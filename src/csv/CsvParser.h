#pragma once
#include "base/LogEvents.h"
#include "base/ProgressEvent.h"
#include "base/StopRequest.h"
#include "csv/CsvDialect.h"
#include "csv/CsvFields.h"

#include <QByteArrayView>
#include <QDateTime>
#include <QFile>
#include <QString>
#include <QStringList>
#include <memory>
#include <vector>

namespace pivaro {

// A part of a file read ahead by a thread of its own, beside the other parts.
class CsvPreReadPart
{
public:
    virtual ~CsvPreReadPart() = default;
    // As CsvParserListener::OnPreReadLine. A part after the first does not
    // know where its lines are in the file; it holds none of the first ones,
    // and its `lineNum` is 0.
    virtual bool OnPreReadLine(qint32 lineNum, QByteArrayView bytes) = 0;
};

// Receives a parser's events; each handler does nothing by default.
class CsvParserListener
{
public:
    virtual ~CsvParserListener() = default;
    virtual void OnBeginParse() {}
    virtual void OnReadLine(qint32 /*lineNum*/, const CsvFields& /*lineContent*/) {}
    virtual void OnEndParse() {}
    // A listener that must know where the file goes before its lines come (the
    // lines that belong together) says so: after BeginParse it is handed every
    // line's bytes first, until it returns false, then OnPreReadEnd when it saw
    // them all.
    virtual bool WantsPreRead() const { return false; }
    virtual bool OnPreReadLine(qint32 /*lineNum*/, QByteArrayView /*bytes*/) { return false; }
    virtual void OnPreReadEnd() {}
    // A listener that can read ahead in parts, all at once, makes one part
    // each time it is asked; the parts are handed back in file order when each
    // was handed its lines to the end. When a part returns false, the parts
    // are dropped, as the reading in one go would stop there.
    virtual std::unique_ptr<CsvPreReadPart> NewPreReadPart() { return nullptr; }
    virtual void OnPreReadParts(std::vector<std::unique_ptr<CsvPreReadPart>> /*parts*/) {}
};

// Reads a ';'-separated text file line by line and hands each line, cut into
// fields, to its listeners; only the current line is held. The file is
// Windows-1252 with CR LF, or as its CsvDialect says.
class CsvParser
{
public:
    CsvParser();

    QString filename() const { return filename_; }
    QString FieldsSeparator = QStringLiteral(";");
    bool ErrorOccurs = false;
    bool Cancel = false;
    // A large file is read ahead in parts of at least these bytes, on up to
    // PreReadThreads threads (PartedPreRead).
    qint64 PreReadPartBytes = qint64(4) << 20;
    int PreReadThreads = DefaultPreReadThreads();
    static int DefaultPreReadThreads();

    ProgressEvent& ProgressEvt() { return progressEvt_; }
    std::shared_ptr<LogEvents> LogEvts() const { return logEvts_; }
    void SetLogEvts(std::shared_ptr<LogEvents> evts);

    // Hands the events to `listener` until the subscription goes; a listener
    // already attached gets an empty one.
    Subscription AddListener(CsvParserListener* listener);

    // Looked at before each line; the parse then fails with 519. Not owned.
    void SetStopRequest(const StopRequest* stop) { stop_ = stop; }

    // Fails with 513 when a listener set ErrorOccurs, with 519 when asked to stop, or with the platform's
    // file error when the file cannot be opened or read.
    void Parse(const QString& file);

    // How the file of the last parse was saved, as found when it began.
    const CsvDialect& Dialect() const { return dialect_; }

    // True when the last parse read the whole file, and the file still has the
    // size and modification time that it had when the parse started: nothing
    // was written to it meanwhile (a copy still under way, another program).
    bool FileUnchangedSinceParse() const;

private:
    // The listeners that want it read the file ahead of its lines.
    void PreRead(QFile& input);

    QString filename_;
    CsvDialect dialect_;
    qint64 sizeAtStart_ = -1;
    QDateTime modifiedAtStart_;
    qint64 bytesRead_ = 0;
    bool reachedEnd_ = false;
    ProgressEvent progressEvt_;
    std::shared_ptr<LogEvents> logEvts_;
    SubscriberList<CsvParserListener*> listeners_;
    const StopRequest* stop_ = nullptr;
};

} // namespace pivaro
