#pragma once
#include <QByteArray>
#include <QString>
#include <QStringList>

namespace pivaro::testing {

// Writes `bytes` to `path` (a test failure when it cannot) and returns the path.
QString WriteFile(const QString& path, const QByteArray& bytes);
// The same, dated a minute ago: a statement that has arrived for good, which a
// run converts at once instead of waiting for the end of its copy.
QString WriteSettledFile(const QString& path, const QByteArray& bytes);

// The bytes of `path`; a marker naming the file when it cannot be read.
QByteArray ReadFile(const QString& path);

// Statement lines as a file holds them: Windows-1252, each line ended by CR LF.
QByteArray CsvBytes(const QStringList& lines);

} // namespace pivaro::testing
