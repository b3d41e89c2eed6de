#pragma once
// Runs the real program (build/pivaro) in console mode on a program folder of
// its own, as a user would, or confined (another user, a small file system).
#include "app/ConversionFixtures.h"
#include "app/ProgramRun.h"
#include "common/FaultConditions.h"

#include <QDir>
#include <QProcess>
#include <QProcessEnvironment>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <memory>

namespace pivaro::testing {

// A program folder (PIVARO_HOME) with a filled reference database and a
// folder of statements; the database is closed while the program runs.
class EndToEndTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        AddReferenceData(db);
        Connection::Shared().Disconnect();
        home = db.Folder();
        csvDir = home + QStringLiteral("/Relevés carte");
        ASSERT_TRUE(QDir().mkpath(csvDir));
    }

    // Windows gives the program one command line, where a "/" starts a
    // switch: a folder goes there with backslashes, as a user types it.
    static QStringList NativeFolders(QStringList arguments)
    {
#ifdef _WIN32
        static const QRegularExpression drivePath(QStringLiteral("^((?:/[cC]=)?\"?)([A-Za-z]:[/\\\\].*)$"));
        for (QString& a : arguments) {
            const QRegularExpressionMatch m = drivePath.match(a);
            if (m.hasMatch())
                a = m.captured(1) + QDir::toNativeSeparators(m.captured(2));
        }
#endif
        return arguments;
    }

    // The program under `confinement`: its command line and environment.
    struct Command
    {
        QString program;
        QStringList arguments;
        QProcessEnvironment environment;
    };
    Command CommandFor(const QStringList& arguments, const Confinement& confinement) const
    {
        Command c;
        c.environment = QProcessEnvironment::systemEnvironment();
        c.environment.insert(QStringLiteral("PIVARO_HOME"), home);
        c.environment.insert(QStringLiteral("PIVARO_CONSOLE"), QStringLiteral("1"));
        for (const QString& key : confinement.environment.keys())
            c.environment.insert(key, confinement.environment.value(key));
        QString program = QStringLiteral(PIVARO_BINARY_DIR "/pivaro");
        if (!confinement.prefix.isEmpty())
            program = RunnableCopy(program);
        QStringList command = confinement.prefix;
        command << program << NativeFolders(arguments);
        c.program = command.first();
        c.arguments = command.mid(1);
        return c;
    }

    // The program started on `arguments`, not awaited.
    std::unique_ptr<QProcess> Start(const QStringList& arguments) const
    {
        const Command c = CommandFor(arguments, Confinement());
        auto process = std::make_unique<QProcess>();
        process->setProcessEnvironment(c.environment);
        StartProgram(*process, c.program, c.arguments);
        process->closeWriteChannel();
        return process;
    }

    Outcome Pivaro(const QStringList& arguments, const Confinement& confinement = {}) const
    {
        const Command c = CommandFor(arguments, confinement);
        return RunProgram(c.program, c.arguments, c.environment, workingFolder.path());
    }

    void Write(const QString& name, const QByteArray& bytes)
    {
        WriteSettledFile(csvDir + QLatin1Char('/') + name, bytes);
    }
    QString ReportOf(const Outcome& run) const { return run.out.trimmed(); }
    QString Param(const QString& key)
    {
        Connection::Shared().Connect(home + QStringLiteral("/pivaro.mdb"));
        const QString value = Connection::Shared().GetParam(key, QStringLiteral("<absent>"));
        Connection::Shared().Disconnect();
        return value;
    }
    void StoreParam(const QString& key, const QString& value)
    {
        Connection::Shared().Connect(home + QStringLiteral("/pivaro.mdb"));
        Connection::Shared().SetParam(key, value);
        Connection::Shared().Disconnect();
    }
    QString TodayReport(int number) const
    {
        return home + QStringLiteral("/Logs/") + today.ReportPrefix()
               + QStringLiteral("%1.LOG").arg(number, 3, 10, QLatin1Char('0'));
    }

    DayAroundRun today;
    TemporaryDatabase db;
    QString home;
    QString csvDir;
    // Where the program runs: nothing it writes belongs there.
    QTemporaryDir workingFolder;
};

} // namespace pivaro::testing
