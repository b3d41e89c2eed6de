#pragma once
// Runs the real program as a separate process and collects what it wrote.
#include <QProcess>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>
#include <gtest/gtest.h>

namespace pivaro::testing {

struct Outcome
{
    int exitCode = -1;
    QString out;
    QString err;
};

// `workingFolder` empty: the test's own.
inline Outcome RunProgram(const QString& program, const QStringList& arguments, const QProcessEnvironment& env,
                          const QString& workingFolder = QString())
{
    QProcess process;
    process.setProcessEnvironment(env);
    if (!workingFolder.isEmpty())
        process.setWorkingDirectory(workingFolder);
    process.start(program, arguments);
    process.closeWriteChannel();
    Outcome run;
    if (!process.waitForFinished(120000)) {
        ADD_FAILURE() << program.toStdString() << " did not end";
        process.kill();
        process.waitForFinished();
        return run;
    }
    EXPECT_EQ(process.exitStatus(), QProcess::NormalExit);
    run.exitCode = process.exitCode();
    run.out = QString::fromLocal8Bit(process.readAllStandardOutput());
    run.err = QString::fromLocal8Bit(process.readAllStandardError());
    return run;
}

} // namespace pivaro::testing
