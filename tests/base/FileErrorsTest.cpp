/*
 * Provokes real file failures in a temporary folder and checks the number and the description each
 * is given: 53 for a missing file, 76 for a missing folder on the way, 75 for a folder opened as a
 * file, 70 for a refused right and 61 for a full disk. OpenFile raises by itself, while after a
 * failed flush or rename the test hands the QFile to RaiseFileError; CatchError gives back the
 * error in both cases. Rights taken away by Lock must be given back by Unlock before a test
 * returns.
 */
#include "base/LibErrors.h"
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

// The number of a failed file operation comes from Qt's error and the state of
// the path, never from errno: these cases hold with errno left as it is.
class FileErrors : public ::testing::Test
{
protected:
    void SetUp() override { ASSERT_TRUE(tmp_.isValid()); }

    QString Path(const char* name) const { return tmp_.filePath(QString::fromUtf8(name)); }

    // Leaves an empty file, closed when the QFile goes out of scope, and returns its full path.
    QString MakeFile(const char* name) const
    {
        QFile file(Path(name));
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        return file.fileName();
    }

    QString MakeFolder(const char* name) const
    {
        EXPECT_TRUE(QDir(tmp_.path()).mkdir(QString::fromUtf8(name)));
        return Path(name);
    }

    // Sets `permissions` on `path`; false when they are not enforced for the user running the tests.
    static bool Lock(const QString& path, QFileDevice::Permissions permissions)
    {
        // The outcome is judged by asking for the rights afterwards: root can still read and write
        // whatever the mode says, so both answers stay true and Lock returns false.
        QFile::setPermissions(path, permissions);
        const QFileInfo info(path);
        return !(info.isReadable() && info.isWritable());
    }

    // Gives the owner all rights again; without them on a folder, the files in it could not be
    // deleted along with tmp_.
    static void Unlock(const QString& path)
    {
        QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    }

    QTemporaryDir tmp_;
};

void ExpectOpenFails(const QString& path, QIODevice::OpenMode mode, qint32 number)
{
    QFile file(path);
    const PivaroError e = CatchError([&] { LibFileUtils::OpenFile(file, mode); });
    // The number, the wording and the path are checked together; the wording depends only on
    // whether `mode` includes writing.
    EXPECT_EQ(e.Number, number);
    EXPECT_EQ(e.Description, FileFailure(mode & QIODevice::WriteOnly ? "Impossible d'écrire le fichier"
                                                                     : "Impossible de lire le fichier",
                                         path, number));
    EXPECT_EQ(e.Source, QStringLiteral("Pivaro")); // no trace line of its own
}

TEST_F(FileErrors, AFailedOpenIsNamedFromThePath)
{
    const QString plain = MakeFile("plain.txt");
    const QString folder = MakeFolder("folder.csv");
    // What decides is how far the path exists: missing.csv lacks only the file (53), "nowhere"
    // lacks the folder (76) for reading as for writing, and a plain file used as a folder counts
    // as a missing folder too.
    const struct
    {
        QString path;
        QIODevice::OpenMode mode;
        qint32 number;
    } cases[] = {
        {Path("missing.csv"), QIODevice::ReadOnly, 53},
        {Path("nowhere/releve.csv"), QIODevice::ReadOnly, 76},
        {Path("nowhere/report.log"), QIODevice::WriteOnly, 76},
        {plain + QStringLiteral("/under-a-file.csv"), QIODevice::ReadOnly, 76},
        {folder, QIODevice::ReadOnly, 75},
        {folder, QIODevice::WriteOnly | QIODevice::Truncate, 75},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path.toStdString());
        ExpectOpenFails(c.path, c.mode, c.number);
    }
}

TEST_F(FileErrors, ARefusedRightIsPermissionDeniedAndAMissingFileStaysMissing)
{
    // The checks below mean nothing for a user whom permissions do not bind, so the body goes on
    // here only when RanElsewhere() returns false.
    if (testing::RanElsewhere(testing::UnprivilegedUser()))
        return;
    const QString readOnly = MakeFolder("readonly");
    const QString locked = MakeFile("locked.csv");
    // The folder loses its write right and the file its read right. If the first Lock has no
    // effect, the second is not tried.
    const bool enforced =
        Lock(readOnly, QFileDevice::ReadOwner | QFileDevice::ExeOwner) && Lock(locked, QFileDevice::WriteOwner);
    if (enforced) {
        ExpectOpenFails(readOnly + QStringLiteral("/new.log"), QIODevice::WriteOnly, 70);
        ExpectOpenFails(locked, QIODevice::ReadOnly, 70);
        // Read from a folder one may not write to, a missing file is missing: the right is not the matter.
        ExpectOpenFails(readOnly + QStringLiteral("/missing.csv"), QIODevice::ReadOnly, 53);
    }
    // Done before the skip, which returns from the test at once.
    Unlock(readOnly);
    Unlock(locked);
    if (!enforced)
        GTEST_SKIP() << "permissions are not enforced for this user";
}

TEST_F(FileErrors, AWriteToAFullDiskIsDiskFull)
{
    if (!QFileInfo::exists(QStringLiteral("/dev/full")))
        GTEST_SKIP() << "no /dev/full here";
    // Opening this device succeeds and so does the buffered write; the lack of space only shows at
    // flush(), which is why the error is raised from the QFile afterwards.
    QFile full(QStringLiteral("/dev/full"));
    LibFileUtils::OpenFile(full, QIODevice::WriteOnly);
    full.write("line\r\n");
    ASSERT_FALSE(full.flush());
    const PivaroError e = CatchError([&] { RaiseFileError(full); });
    EXPECT_EQ(e.Number, 61);
    EXPECT_EQ(e.Description, FileFailure("Impossible d'écrire le fichier", QStringLiteral("/dev/full"), 61));
}

TEST_F(FileErrors, AFailedRenameIsNamedFromTheFileAndItsFolder)
{
    if (testing::RanElsewhere(testing::UnprivilegedUser()))
        return;
    // Never created, so the rename fails for want of its source.
    QFile gone(Path("gone.csv"));
    ASSERT_FALSE(gone.rename(Path("gone_conv.csv")));
    EXPECT_EQ(CatchError([&] { RaiseFileError(gone); }).Number, 53);

    const QString folder = MakeFolder("statements");
    QFile statement(folder + QStringLiteral("/releve.csv"));
    ASSERT_TRUE(statement.open(QIODevice::WriteOnly));
    // The open was only needed to create the file, which is closed before it is renamed.
    statement.close();
    if (!Lock(folder, QFileDevice::ReadOwner | QFileDevice::ExeOwner)) {
        Unlock(folder);
        GTEST_SKIP() << "permissions are not enforced for this user";
    }
    // Renaming needs the right to write in the folder, not in the file. The result and the number
    // are both taken while the folder is still locked, as the number depends on the state of the
    // path.
    const bool renamed = statement.rename(folder + QStringLiteral("/releve_conv.csv"));
    const qint32 number = renamed ? 0 : CatchError([&] { RaiseFileError(statement); }).Number;
    // Comes before the checks, so the folder can be deleted whatever they find.
    Unlock(folder);
    EXPECT_FALSE(renamed);
    EXPECT_EQ(number, 70);
}

} // namespace
} // namespace pivaro
