#include "app/ReportStatus.h"

#include "base/LibErrors.h"
#include "base/LibFileUtils.h"
#include "base/Windows1252.h"

#include <QFile>
#include <QStringList>
#include <algorithm>

namespace pivaro {

QString ReportStatusOfText(const QString& reportText)
{
    const qsizetype lastFeed = reportText.lastIndexOf(QLatin1Char('\n'));
    if (lastFeed < 0)
        return QString();
    // From the line feed before it, or the start; everything up to the end, what follows the last feed included.
    const qsizetype previousFeed = lastFeed > 0 ? reportText.lastIndexOf(QLatin1Char('\n'), lastFeed - 1) : -1;
    QString line = reportText.mid(previousFeed + 1);
    if (line.endsWith(QLatin1String("\r\n")))
        line.chop(2);
    const QStringList parts = line.split(QLatin1Char('\t'));
    return parts.size() >= 3 ? parts.at(2) : QString();
}

QString GetReportStatus(const QString& file)
{
    QFile report(file);
    LibFileUtils::OpenFile(report, QIODevice::ReadOnly);
    // Only the end of the file matters: read back from it until two line feeds are in, or the whole file is.
    const qint64 size = report.size();
    qint64 chunk = 4096;
    QByteArray tail;
    for (;;) {
        const qint64 start = std::max<qint64>(0, size - chunk);
        if (!report.seek(start))
            RaiseFileError(report);
        tail = report.read(size - start);
        if (tail.size() != size - start)
            RaiseFileError(report);
        if (start == 0 || tail.count('\n') >= 2)
            break;
        chunk *= 4;
    }
    return ReportStatusOfText(Windows1252::Decode(tail));
}

} // namespace pivaro
