#pragma once
// Runs the real program (build/pivaro) in console mode on a program folder of
// its own, as a user would, or confined (another user, a small file system).
#include "app/ConversionFixtures.h"
#include "common/FaultConditions.h"

#include <QDir>
#include <QProcess>
#include <QProcessEnvironment>
#include <gtest/gtest.h>

#include <memory>

namespace pivaro::testing {

struct Outcome
{
    int exitCode = -1;
    QString out;
    QString err;
};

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

    // The program started on `arguments`, under `confinement`, not awaited.
    std::unique_ptr<QProcess> Start(const QStringList& arguments, const Confinement& confinement = {}) const
    {
        auto process = std::make_unique<QProcess>();
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("PIVARO_HOME"), home);
        env.insert(QStringLiteral("PIVARO_CONSOLE"), QStringLiteral("1"));
        for (const QString& key : confinement.environment.keys())
            env.insert(key, confinement.environment.value(key));
        process->setProcessEnvironment(env);
        QString program = QStringLiteral(PIVARO_BINARY_DIR "/pivaro");
        if (!confinement.prefix.isEmpty())
            program = RunnableCopy(program);
        QStringList command = confinement.prefix;
        command << program << arguments;
        process->start(command.first(), command.mid(1));
        process->closeWriteChannel();
        return process;
    }

    Outcome Pivaro(const QStringList& arguments, const Confinement& confinement = {}) const
    {
        const std::unique_ptr<QProcess> process = Start(arguments, confinement);
        Outcome run;
        if (!process->waitForFinished(120000)) {
            ADD_FAILURE() << "pivaro did not end";
            process->kill();
            process->waitForFinished();
            return run;
        }
        EXPECT_EQ(process->exitStatus(), QProcess::NormalExit);
        run.exitCode = process->exitCode();
        run.out = QString::fromLocal8Bit(process->readAllStandardOutput());
        run.err = QString::fromLocal8Bit(process->readAllStandardError());
        return run;
    }

    void Write(const QString& name, const QByteArray& bytes) { WriteFile(csvDir + QLatin1Char('/') + name, bytes); }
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
};

} // namespace pivaro::testing
