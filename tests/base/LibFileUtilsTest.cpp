/*
 * Checks the path helpers and the folder creation of LibFileUtils, largely through tables of
 * example paths. The PathWith fixture runs a test once per separator: its examples are written
 * with backslashes and converted on the way in, and the expected values are converted the same
 * way. CreateDirWith builds on it with a temporary folder, so that those tests work on real
 * folders. The plain tests cover what differs between the two separators and the errors of
 * CreateDir, which are caught and compared by number, description and trace.
 */
#include "base/LibFileUtils.h"
#include "common/ErrorExpectations.h"
#include "common/FaultConditions.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace pivaro {
namespace {

using testing::CatchError;
using testing::FileFailure;
using testing::Trace;

// The examples are written with backslashes and run with both separators.
class PathWith : public ::testing::TestWithParam<QChar>
{
protected:
    QChar sep() const { return GetParam(); }
    // Replaces every backslash by the separator under test: "C:\in\" becomes "C:/in/" in the slash
    // run and stays as it is in the other. Inputs and expected values must both go through it, or
    // the slash run compares different notations.
    QString P(const char* example) const { return QString::fromUtf8(example).replace(QLatin1Char('\\'), sep()); }
};

INSTANTIATE_TEST_SUITE_P(Separators, PathWith, ::testing::Values(QLatin1Char('\\'), QLatin1Char('/')),
                         [](const ::testing::TestParamInfo<QChar>& info) {
                             // GoogleTest accepts only letters, digits and underscores in these
                             // names, so the separator character itself cannot serve as one.
                             return info.param == QLatin1Char('\\') ? std::string("Backslash") : std::string("Slash");
                         });

TEST_P(PathWith, RemoveEndingBackslashRemovesOneSeparatorAtTheEnd)
{
    // Only one separator goes, so "C:\Data\\" keeps its other one. A lone separator becomes empty,
    // which is where FolderPath differs.
    const struct
    {
        const char* path;
        const char* expected;
    } cases[] = {
        {"C:\\Data\\", "C:\\Data"}, {"C:\\Data\\\\", "C:\\Data\\"}, {"", ""}, {"C:\\Data", "C:\\Data"}, {"\\", ""}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        EXPECT_EQ(LibFileUtils::RemoveEndingBackslash(P(c.path), sep()), P(c.expected));
    }
}

TEST_P(PathWith, RemoveEndingBackslashLeavesTheOtherSeparator)
{
    // With the backslash as separator, "Data/" must come back unchanged, although SplitFilePath
    // does cut at slashes in that mode.
    const QChar other = sep() == QLatin1Char('/') ? QLatin1Char('\\') : QLatin1Char('/');
    const QString path = QStringLiteral("Data") + other;
    EXPECT_EQ(LibFileUtils::RemoveEndingBackslash(path, sep()), path);
}

TEST_P(PathWith, FolderPathKeepsTheSeparatorOfARoot)
{
    // A root keeps its separator because it means something else without it: "\" would become
    // empty, and "C:" is the current folder of the drive on Windows.
    const struct
    {
        const char* path;
        const char* expected;
    } cases[] = {{"C:\\Data\\", "C:\\Data"}, {"C:\\Data", "C:\\Data"}, {"\\", "\\"}, {"C:\\", "C:\\"}, {"", ""},
                 {"Data\\", "Data"}};
    for (const auto& c : cases)
        EXPECT_EQ(LibFileUtils::FolderPath(P(c.path), sep()), P(c.expected)) << c.path;
}

TEST_P(PathWith, SplitFilePathCutsAtTheLastSeparator)
{
    // The cutting separator belongs to neither part. So "\releve.csv" gives an empty folder, just
    // as the bare "releve.csv" does, and a caller can't tell the root from no folder by the
    // result.
    const struct
    {
        const char* path;
        const char* folder;
        const char* name;
    } cases[] = {{"C:\\in\\releve.csv", "C:\\in", "releve.csv"},
                 {"releve.csv", "", "releve.csv"},
                 {"C:\\in\\", "C:\\in", ""},
                 {"\\releve.csv", "", "releve.csv"},
                 {"C:\\a\\b\\c.csv", "C:\\a\\b", "c.csv"},
                 {"", "", ""}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        // Both outputs start with a leftover value, so that the rows expecting an empty string
        // prove that the function overwrites them.
        QString folder = QStringLiteral("old");
        QString name = QStringLiteral("old");
        LibFileUtils::SplitFilePath(P(c.path), folder, name, sep());
        EXPECT_EQ(folder, P(c.folder));
        EXPECT_EQ(name, P(c.name));
    }
}

TEST(SplitFilePath, TheBackslashSeparatorAlsoCutsAtSlashesButNotTheOtherWay)
{
    // These rows mix separators on purpose and therefore bypass P(). With the backslash, the last
    // separator of either kind decides: "C:\in\sub/releve.csv" is cut at the slash. With the
    // slash, a backslash is an ordinary character of the name, so "a\b.csv" has no folder.
    const struct
    {
        char sep;
        const char* path;
        const char* folder;
        const char* name;
    } cases[] = {{'\\', "C:/users/compta/releve.csv", "C:/users/compta", "releve.csv"},
                 {'\\', "C:\\in/sub\\releve.csv", "C:\\in/sub", "releve.csv"},
                 {'\\', "C:\\in\\sub/releve.csv", "C:\\in\\sub", "releve.csv"},
                 {'/', "/srv/in\\releve.csv", "/srv", "in\\releve.csv"},
                 {'/', "a\\b.csv", "", "a\\b.csv"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        QString folder;
        QString name;
        LibFileUtils::SplitFilePath(QString::fromUtf8(c.path), folder, name, QLatin1Char(c.sep));
        EXPECT_EQ(folder, QString::fromUtf8(c.folder));
        EXPECT_EQ(name, QString::fromUtf8(c.name));
    }
}

TEST(Unquote, DropsOneQuoteAtEachEndIndependently)
{
    // A text that is a single quote gives an empty result: the same character is first and last
    // and must not be dropped twice. Three quotes leave one, and quotes behind outer spaces are
    // not at an end, so they stay.
    const struct
    {
        const char* text;
        const char* expected;
    } cases[] = {{"\"", ""}, {"\"\"", ""},     {"\"abc", "abc"}, {"abc\"", "abc"},         {"\"abc\"", "abc"},
                 {"", ""},   {"a\"b", "a\"b"}, {"\"\"\"", "\""}, {"\"C:\\in\"", "C:\\in"}, {" \"a\" ", " \"a\" "}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(LibFileUtils::Unquote(QString::fromUtf8(c.text)), QString::fromUtf8(c.expected));
    }
}

// CreateDir works under a temporary folder; the temporary folder's own path
// is the first piece (with the backslash on Linux) or the first pieces.
class CreateDirWith : public PathWith
{
protected:
    // QTemporaryDir gives its path with slashes, so the backslash run gets a path with both kinds.
    // IsDir() builds its path here too and thus looks up the very string that was given to
    // CreateDir.
    QString Under(const char* relative) const { return tmp_.path() + sep() + P(relative); }
    bool IsDir(const char* relative) const { return QFileInfo(Under(relative)).isDir(); }

    QTemporaryDir tmp_;
};

// The instantiation for PathWith doesn't extend to derived fixtures; without this one the
// CreateDirWith tests would have no parameters to run with.
INSTANTIATE_TEST_SUITE_P(Separators, CreateDirWith, ::testing::Values(QLatin1Char('\\'), QLatin1Char('/')),
                         [](const ::testing::TestParamInfo<QChar>& info) {
                             return info.param == QLatin1Char('\\') ? std::string("Backslash") : std::string("Slash");
                         });

TEST_P(CreateDirWith, CreatesEveryMissingLevel)
{
    // The first level exists beforehand, so CreateDir has to pass over it and still make the two
    // below.
    ASSERT_TRUE(QDir().mkdir(Under("a")));
    LibFileUtils::CreateDir(Under("a\\b\\c"), sep());
    EXPECT_TRUE(IsDir("a\\b"));
    EXPECT_TRUE(IsDir("a\\b\\c"));
}

TEST_P(CreateDirWith, AcceptsATrailingSeparator)
{
    LibFileUtils::CreateDir(Under("x\\y\\"), sep());
    EXPECT_TRUE(IsDir("x\\y"));
}

TEST_P(CreateDirWith, LeavesAnExistingFolderOrFileAlone)
{
    ASSERT_TRUE(QDir().mkdir(Under("a")));
    LibFileUtils::CreateDir(Under("a"), sep());
    EXPECT_TRUE(IsDir("a"));

    // A plain file at the full path is accepted without an error and is not replaced. A caller
    // can't conclude from a normal return that the path is a folder.
    QFile file(Under("plain"));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.close();
    LibFileUtils::CreateDir(Under("plain"), sep());
    EXPECT_TRUE(QFileInfo(Under("plain")).isFile());
}

// The first piece is taken as a starting point that already exists, like the drive in "C:\Data". A
// bare name therefore gives neither a folder nor an error.
TEST(CreateDir, NeverCreatesTheFirstPiece)
{
    // A path of one piece, relative to the build folder: nothing is made.
    const QString single = QStringLiteral("pivaro-one-piece");
    for (const QChar sep : {QLatin1Char('\\'), QLatin1Char('/')}) {
        LibFileUtils::CreateDir(single, sep);
        EXPECT_FALSE(QFileInfo::exists(single)) << "separator " << sep.toLatin1();
    }
}

// Windows takes '/' too, and Qt gives its paths so: the Logs and Xml folders
// of a run are named that way.
TEST(CreateDir, WithTheBackslashAlsoCutsAtSlashes)
{
    QTemporaryDir tmp;
    // Neither level exists yet. If the slashes were not cut here, the whole path would be one
    // piece and nothing would be made.
    LibFileUtils::CreateDir(tmp.path() + QStringLiteral("/Logs/2024"), QLatin1Char('\\'));
    EXPECT_TRUE(QFileInfo(tmp.path() + QStringLiteral("/Logs/2024")).isDir());
}

TEST(CreateDir, FailsAtStep80WhenAFolderCannotBeMade)
{
    QTemporaryDir tmp;
    const QChar sep = Platform::PathSeparator();
    const QString file = QDir::toNativeSeparators(tmp.path() + QStringLiteral("/plain"));
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.close();
    // The plain file stands where a parent folder is needed. It exists, so it is passed over, and
    // the failure comes from making "sub" below it.
    const PivaroError e = CatchError([&] { LibFileUtils::CreateDir(file + sep + QStringLiteral("sub"), sep); });
    EXPECT_EQ(e.Number, PlatformError::PathNotFound);
    EXPECT_EQ(e.Description, FileFailure("Impossible de créer le dossier", file + sep + QStringLiteral("sub"),
                                         PlatformError::PathNotFound));
    // The 80 is the step number set inside CreateDir, so renumbering the steps there changes this
    // trace and the one in the permission test.
    EXPECT_EQ(e.Source, Trace({"LibFileUtils.CreateDir (line 80)", "Pivaro"}));
}

TEST(CreateDir, ReportsARefusedPermissionInFrench)
{
    if (testing::RanElsewhere(testing::UnprivilegedUser()))
        return;
    QTemporaryDir tmp;
    const QString locked = tmp.path() + QStringLiteral("/locked");
    ASSERT_TRUE(QDir().mkdir(locked));
    // Without the write permission the folder can still be entered and read, but nothing can be
    // created in it.
    QFile::setPermissions(locked, QFile::ReadOwner | QFile::ExeOwner);
    // Some users, such as root, can write in spite of the permission bits. CreateDir would then
    // succeed, so the test gives the permission back and skips.
    if (QFileInfo(locked).isWritable()) {
        QFile::setPermissions(locked, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        GTEST_SKIP() << "permissions are not enforced for this user";
    }
    const QChar sep = Platform::PathSeparator();
    const PivaroError e = CatchError(
        [&] { LibFileUtils::CreateDir(QDir::toNativeSeparators(locked) + sep + QStringLiteral("sub"), sep); });
    // Restored before the checks, as on the skipping path, so that the temporary folder is not
    // left with a locked folder inside when it is deleted.
    QFile::setPermissions(locked, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    EXPECT_EQ(e.Number, PlatformError::PermissionDenied);
    EXPECT_EQ(e.Description, FileFailure("Impossible de créer le dossier", locked + QStringLiteral("/sub"),
                                         PlatformError::PermissionDenied));
    EXPECT_EQ(e.Source, Trace({"LibFileUtils.CreateDir (line 80)", "Pivaro"}));
}

} // namespace
} // namespace pivaro
