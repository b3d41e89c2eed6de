// The database's own failures reach the user in French, with SQLite's code as
// the error's number.
#include "StoreTestSupport.h"
#include "common/SqliteTool.h"
#include "store/SqliteStatement.h"

#include <QFile>
#include <chrono>

namespace pivaro {
namespace {

using testing::CatchError;
using testing::NewTiers;
using testing::RawDatabase;
using testing::RunSqliteTool;
using testing::TemporaryDatabase;

// Expected texts are spelled out here rather than taken from the program, so a change of wording
// there makes these tests fail.
const QString kBusy = QStringLiteral("Un autre programme utilise la base de données de référence : réessayez quand "
                                     "il aura terminé.");
const QString kReadOnly =
    QStringLiteral("La base de données de référence est en lecture seule : elle ne peut pas être modifiée.");
const QString kCorrupt =
    QStringLiteral("La base de données de référence est endommagée ou n'est pas une base de données.");
const QString kRefused = QStringLiteral("La base de données de référence refuse l'enregistrement : une de ses règles "
                                        "n'est pas respectée.");

// A connection that waits only a moment for another program.
class DatabaseError : public ::testing::Test
{
protected:
    // Declared before db, which is built on it. Members are destroyed in reverse order, so db goes
    // while the connection still exists.
    Connection connection{std::chrono::milliseconds(50)};
    TemporaryDatabase db{connection};
};

TEST_F(DatabaseError, LockedPastTheBusyTimeoutSaysAnotherProgramUsesTheDatabase)
{
    RawDatabase holder(db.File());
    // The exclusive transaction must shut out readers as well as writers, because the GetParam
    // below only reads and is expected to fail too.
    ASSERT_EQ(holder.Exec("BEGIN EXCLUSIVE"), SQLITE_OK);

    const PivaroError read = CatchError([&] { connection.GetParam(QStringLiteral("CsvSuffix"), QString()); });
    EXPECT_EQ(read.Number, SQLITE_BUSY);
    EXPECT_EQ(read.Description, kBusy);
    const PivaroError write = CatchError([&] { connection.AddTiers(*NewTiers(TypTiersFournisseur, "Dupont")); });
    // The low byte of an extended SQLite code is its primary code, so the mask accepts either
    // form: SQLITE_BUSY_SNAPSHOT is 517, and 517 & 0xff is 5, SQLITE_BUSY.
    EXPECT_EQ(write.Number & 0xff, SQLITE_BUSY);
    EXPECT_EQ(write.Description, kBusy);
    holder.Exec("ROLLBACK");
}

// SQLite refuses to write a file that was moved away under the connection.
TEST_F(DatabaseError, ReadOnlyDatabaseIsSaidSo)
{
#ifdef _WIN32
    GTEST_SKIP() << "Windows does not let a file open in SQLite be moved away";
#endif
    // This first insert must succeed: it shows that the connection could write until the file was
    // moved.
    connection.AddTiers(*NewTiers(TypTiersFournisseur, QStringLiteral("Dupont")));
    ASSERT_TRUE(QFile::rename(db.File(), db.File() + QStringLiteral(".deplace")));

    const PivaroError e = CatchError([&] { connection.AddTiers(*NewTiers(TypTiersFournisseur, "Durand")); });
    // SQLite's extended code for a moved file is SQLITE_READONLY_DBMOVED, 1032, whose low byte is
    // 8, SQLITE_READONLY.
    EXPECT_EQ(e.Number & 0xff, SQLITE_READONLY);
    EXPECT_EQ(e.Description, kReadOnly);
    QFile::rename(db.File() + QStringLiteral(".deplace"), db.File());
}

TEST_F(DatabaseError, DamagedDatabaseIsSaidSo)
{
    for (int i = 0; i < 200; ++i)
        connection.AddTiers(*NewTiers(TypTiersFournisseur, QStringLiteral("Fournisseur %1").arg(i)));
    const int page = RunSqliteTool(db.File(), QStringLiteral("PRAGMA page_size;")).toInt();
    const int root =
        RunSqliteTool(db.File(), QStringLiteral("SELECT rootpage FROM sqlite_master WHERE name = 'TIERS';")).toInt();
    // toInt() gives 0 when the tool's answer is no number. Page 1 is excluded as well, since it
    // holds the file header and the schema, and damage there would already stop the opening.
    ASSERT_GT(root, 1);
    // Closing drops the pages held in memory, so the later read has to come from the damaged file.
    connection.Disconnect();
    QFile file(db.File());
    ASSERT_TRUE(file.open(QIODevice::ReadWrite));
    // SQLite numbers pages from 1: with pages of 4096 bytes, root page 5 starts at 4 * 4096 =
    // 16384. The qint64 keeps the product from overflowing an int.
    ASSERT_TRUE(file.seek(qint64(root - 1) * page));
    file.write(QByteArray(page, '\x5a'));
    file.close();
    // Opening still works because page 1 is intact. The damage is met only when GetFournisseurs
    // reads TIERS through its root page.
    connection.Connect(db.File());

    const PivaroError e = CatchError([&] { connection.GetFournisseurs(); });
    EXPECT_EQ(e.Number & 0xff, SQLITE_CORRUPT);
    EXPECT_EQ(e.Description, kCorrupt);
}

// A rule that another tool added (a trigger of its own) refuses a row.
TEST_F(DatabaseError, RowThatTheDatabaseRefusesIsSaidSo)
{
    // The trigger fires only if the missing town is written as an empty string: with NULL the
    // comparison would not be true and the row would go in.
    RunSqliteTool(db.File(), QStringLiteral("CREATE TRIGGER PAS_DE_VILLE BEFORE INSERT ON TIERS "
                                            "WHEN NEW.TS_VILLE = '' BEGIN SELECT RAISE(ABORT, 'ville'); END;"));

    const PivaroError e = CatchError([&] { connection.AddTiers(*NewTiers(TypTiersFournisseur, "Dupont")); });
    EXPECT_EQ(e.Number & 0xff, SQLITE_CONSTRAINT);
    EXPECT_EQ(e.Description, kRefused);
}

// The failures that a test cannot bring about on demand.
TEST(DatabaseErrorDescription, IsFrenchForWhatAUserCanMeet)
{
    // Extended and primary codes are mixed on purpose: several codes share one text, which must be
    // found from the extended form too.
    const struct
    {
        int code;
        const char* description;
    } cases[] = {
        {SQLITE_BUSY, "Un autre programme utilise la base de données de référence : réessayez quand il aura "
                      "terminé."},
        {SQLITE_LOCKED, "Un autre programme utilise la base de données de référence : réessayez quand il aura "
                        "terminé."},
        {SQLITE_READONLY_RECOVERY, "La base de données de référence est en lecture seule : elle ne peut pas être "
                                   "modifiée."},
        {SQLITE_FULL, "Le disque de la base de données de référence est plein."},
        {SQLITE_CORRUPT, "La base de données de référence est endommagée ou n'est pas une base de données."},
        {SQLITE_NOTADB, "La base de données de référence est endommagée ou n'est pas une base de données."},
        {SQLITE_IOERR_WRITE, "Erreur de lecture ou d'écriture du fichier de la base de données de référence."},
        {SQLITE_IOERR_FSYNC, "Erreur de lecture ou d'écriture du fichier de la base de données de référence."},
        {SQLITE_CANTOPEN, "Le fichier de la base de données de référence ne peut pas être ouvert."},
        {SQLITE_CONSTRAINT_NOTNULL, "La base de données de référence refuse l'enregistrement : une de ses règles "
                                    "n'est pas respectée."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.code);
        // With nullptr as first argument, the code alone tells one case from another.
        const PivaroError e = CatchError([&] { RaiseDatabaseError(nullptr, c.code); });
        // No mask here: the number must keep the extended code whole. SQLITE_READONLY_RECOVERY
        // comes back as 264, not 8, though its text is the one for read-only.
        EXPECT_EQ(e.Number, c.code);
        EXPECT_EQ(e.Description, QString::fromUtf8(c.description));
    }
}

} // namespace
} // namespace pivaro
