/*
 * Reads a whole report and takes the status from its last line that ends in a line feed.
 * GetReportStatus does the file work, StatusOf the parsing on raw bytes.
 */
#include "log/ReportStatus.h"

#include "base/LibErrors.h"
#include "base/Windows1252.h"

#include <QFile>
#include <cerrno>

namespace pivaro::ReportStatus {

QString StatusOf(const QByteArray& contents)
{
    const qsizetype lastLf = contents.lastIndexOf('\n');
    if (lastLf < 0)
        return QString();
    // A feed at index 0 is handled apart, since a search from -1 would begin at the end. With no
    // earlier feed, -1 + 1 gives 0.
    const qsizetype start = lastLf > 0 ? contents.lastIndexOf('\n', lastLf - 1) + 1 : 0;
    QByteArray line = contents.mid(start, lastLf - start);
    if (line.endsWith('\r'))
        line.chop(1);
    const QList<QByteArray> parts = line.split('\t');
    if (parts.size() < 3)
        return QString();
    // A stray CR inside the line (a report written by another tool) is shown as a blank.
    return Windows1252::Decode(parts.at(2)).replace(QLatin1Char('\r'), QLatin1Char(' '));
}

QString GetReportStatus(const QString& path)
{
    Step step("ReportStatus.GetReportStatus");
    return WithTrace(step, [&] {
        step = 10; QFile file(path);
        // Cleared so that a failed open does not report an older error.
        errno = 0;
        if (!file.open(QIODevice::ReadOnly))
            RaiseFileError(path, errno);
        step = 20; const QByteArray contents = file.readAll();
        if (file.error() != QFileDevice::NoError)
            RaiseFileError(path, errno);
        step = 30; return StatusOf(contents);
    });
}

} // namespace pivaro::ReportStatus
