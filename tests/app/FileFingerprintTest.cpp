#include "app/FileFingerprint.h"
#include "common/ErrorExpectations.h"
#include "common/TestFiles.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace pivaro {
namespace {

using testing::CatchError;
using testing::FileFailure;
using testing::WriteFile;

class FileFingerprintTest : public ::testing::Test
{
protected:
    void SetUp() override { ASSERT_TRUE(tmp_.isValid()); }

    QString Path(const char* name) const { return tmp_.filePath(QString::fromUtf8(name)); }

    QTemporaryDir tmp_;
};

// Every byte value, over more than two chunks and a part: a chunk's end falls inside the data.
QByteArray AllBytesOverChunks()
{
    QByteArray bytes;
    bytes.reserve(2 * FileFingerprint::ChunkSize + 1000);
    while (bytes.size() < 2 * FileFingerprint::ChunkSize + 1000)
        bytes.append(static_cast<char>(bytes.size() * 7 % 256));
    return bytes;
}

// Until now the register's rows were written from Qt's own SHA-256: its text is theirs.
QString QtSha256(const QByteArray& bytes)
{
    return QString::fromLatin1(QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex());
}

TEST_F(FileFingerprintTest, GivesTheSha256OfTheBytesInLowercaseHex)
{
    const QByteArray bigger = AllBytesOverChunks();
    const struct
    {
        const char* name;
        QByteArray bytes;
        QString sha256;
    } cases[] = {
        {"empty", QByteArray(), QStringLiteral("e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855")},
        {"abc", QByteArrayLiteral("abc"),
         QStringLiteral("ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad")},
        {"two-blocks", QByteArrayLiteral("abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq"),
         QStringLiteral("248d6a61d20638b8e5c026930c3e6039a33ce45964ff2167f6ecedd419db06c1")},
        {"million-a", QByteArray(1000000, 'a'),
         QStringLiteral("cdc76e5c9914fb9281a1c7e284d73e67f1809a48a497200e046d39ccc7112cd0")},
        {"not-text", QByteArray("\x00\xff\x80\r\n\x1a\x00\xe9", 8),
         QtSha256(QByteArray("\x00\xff\x80\r\n\x1a\x00\xe9", 8))},
        {"over-chunks", bigger, QtSha256(bigger)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        FileFingerprint fingerprint(WriteFile(Path(c.name), c.bytes));
        EXPECT_EQ(fingerprint.Path(), Path(c.name));
        EXPECT_EQ(fingerprint.Result(), c.sha256);
    }
}

// The same errors as any read of the file, raised when the hash is asked for.
TEST_F(FileFingerprintTest, AFileThatCannotBeReadFailsAsItsRead)
{
    const QString folder = Path("dossier.csv");
    ASSERT_TRUE(QDir().mkpath(folder));
    const QString locked = WriteFile(Path("verrouille.csv"), "abc");
    QFile::setPermissions(locked, QFileDevice::Permissions());
    const bool lockedEnforced = !QFileInfo(locked).isReadable();
    const struct
    {
        QString path;
        qint32 number;
        bool applies;
    } cases[] = {
        {Path("absent.csv"), 53, true},
        {Path("nulle-part/releve.csv"), 76, true},
        {folder, 75, true},
        {locked, 70, lockedEnforced},
    };
    for (const auto& c : cases) {
        if (!c.applies)
            continue;
        SCOPED_TRACE(c.path.toStdString());
        FileFingerprint fingerprint(c.path);
        const PivaroError e = CatchError([&] { fingerprint.Result(); });
        EXPECT_EQ(e.Number, c.number);
        EXPECT_EQ(e.Description, FileFailure("Impossible de lire le fichier", c.path, c.number));
        // Asked again, the same failure.
        EXPECT_EQ(CatchError([&] { fingerprint.Result(); }).Number, c.number);
    }
    QFile::setPermissions(locked, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
}

// The statement is renamed while the fingerprint is still there: no handle is left on it.
TEST_F(FileFingerprintTest, LeavesTheFileFreeOnceHashed)
{
    const QString path = WriteFile(Path("releve.csv"), "abc");
    FileFingerprint fingerprint(path);
    ASSERT_EQ(fingerprint.Result().size(), 64);
    EXPECT_TRUE(QFile::rename(path, Path("releve_conv.csv")));
    EXPECT_TRUE(QFile::remove(Path("releve_conv.csv")));
}

// A conversion that fails while its statement is read: the fingerprint goes
// without hashing the rest of a large file, and lets the file go.
TEST_F(FileFingerprintTest, DestroyedWhileHashingStopsAtOnce)
{
    QFile big(Path("gros.csv"));
    ASSERT_TRUE(big.open(QIODevice::WriteOnly));
    ASSERT_TRUE(big.resize(512 * FileFingerprint::ChunkSize));
    big.close();
    for (int i = 0; i < 20; ++i)
        FileFingerprint fingerprint(big.fileName());
    // And the file is free again.
    EXPECT_TRUE(QFile::remove(big.fileName()));
}

} // namespace
} // namespace pivaro
