// The faults a scheduled run meets, on the real program: a folder it may not
// write, a full disk, a reference database that another program holds, a run
// killed on its way. Each leaves the user's files as the next run needs them.
#include "app/EndToEndFixture.h"
#include "common/XmlCheck.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QThread>
#include <gtest/gtest.h>
#include <sqlite3.h>

#ifndef _WIN32
#include <csignal>
#endif

using namespace pivaro;
using namespace pivaro::testing;

namespace {

constexpr auto kEveryone = QFileDevice::ReadOwner | QFileDevice::ExeOwner | QFileDevice::ReadGroup
                           | QFileDevice::ExeGroup | QFileDevice::ReadOther | QFileDevice::ExeOther;

QStringList Invoices(int count)
{
    QStringList numbers;
    for (int i = 0; i < count; ++i)
        numbers.append(QStringLiteral("F%1").arg(i, 4, 10, QLatin1Char('0')));
    return numbers;
}

QStringList AllFiles(const QString& folder)
{
    return QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name);
}

using FaultScenario = EndToEndTest;

TEST_F(FaultScenario, ReadOnlyXmlFolderFailsTheFileAndKeepsItsName)
{
    const Confinement user = UnprivilegedUser();
    if (!user.unavailable.isEmpty())
        GTEST_SKIP() << user.unavailable.toStdString();
    Write(QStringLiteral("amex.csv"), AmexStatement({QStringLiteral("F1")}));
    const QString xmlDir = home + QStringLiteral("/Xml");
    ASSERT_TRUE(QDir().mkpath(xmlDir));
    GiveToUnprivilegedUser(home);
    ASSERT_TRUE(QFile::setPermissions(xmlDir, kEveryone));

    const Outcome run = Pivaro({QStringLiteral("/c"), csvDir}, user);
    QFile::setPermissions(xmlDir, kEveryone | QFileDevice::WriteOwner);
    EXPECT_EQ(run.exitCode, 1) << run.err.toStdString();
    const QStringList messages = ReportMessages(ReportOf(run));
    EXPECT_TRUE(messages.contains(QStringLiteral("[ERREUR] Permission refusée (70)"))) << messages.join('\n').toStdString();
    EXPECT_EQ(messages.last(),
              QStringLiteral("[ATTENTION] Des erreurs sont survenues. 0 fichier(s) converti(s) sur 1."));
    EXPECT_EQ(FileNames(csvDir), QStringList({QStringLiteral("amex.csv")}));
    EXPECT_EQ(AllFiles(xmlDir), QStringList());
}

TEST_F(FaultScenario, FullDiskFailsTheFileWithoutLeavingAPartialXml)
{
    const QString xmlDir = home + QStringLiteral("/Xml");
    ASSERT_TRUE(QDir().mkpath(xmlDir));
    const QString listing = home + QStringLiteral("/left-on-the-disk.txt");
    const Confinement small = SmallFileSystem(xmlDir, 24, listing);
    if (!small.unavailable.isEmpty())
        GTEST_SKIP() << small.unavailable.toStdString();
    Write(QStringLiteral("a-petit.csv"), AmexStatement({QStringLiteral("F1")}));
    Write(QStringLiteral("b-grand.csv"), AmexStatement(Invoices(300)));

    const Outcome run = Pivaro({QStringLiteral("/c"), csvDir}, small);
    ASSERT_NE(run.exitCode, 77) << "no tmpfs could be mounted: " << run.err.toStdString();
    EXPECT_EQ(run.exitCode, 1) << run.err.toStdString();
    const QStringList messages = ReportMessages(ReportOf(run));
    EXPECT_TRUE(messages.contains(QStringLiteral("[INFO] Fichier a-petit.csv converti.")));
    EXPECT_TRUE(messages.contains(QStringLiteral("[ERREUR] Disque plein (61)"))) << messages.join('\n').toStdString();
    EXPECT_EQ(FileNames(csvDir), QStringList({QStringLiteral("a-petit_conv.csv"), QStringLiteral("b-grand.csv")}));
    EXPECT_EQ(QString::fromUtf8(ReadFile(listing)), QStringLiteral("a-petit.xml\n"));
}

TEST_F(FaultScenario, DatabaseLockedPastTheBusyTimeoutStopsBeforeAnyFile)
{
    Write(QStringLiteral("amex.csv"), AmexStatement({QStringLiteral("F1")}));
    sqlite3* other = nullptr; // another program that holds the reference database
    ASSERT_EQ(sqlite3_open_v2(QFile::encodeName(db.File()).constData(), &other, SQLITE_OPEN_READWRITE, nullptr),
              SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(other, "BEGIN EXCLUSIVE", nullptr, nullptr, nullptr), SQLITE_OK);

    const Outcome run = Pivaro({QStringLiteral("/c"), csvDir});
    sqlite3_exec(other, "ROLLBACK", nullptr, nullptr, nullptr);
    sqlite3_close(other);
    EXPECT_EQ(run.exitCode, 2) << run.err.toStdString();
    EXPECT_TRUE(run.err.contains(QStringLiteral("(5)"))) << run.err.toStdString();
    EXPECT_TRUE(run.err.contains(QStringLiteral("Program.Main (line 90)"))) << run.err.toStdString();
    EXPECT_EQ(run.out, QString());
    EXPECT_EQ(FileNames(csvDir), QStringList({QStringLiteral("amex.csv")}));
    EXPECT_FALSE(QFileInfo::exists(home + QStringLiteral("/Xml")));
}

#ifndef _WIN32
TEST_F(FaultScenario, KilledInTheMiddleOfARunLeavesNoPartialXmlNorACsvRenamedWithoutItsXml)
{
    constexpr int kFiles = 12;
    for (int i = 0; i < kFiles; ++i)
        Write(QStringLiteral("releve%1.csv").arg(i, 2, 10, QLatin1Char('0')), AmexStatement(Invoices(400)));
    const std::unique_ptr<QProcess> process = Start({QStringLiteral("/c"), csvDir});
    ASSERT_TRUE(process->waitForStarted());

    // Killed once the run is under way: after its first converted file, while
    // it reads or writes the next ones.
    const QString report = TodayReport(1);
    QElapsedTimer waited;
    waited.start();
    while (!ReadFile(report).contains("converti.") && process->state() == QProcess::Running
           && waited.elapsed() < 120000)
        QThread::msleep(2);
    ASSERT_EQ(process->state(), QProcess::Running) << "the run ended before it could be killed";
    ::kill(static_cast<pid_t>(process->processId()), SIGKILL);
    process->waitForFinished();

    const QString xmlDir = home + QStringLiteral("/Xml");
    int renamed = 0;
    for (int i = 0; i < kFiles; ++i) {
        const QString base = QStringLiteral("releve%1").arg(i, 2, 10, QLatin1Char('0'));
        SCOPED_TRACE(base.toStdString());
        const bool converted = QFileInfo::exists(csvDir + QLatin1Char('/') + base + QStringLiteral("_conv.csv"));
        EXPECT_NE(converted, QFileInfo::exists(csvDir + QLatin1Char('/') + base + QStringLiteral(".csv")));
        const QString xml = xmlDir + QLatin1Char('/') + base + QStringLiteral(".xml");
        if (converted) {
            ++renamed;
            EXPECT_TRUE(QFileInfo::exists(xml)) << "a statement renamed without its PES file";
        }
        if (QFileInfo::exists(xml)) // complete, never cut short
            ExpectValidPesFile(xml);
    }
    EXPECT_GE(renamed, 1);
    EXPECT_LT(renamed, kFiles) << "the run ended before it was killed";
}
#endif

} // namespace
