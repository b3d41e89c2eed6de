// The status that the list of reports shows: any bytes in a report file give
// the third field of the last line, never a TAB, no line break when the report
// ends its last line, and the same status whether the file is read from its
// end (as the list does) or whole.
#include "FuzzSupport.h"
#include "log/ReportFiles.h"

#include <QFile>
#include <QTemporaryDir>

using namespace pivaro;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static QTemporaryDir dir;
    static const QString path = dir.filePath(QStringLiteral("RAPPORT_2024-03-31_001.LOG"));
    const QByteArray contents = fuzz::Bytes(data, size);
    const QString text = Windows1252::Decode(contents);

    const QString status = ReportFiles::StatusOfText(text);
    if (status.contains(QLatin1Char('\t')))
        fuzz::Fail("a status of more than one field", status);
    if (text.endsWith(QStringLiteral("\r\n")) && status.contains(QLatin1Char('\n')))
        fuzz::Fail("a status of more than one line", status);

    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(contents) != contents.size())
        fuzz::Fail("the report cannot be written");
    file.close();
    QString fromFile;
    fuzz::EndsNormallyOrWith({}, [&] { fromFile = ReportFiles::Status(path); });
    if (fromFile != status)
        fuzz::Fail("the end of the file and the whole text give two statuses",
                   fromFile + QStringLiteral(" / ") + status);
    return 0;
}
