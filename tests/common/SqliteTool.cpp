#include "common/SqliteTool.h"

#include <QProcess>
#include <gtest/gtest.h>

namespace pivaro::testing {

QString RunSqliteTool(const QString& file, const QString& sql)
{
    QProcess tool;
    tool.start(QStringLiteral("sqlite3"), {QStringLiteral("-bail"), file});
    if (!tool.waitForStarted()) {
        ADD_FAILURE() << "the sqlite3 tool cannot be started: " << tool.errorString().toStdString();
        return QString();
    }
    tool.write(sql.toUtf8());
    tool.closeWriteChannel();
    if (!tool.waitForFinished(60000) || tool.exitStatus() != QProcess::NormalExit || tool.exitCode() != 0)
        ADD_FAILURE() << "sqlite3 failed on: " << sql.toStdString() << "\n"
                      << tool.readAllStandardError().toStdString();
    return QString::fromUtf8(tool.readAllStandardOutput()).trimmed();
}

} // namespace pivaro::testing
