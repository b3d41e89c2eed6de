#pragma once
// Runs the real program as a separate process and collects what it wrote.
#include <QDir>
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

// Starts `program` on `arguments`. Windows gives a program one command line:
// there the arguments go as a user types them, joined by blanks, unquoted.
inline void StartProgram(QProcess& process, const QString& program, const QStringList& arguments)
{
#ifdef _WIN32
    process.setProgram(program);
    process.setNativeArguments(arguments.join(QLatin1Char(' ')));
    process.start();
#else
    process.start(program, arguments);
#endif
}

// `workingFolder` empty: the test's own.
inline Outcome RunProgram(const QString& program, const QStringList& arguments, const QProcessEnvironment& env,
                          const QString& workingFolder = QString())
{
    QProcess process;
    process.setProcessEnvironment(env);
    if (!workingFolder.isEmpty())
        process.setWorkingDirectory(workingFolder);
    StartProgram(process, program, arguments);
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
    // Redirected, the program writes UTF-8 on every system.
    // Standard output holds the report's path: with "/", like the tests' paths.
    run.out = QDir::fromNativeSeparators(QString::fromUtf8(process.readAllStandardOutput()));
    run.err = QString::fromUtf8(process.readAllStandardError());
    return run;
}

} // namespace pivaro::testing
