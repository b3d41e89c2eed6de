/*
 * Checks what a statement's folder holds after its conversion stops at a given step, and which
 * file names count as still to convert. Each rollback case builds a temporary folder, takes a
 * StatementFile through Claim, KeepEarlierPes, PesFileFinal and Rename as far as the case says,
 * then lets the object go out of scope. Only then are the files compared with the case's
 * expectations. A second test covers the naming rules.
 */
#include "app/StatementFile.h"
#include "base/LogEvents.h"
#include "common/TestFiles.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>
#include <optional>

using namespace pivaro;
using pivaro::testing::ReadFile;
using pivaro::testing::WriteFile;

namespace {

// How far a statement got before the object went.
enum class Reached { EarlierKept, PesFileFinal, RenameFailed, Renamed };

struct RollbackCase
{
    const char* name;
    Reached reached;
    // Whether a releve.xml from a previous conversion is there before the statement is claimed.
    bool hadEarlier;
    // What the PES file's name holds afterwards; nullopt when there is none.
    std::optional<QByteArray> pes;
    bool statementRenamed;
};

void PrintTo(const RollbackCase& c, std::ostream* os) { *os << c.name; }

class StatementFileRollbackTest : public ::testing::TestWithParam<RollbackCase>
{};

// Whatever step the statement stops at, the folder is as it was, but for a
// complete new PES file that only the rename failed to follow.
TEST_P(StatementFileRollbackTest, LeavesThePesFileOfWhatWasReached)
{
    const RollbackCase& c = GetParam();
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString folder = QDir::toNativeSeparators(dir.path());
    const QString xml = dir.filePath(QStringLiteral("releve.xml"));
    WriteFile(dir.filePath(QStringLiteral("releve.csv")), "csv");
    if (c.hadEarlier)
        WriteFile(xml, "earlier");
    // A file already holding the target name is what makes Rename throw below.
    if (c.reached == Reached::RenameFailed)
        WriteFile(dir.filePath(QStringLiteral("releve_conv.csv")), "another");
    LogEvents log;
    {
        // The inner block ends this object's life before the checks, since its destructor does the
        // restoring they look at.
        StatementFile statement(folder, QStringLiteral("releve.csv"), QStringLiteral("_conv"), log);
        ASSERT_TRUE(statement.Claim());
        // Called without an earlier PES file too, so a missing one must be accepted.
        statement.KeepEarlierPes(xml);
        if (c.reached != Reached::EarlierKept) {
            QFile::remove(xml); // the writer's rename over the name, as on Windows where the earlier stepped aside
            WriteFile(xml, "new");
            statement.PesFileFinal();
        }
        // The exception is caught here, so the object is still destroyed by the normal end of the
        // block.
        if (c.reached == Reached::RenameFailed) {
            EXPECT_ANY_THROW(statement.Rename());
        }
        if (c.reached == Reached::Renamed)
            statement.Rename();
    }
    if (c.pes)
        EXPECT_EQ(ReadFile(xml), *c.pes);
    else
        EXPECT_FALSE(QFileInfo::exists(xml));
    EXPECT_EQ(QFileInfo::exists(dir.filePath(QStringLiteral("releve.csv"))), !c.statementRenamed);
    // Hidden files are listed too, so that a set-aside copy left behind cannot go unnoticed.
    EXPECT_EQ(QDir(dir.path()).entryList({QStringLiteral("*.precedent")}, QDir::Files | QDir::Hidden), QStringList());
}

// FailsOnceFinalWithout, for example, writes "new" and declares it final, but never calls Rename:
// the destructor must remove it, hence nullopt. RenameFails differs only by the attempted Rename,
// and there "new" stays.
INSTANTIATE_TEST_SUITE_P(
    Steps, StatementFileRollbackTest,
    ::testing::Values(RollbackCase{"FailsBeforeTheNewFileWithEarlier", Reached::EarlierKept, true, "earlier", false},
                      RollbackCase{"FailsBeforeTheNewFileWithout", Reached::EarlierKept, false, std::nullopt, false},
                      RollbackCase{"FailsOnceFinalWithEarlier", Reached::PesFileFinal, true, "earlier", false},
                      RollbackCase{"FailsOnceFinalWithout", Reached::PesFileFinal, false, std::nullopt, false},
                      RollbackCase{"RenameFails", Reached::RenameFailed, true, "new", false},
                      RollbackCase{"Converted", Reached::Renamed, true, "new", true}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(StatementFileTest, IsToConvertAndItsNames)
{
    const struct
    {
        const char* name;
        bool toConvert;
    } cases[] = {{"releve.csv", true},      {"releve.CSV", true},  {"releve_conv.csv", false},
                 {"releve_CONV.csv", true}, {"releve.txt", false}, {"releve_conv.CSV", false}};
    // The extension matches in either case but the suffix only as written: releve_CONV.csv is
    // still to convert, releve_conv.CSV is not.
    for (const auto& c : cases)
        EXPECT_EQ(StatementFile::IsToConvert(QString::fromUtf8(c.name), QStringLiteral("_conv")), c.toConvert)
            << c.name;
    LogEvents log;
    EXPECT_EQ(StatementFile(QStringLiteral("d"), QStringLiteral("Releve.CSV"), QStringLiteral("_conv"), log).XmlName(),
              QStringLiteral("Releve.xml"));
}

} // namespace
