/*
 * Writes and reads whole files for the tests, as raw bytes without any line-end translation.
 */
#include "common/TestFiles.h"
#include "base/LibUtils.h"
#include "base/Windows1252.h"

#include <QDateTime>
#include <QFile>
#include <gtest/gtest.h>

namespace pivaro::testing {

QString WriteFile(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
        ADD_FAILURE() << "cannot write " << path.toStdString();
    return path;
}

QString WriteSettledFile(const QString& path, const QByteArray& bytes)
{
    WriteFile(path, bytes);
    // Opened again once the write is over and the first handle closed, because writing later would
    // set the modification time back to now.
    QFile file(path);
    if (!file.open(QIODevice::ReadWrite)
        || !file.setFileTime(QDateTime::currentDateTime().addSecs(-60), QFileDevice::FileModificationTime))
        ADD_FAILURE() << "cannot date " << path.toStdString();
    return path;
}

QByteArray ReadFile(const QString& path)
{
    QFile file(path);
    // The marker makes a comparison fail with the path in its message, where empty bytes could
    // pass for an empty file.
    if (!file.open(QIODevice::ReadOnly))
        return QByteArray("<cannot read ") + path.toUtf8() + '>';
    return file.readAll();
}

QByteArray CsvBytes(const QStringList& lines)
{
    // The last line is ended too: "a" and "b" give a CR LF b CR LF, and an empty list gives no
    // bytes.
    QString text;
    for (const QString& line : lines)
        text += line + kCrLf;
    return Windows1252::Encode(text);
}

} // namespace pivaro::testing
