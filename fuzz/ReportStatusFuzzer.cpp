// The status that the list of reports shows: any bytes in a report file give
// one line of text at most, never a TAB nor a line break, and the same status
// whether read from the file or from its contents.
#include "FuzzSupport.h"
#include "log/ReportStatus.h"

#include <QFile>
#include <QTemporaryDir>

using namespace pivaro;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static QTemporaryDir dir;
    static const QString path = dir.filePath(QStringLiteral("RAPPORT_2024-03-31_001.LOG"));
    const QByteArray contents = fuzz::Bytes(data, size);

    const QString status = ReportStatus::StatusOf(contents);
    if (status.contains(QLatin1Char('\t')) || status.contains(QLatin1Char('\n')) || status.contains(QLatin1Char('\r')))
        fuzz::Fail("a status of more than one field", status);

    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(contents) != contents.size())
        fuzz::Fail("the report cannot be written");
    file.close();
    QString fromFile;
    fuzz::EndsNormallyOrWith({}, [&] { fromFile = ReportStatus::GetReportStatus(path); });
    if (fromFile != status)
        fuzz::Fail("the file and its contents give two statuses", fromFile + QStringLiteral(" / ") + status);
    return 0;
}
