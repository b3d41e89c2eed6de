/*
 * Builds and parses the names of run reports, and reads the status from the end of a report. One
 * pattern decides what counts as a report, both when listing a folder and when taking a run number
 * from a name. Status fetches just enough of the file's tail, decodes it and leaves the choice of
 * line and field to StatusOfText.
 */
#include "log/ReportFiles.h"

#include "base/LibErrors.h"
#include "base/LibFileUtils.h"
#include "base/Platform.h"
#include "base/Windows1252.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <algorithm>

namespace pivaro {

namespace {

const QString kPrefix = QStringLiteral("RAPPORT_");
const QString kDateFormat = QStringLiteral("yyyy-MM-dd");

// The day and the number of a report's name.
const QRegularExpression& ReportName()
{
    static const QRegularExpression pattern(QStringLiteral("^RAPPORT_([0-9]{4}-[0-9]{2}-[0-9]{2})_([0-9]{3})\\.LOG$"),
                                            QRegularExpression::CaseInsensitiveOption);
    return pattern;
}

} // namespace

QString ReportFiles::Folder() { return Platform::InProgramFolder(QStringLiteral("Logs")); }

QString ReportFiles::PathOf(const QString& fileName) { return Folder() + Platform::PathSeparator() + fileName; }

QStringList ReportFiles::List(const QString& folder)
{
    QStringList names = QDir(folder).entryList({kPrefix + QStringLiteral("*.LOG")}, QDir::Files, QDir::Name);
    names.removeIf([](const QString& name) { return !ReportName().match(name).hasMatch(); });
    return names;
}

QString ReportFiles::FileName(const QDate& day, int runNumber)
{
    // Padding to three digits is what the pattern asks for: run 7 gives "_007", while 1000 would
    // give four digits and no longer match.
    return kPrefix + day.toString(kDateFormat) + QStringLiteral("_%1.LOG").arg(runNumber, 3, 10, QLatin1Char('0'));
}

QString ReportFiles::SummaryOf(const QString& reportPath)
{
    const QFileInfo report(reportPath);
    return QDir::toNativeSeparators(report.path() + QLatin1Char('/') + report.completeBaseName()
                                    + QStringLiteral(".html"));
}

int ReportFiles::RunNumber(const QString& fileName, const QDate& day)
{
    const QRegularExpressionMatch match = ReportName().match(fileName);
    // A report of another day gives 0 as well, so numbers are compared within one day only.
    if (!match.hasMatch() || match.captured(1) != day.toString(kDateFormat))
        return 0;
    return match.captured(2).toInt();
}

QString ReportFiles::StatusOfText(const QString& reportText)
{
    const qsizetype lastFeed = reportText.lastIndexOf(QLatin1Char('\n'));
    if (lastFeed < 0)
        return QString();
    // From the line feed before it, or the start; everything up to the end, what follows the last feed included.
    const qsizetype previousFeed = lastFeed > 0 ? reportText.lastIndexOf(QLatin1Char('\n'), lastFeed - 1) : -1;
    QString line = reportText.mid(previousFeed + 1);
    if (line.endsWith(QLatin1String("\r\n")))
        line.chop(2);
    // A trace line starts with several TABs, so its third field is empty. A message that holds a
    // TAB is cut there.
    const QStringList parts = line.split(QLatin1Char('\t'));
    return parts.size() >= 3 ? parts.at(2) : QString();
}

QString ReportFiles::Status(const QString& path)
{
    QFile report(path);
    LibFileUtils::OpenFile(report, QIODevice::ReadOnly);
    // Only the end of the file matters: read back from it until two line feeds are in, or the whole file is.
    const qint64 size = report.size();
    qint64 chunk = 4096;
    QByteArray tail;
    for (;;) {
        // With 10000 bytes the first pass starts at 5904; the second, with a chunk of 16384,
        // starts at 0 and takes the whole file.
        const qint64 start = std::max<qint64>(0, size - chunk);
        if (!report.seek(start))
            RaiseFileError(report);
        // The cut may fall inside a line, which does no harm: two feeds guarantee that the last
        // line is whole.
        tail = report.read(size - start);
        if (tail.size() != size - start)
            RaiseFileError(report);
        if (start == 0 || tail.count('\n') >= 2)
            break;
        chunk *= 4;
    }
    return StatusOfText(Windows1252::Decode(tail));
}

} // namespace pivaro
