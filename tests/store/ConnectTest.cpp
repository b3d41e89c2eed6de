/*
 * Checks how a Connection opens a database file, refuses one it cannot use, and shares it with a
 * second connection. The first cases start unconnected in an empty temporary folder and prepare
 * their own files; the later ones open a second Connection on the file StoreTest provides. Errors
 * are caught with CatchError and compared by number, and in places by text and first trace line.
 * The locking cases take their lock through a separate raw SQLite handle, so that lock and
 * Connection compete as two programs would.
 */
#include "StoreTestSupport.h"
#include "common/FaultConditions.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

namespace pivaro {
namespace {

using testing::CatchError;
using testing::FileFailure;
using testing::NewTiers;
using testing::RawDatabase;
using testing::ReadFile;
using testing::StoreTest;
using testing::TraceLines;
using testing::WriteFile;

class ConnectTest : public ::testing::Test
{
protected:
    void SetUp() override { ASSERT_TRUE(dir.isValid()); }

    // Declared before the connection, so it is destroyed after it: the folder is removed once the
    // connection is gone.
    QTemporaryDir dir;
    Connection connection;
};

TEST_F(ConnectTest, MissingFileFailsAndIsNotCreated)
{
    const QString missing = dir.filePath(QStringLiteral("pivaro.mdb"));
    const PivaroError e = CatchError([&] { connection.Connect(missing); });
    EXPECT_EQ(e.Number, 53);
    EXPECT_EQ(e.Description, FileFailure("Impossible de lire le fichier", missing, 53));
    EXPECT_EQ(TraceLines(e).first(), QStringLiteral("Connection.Connect (line 20)"));
    // SQLite's plain open creates a missing file, so the error alone would not prove that the disk
    // was left untouched.
    EXPECT_FALSE(QFileInfo::exists(missing));
    EXPECT_FALSE(connection.IsConnected());

    // The number tells which part of the path is absent: 76 when the folder is missing, 53 when
    // only the file is. An empty path counts as a missing file.
    EXPECT_EQ(CatchError([&] { connection.Connect(dir.filePath(QStringLiteral("absent/pivaro.mdb"))); }).Number, 76);
    EXPECT_EQ(CatchError([&] { connection.Connect(QString()); }).Number, 53);
}

TEST_F(ConnectTest, FolderIsNoDatabase)
{
    EXPECT_EQ(CatchError([&] { connection.Connect(dir.path()); }).Number, 75);
    EXPECT_FALSE(connection.IsConnected());
}

struct NotDatabaseCase
{
    // Becomes the suffix of the test's name, so it must be unique in the suite and hold only
    // letters, digits and underscores.
    const char* name;
    QByteArray content;
};

// Without this, a failing case would be shown by GoogleTest as the raw bytes of the struct.
void PrintTo(const NotDatabaseCase& c, std::ostream* os) { *os << c.name; }

class NotADatabase : public ConnectTest, public ::testing::WithParamInterface<NotDatabaseCase>
{};

TEST_P(NotADatabase, FailsWithAClearMessageAndLeavesTheFileAsItWas)
{
    const QString path = WriteFile(dir.filePath(QStringLiteral("pivaro.mdb")), GetParam().content);

    const PivaroError e = CatchError([&] { connection.Connect(path); });
    EXPECT_EQ(e.Number, SQLITE_NOTADB);
    EXPECT_EQ(e.Description, QStringLiteral("Le fichier ") + QDir::toNativeSeparators(path)
                                 + QStringLiteral(" n'est pas une base de données Pivaro."));
    EXPECT_EQ(TraceLines(e).first(), QStringLiteral("Connection.Connect (line 40)"));
    EXPECT_FALSE(connection.IsConnected());
    EXPECT_EQ(ReadFile(path), GetParam().content);
}

// Gives the bytes of a valid SQLite file with a foreign table. The database is closed before it is
// read, so that the content is complete on disk; the temporary folder goes away on return.
QByteArray OtherSqliteDatabase()
{
    QTemporaryDir tmp;
    const QString path = tmp.filePath(QStringLiteral("other.db"));
    sqlite3* db = nullptr;
    sqlite3_open(QFile::encodeName(path).constData(), &db);
    sqlite3_exec(db, "CREATE TABLE CLIENTS (ID INTEGER)", nullptr, nullptr, nullptr);
    sqlite3_close(db);
    return ReadFile(path);
}

// The text is 15 bytes repeated 400 times, 6000 in all, well past SQLite's 100-byte header. SQLite
// itself accepts an empty file and a database with other tables, so those two cases need a check
// of the content beyond a successful open.
INSTANTIATE_TEST_SUITE_P(Files, NotADatabase,
                         ::testing::Values(NotDatabaseCase{"text", QByteArray("ABW;431;Aruba\r\n").repeated(400)},
                                           NotDatabaseCase{"empty", QByteArray()},
                                           NotDatabaseCase{"other_sqlite_database", OtherSqliteDatabase()}),
                         [](const ::testing::TestParamInfo<NotDatabaseCase>& info) {
                             return std::string(info.param.name);
                         });

struct PermissionCase
{
    const char* name;
    QFileDevice::Permissions permissions;
    const char* words;
};

void PrintTo(const PermissionCase& c, std::ostream* os) { *os << c.name; }

class Permission : public ConnectTest, public ::testing::WithParamInterface<PermissionCase>
{};

TEST_P(Permission, FileThatCannotBeWrittenIsRefused)
{
    // When the case has been run elsewhere as an unprivileged user, nothing is left to do in this
    // process.
    if (testing::RanElsewhere(testing::UnprivilegedUser()))
        return;
    const QString path = dir.filePath(QStringLiteral("pivaro.mdb"));
    Schema::CreateDatabase(path);
    QFile::setPermissions(path, GetParam().permissions);
    {
        // An administrator can write whatever the permissions say, which would make the case
        // meaningless. The inner scope closes the probe before the connection is tried.
        QFile probe(path);
        if (probe.open(QIODevice::ReadWrite))
            GTEST_SKIP() << "this user writes to read-only files";
    }
    const PivaroError e = CatchError([&] { connection.Connect(path); });
    EXPECT_EQ(e.Number, 70);
    // Both cases give error 70, so only the wording tells a read-only file from an unreadable one.
    EXPECT_TRUE(e.Description.contains(QString::fromUtf8(GetParam().words))) << e.Description.toStdString();
    EXPECT_FALSE(connection.IsConnected());
}

INSTANTIATE_TEST_SUITE_P(
    Files, Permission,
    ::testing::Values(PermissionCase{"read_only", QFileDevice::ReadOwner | QFileDevice::ReadGroup, "lecture seule"},
                      PermissionCase{"unreadable", QFileDevice::Permissions(), "ne peut pas être lu"}),
    [](const ::testing::TestParamInfo<PermissionCase>& info) { return std::string(info.param.name); });

TEST_F(ConnectTest, OperationsBeforeConnectFailInFrench)
{
    // The default value must not hide the closed database: the call fails instead of returning
    // "_conv".
    const PivaroError e =
        CatchError([&] { connection.GetParam(QStringLiteral("CsvSuffix"), QStringLiteral("_conv")); });
    EXPECT_EQ(e.Number, 91);
    EXPECT_EQ(e.Description, QStringLiteral("La base de données de référence n'est pas ouverte."));
    EXPECT_EQ(TraceLines(e).first(), QStringLiteral("Connection.GetParam (line 10)"));
    EXPECT_EQ(CatchError([&] { connection.GetEmetteur(); }).Number, 91);
    // Disconnecting what was never connected is no failure.
    connection.Disconnect();
}

TEST_F(ConnectTest, ReconnectingMovesToTheOtherFile)
{
    const QString first = dir.filePath(QStringLiteral("a.mdb"));
    const QString second = dir.filePath(QStringLiteral("b.mdb"));
    Schema::CreateDatabase(first);
    Schema::CreateDatabase(second);

    connection.Connect(first);
    connection.SetParam(QStringLiteral("Fichier"), QStringLiteral("a"));
    connection.Connect(second);
    // The default comes back because the key was saved in the first file only; a connection still
    // on that file would answer "a".
    EXPECT_EQ(connection.GetParam(QStringLiteral("Fichier"), QStringLiteral("aucun")), QStringLiteral("aucun"));
    connection.Disconnect();
    EXPECT_FALSE(connection.IsConnected());
    connection.Disconnect();
}

TEST(SharedConnection, IsOneObject) { EXPECT_EQ(&Connection::Shared(), &Connection::Shared()); }

class TwoConnections : public StoreTest
{
protected:
    void SetUp() override
    {
        // Must come first: it prepares the file that the second connection opens.
        StoreTest::SetUp();
        other.Connect(file);
    }

    Connection other;
};

TEST_F(TwoConnections, EachSeesWhatTheOtherSaved)
{
    AddTiers(TypTiersFournisseur, QStringLiteral("Dupont"));
    ASSERT_NE(other.GetFournisseur(QStringLiteral("dupont")), nullptr);

    other.SetParam(QStringLiteral("CsvSuffix"), QStringLiteral("_b"));
    EXPECT_EQ(connection.GetParam(QStringLiteral("CsvSuffix"), QString()), QStringLiteral("_b"));

    // The duplicate rule holds across programs too.
    EXPECT_EQ(CatchError([&] { other.AddTiers(*NewTiers(TypTiersFournisseur, QStringLiteral("DUPONT"))); }).Number,
              3022);
}

// A scheduled batch and an open window share the file: a write waits for the
// other program's transaction instead of failing at once.
TEST_F(TwoConnections, WriterWaitsForTheOtherProgram)
{
    // IMMEDIATE takes the write lock at once, whereas a plain BEGIN would take none before its
    // first statement and the writer would have nothing to wait for.
    RawDatabase holder(file);
    ASSERT_EQ(holder.Exec("BEGIN IMMEDIATE"), SQLITE_OK);
    std::thread release([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(400));
        holder.Exec("COMMIT");
    });

    QElapsedTimer timer;
    timer.start();
    EXPECT_NO_THROW(connection.SetParam(QStringLiteral("CsvSuffix"), QStringLiteral("_conv")));
    const qint64 waited = timer.elapsed();
    release.join();

    // The lock is held for about 400 ms, but the timer starts after the thread does; the 100 ms of
    // slack absorbs that delay.
    EXPECT_GE(waited, 300);
    EXPECT_EQ(other.GetParam(QStringLiteral("CsvSuffix"), QString()), QStringLiteral("_conv"));
}

// Threads that go on together, round after round. Not std::barrier: with
// mingw's GCC 12, its wait can miss the wake-up and hang (seen under Wine).
class Together
{
public:
    // The count must match the threads that take part: with fewer, those that arrive would wait
    // forever.
    explicit Together(int threads) : threads_(threads) {}
    void arrive_and_wait()
    {
        std::unique_lock lock(mutex_);
        const int round = round_;
        if (++arrived_ == threads_) {
            arrived_ = 0;
            ++round_;
            allArrived_.notify_all();
            return;
        }
        // Waits on the round, not on the arrivals, which are already back to 0 when a waiter
        // wakes. With two threads, the first notes round 0 and sleeps; the second brings the
        // arrivals to 2, resets them and sets round 1, so the first goes on even if the other has
        // already arrived for the next round.
        allArrived_.wait(lock, [&] { return round_ != round; });
    }

private:
    std::mutex mutex_;
    std::condition_variable allArrived_;
    const int threads_;
    int arrived_ = 0;
    int round_ = 0;
};

// Two runs that end at the same moment both store the folder they converted:
// each round, both store the same new key at once.
TEST_F(TwoConnections, StoringANewKeyAtOnceNeverFails)
{
    constexpr int kRounds = 100;
    Together together(2);
    std::atomic<int> failures = 0;
    const auto store = [&](Connection& c, const QString& value) {
        for (int i = 0; i < kRounds; ++i) {
            together.arrive_and_wait();
            // Caught within the loop: an exception leaving the thread would end the program, and a
            // side that stopped early would leave the other waiting at the next round.
            try {
                c.SetParam(QStringLiteral("Clé %1").arg(i), value);
            } catch (...) {
                // The increment gives the old value, so only the first failure is described; later
                // ones are just counted.
                if (failures++ == 0)
                    ADD_FAILURE() << CurrentError().Description.toStdString() << " (" << CurrentError().Number << ")";
            }
        }
    };
    std::thread first([&] { store(connection, QStringLiteral("a")); });
    store(other, QStringLiteral("b"));
    first.join();

    EXPECT_EQ(failures, 0);
    RawDatabase raw(file);
    // Both sides store the same 100 keys, so 100 rows, not 200, show that the second write of a
    // key updated its row.
    EXPECT_EQ(raw.Value("SELECT count(*) FROM PARAMETRE"), QString::number(kRounds));
}

// A read left open would keep its lock on the file and block every writer.
TEST_F(TwoConnections, NoReadKeepsTheFileLocked)
{
    // Several rows of each kind, so that a read content with its first row still has others
    // pending.
    for (int i = 0; i < 3; ++i) {
        AddTiers(TypTiersCFI, QStringLiteral("CFI %1").arg(i));
        AddTiers(TypTiersFournisseur, QStringLiteral("Fournisseur %1").arg(i));
    }
    connection.SetParam(QStringLiteral("CsvSuffix"), QStringLiteral("_conv"));

    const std::function<void()> reads[] = {
        [&] { connection.GetEmetteur(); },
        [&] { connection.GetCFI(QString()); },
        [&] { connection.GetCFIParNum(QString()); },
        [&] { connection.GetFournisseur(QString()); },
        [&] { connection.GetFournisseur(QStringLiteral("fournisseur 1")); },
        [&] { connection.GetCFIs(); },
        [&] { connection.GetFournisseurs(); },
        [&] { connection.GetParam(QStringLiteral("CsvSuffix"), QString()); },
        [&] { connection.GetCodeInsee3FromAlpha3(QStringLiteral("DEU")); },
    };
    RawDatabase locker(file);
    // No waiting: a lock left behind must show at once as a failed BEGIN.
    sqlite3_busy_timeout(locker.Handle(), 0);
    for (size_t i = 0; i < std::size(reads); ++i) {
        SCOPED_TRACE("read " + std::to_string(i));
        reads[i]();
        // EXCLUSIVE, because with a rollback journal a reader's shared lock does not stop BEGIN
        // IMMEDIATE.
        EXPECT_EQ(locker.Exec("BEGIN EXCLUSIVE"), SQLITE_OK);
        // Gives the lock back before the next read, which would otherwise be blocked by the test
        // itself.
        locker.Exec("ROLLBACK");
    }
}

} // namespace
} // namespace pivaro
