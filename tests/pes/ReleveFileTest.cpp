#include "PesFixtures.h"
#include "common/ErrorExpectations.h"
#include "common/FaultConditions.h"
#include "common/TestFiles.h"
#include "common/XmlCheck.h"

#include "pes/FactureStream.h"
#include "pes/PESXmlProducer.h"
#include "pes/PesXmlElements.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <algorithm>
#include <utility>
#include <vector>

using namespace pivaro;
using pivaro::testing::CatchError;
using pivaro::testing::Confinement;
using pivaro::testing::ExpectValidPesFile;
using pivaro::testing::FileFailure;
using pivaro::testing::RanElsewhere;
using pivaro::testing::ReadFile;
using pivaro::testing::SmallFileSystem;
using pivaro::testing::UnprivilegedUser;
using pivaro::testing::WriteFile;
namespace fx = pivaro::testing;

namespace {

// Enough invoices for many batches of the pool.
constexpr int kManyBatches = 11 * static_cast<int>(FactureStream::BatchSize);

// PIVARO_TEST_DIR has to be a string literal set by the build, because it is joined to the literal
// that follows it.
QByteArray Expected(const char* name) { return ReadFile(QStringLiteral(PIVARO_TEST_DIR "/pes/expected/") + name); }

// Records what the producer writes into it, piece by piece, without keeping it;
// can fail after a number of bytes like a full disk.
class PieceRecorder : public QIODevice
{
public:
    // The device opens itself because QIODevice refuses writes while closed. The default of -1
    // means no limit.
    explicit PieceRecorder(qint64 failAfter = -1) : failAfter_(failAfter) { open(QIODevice::WriteOnly); }

    qint64 total = 0;
    std::vector<qint64> pieces; // the size of each write
    QByteArray tail;            // the last bytes written

protected:
    // QIODevice declares this pure virtual, so it must exist even though the device is opened for
    // writing only; -1 is its error answer.
    qint64 readData(char*, qint64) override { return -1; }
    qint64 writeData(const char* data, qint64 size) override
    {
        // The limit is tested before anything is counted, so a write that would cross it is
        // refused whole. With a limit of 100, a first write of 100 bytes passes and one of 101
        // returns -1 and leaves total at 0.
        if (failAfter_ >= 0 && total + size > failAfter_)
            return -1;
        total += size;
        pieces.push_back(size);
        // Joining the old tail first matters when a write is shorter than 64 bytes: 60 kept bytes
        // and 10 new ones give the last 64 of 70. An end tag split over two writes can still be
        // recognised.
        tail = (tail + QByteArray(data, size)).right(64);
        return size;
    }

private:
    qint64 failAfter_;
};

class ReleveFile : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // A fatal failure here keeps the body of the case from running without a folder.
        ASSERT_TRUE(dir.isValid());
        listening = producer.ProgressEvt().Connect([this](const QString& title, double value) {
            progress.push_back(value);
            titles.append(title);
        });
    }

    QString PathOf(const QString& name) const { return dir.filePath(name); }

    // The file "kept.xml", holding "previous run" as an earlier conversion left it.
    QString KeptFile() const
    {
        return WriteFile(PathOf(QStringLiteral("kept.xml")), QByteArrayLiteral("previous run"));
    }

    // The error the file build raises, or a failure when it raises none.
    PivaroError ErrorOfBuild(const Releve& releve, const QString& path)
    {
        return CatchError([&] { producer.BuildReleveFile(releve, path); });
    }

    // Hidden files are listed too, so a temporary file with a leading dot left beside the target
    // would be noticed.
    QStringList FilesInDir() const { return QDir(dir.path()).entryList(QDir::Files | QDir::Hidden); }

    // An invoice without totals failed the file "kept.xml", which holds "previous run".
    void ExpectInvoiceWithoutTotalsFailedAndKeptTheFile(const PivaroError& e, const QString& path) const
    {
        EXPECT_EQ(e.Number, 91);
        // The trace runs from the outermost call to the innermost, with CRLF between entries and
        // the program's name at the end. It is compared as fixed text, so a change of the step
        // numbers in the producer has to be made here as well.
        EXPECT_EQ(e.Source, QStringLiteral("PESXmlProducer.BuildReleveFile (line 30)\r\n"
                                           "PESXmlProducer.BuildReleveInFile (line 70)\r\n"
                                           "PESXmlProducer.BuildFactureXML (line 160)\r\nPivaro"));
        EXPECT_EQ(ReadFile(path), QByteArrayLiteral("previous run"));
        EXPECT_EQ(FilesInDir(), QStringList{QStringLiteral("kept.xml")});
    }

    QTemporaryDir dir;
    PESXmlProducer producer;
    std::vector<double> progress;
    QStringList titles;
    // Declared last and therefore destroyed first, before the lists its handler writes to and
    // before the producer it listens to.
    Subscription listening;
};

TEST_F(ReleveFile, FullStatementGivesTheExpectedBytes)
{
    const QString path = PathOf(QStringLiteral("full.xml"));
    producer.BuildReleveFile(*fx::FullReleve(), path);

    const QByteArray written = ReadFile(path);
    // Compared as std::string so that GoogleTest prints a mismatch as text.
    EXPECT_EQ(written.toStdString(), Expected("full.xml").toStdString());
    EXPECT_TRUE(written.startsWith("<?xml")); // no byte-order mark
    ExpectValidPesFile(path);
    EXPECT_EQ(FilesInDir(), QStringList{QStringLiteral("full.xml")});
}

TEST_F(ReleveFile, DocumentTextIsTheFileWithoutDeclaration)
{
    const QString path = PathOf(QStringLiteral("full.xml"));
    const RelevePtr releve = fx::FullReleve();
    producer.BuildReleveFile(*releve, path);
    // The text builder returns the document alone, so the declaration and its line feed are put in
    // front before the bytes are compared.
    const QByteArray declaration("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n");
    EXPECT_EQ(declaration + PesXmlText::AToUTF8(PesXmlElements::BuildReleveXML(*releve, QStringLiteral("PESFacture"))),
              ReadFile(path));
}

TEST_F(ReleveFile, EmptyStatementGivesTheExpectedBytesAndThreeProgressReports)
{
    const QString path = PathOf(QStringLiteral("empty.xml"));
    producer.BuildReleveFile(Releve(), path);

    EXPECT_EQ(ReadFile(path).toStdString(), Expected("empty.xml").toStdString());
    ExpectValidPesFile(path);
    // With no invoice, nothing is reported between the 10 at the start of the invoices and the
    // closing 100.
    EXPECT_EQ(progress, (std::vector<double>{0, 10, 100}));
}

TEST_F(ReleveFile, ProgressClimbsByNinetyDividedByTheInvoiceCount)
{
    Releve releve;
    for (int i = 0; i < 7; ++i)
        releve.Factures().AddWithoutKey(fx::BareFacture());
    producer.BuildReleveFile(releve, PathOf(QStringLiteral("seven.xml")));

    // The step is a whole number: 90 / 7 gives 12, not 12.86. Seven steps from 10 therefore reach
    // 94, and the closing report makes up the difference to 100.
    EXPECT_EQ(progress, (std::vector<double>{0, 10, 22, 34, 46, 58, 70, 82, 94, 100}));
    EXPECT_EQ(titles.count(QStringLiteral("Construction du fichier XML...")), titles.size());
    ExpectValidPesFile(PathOf(QStringLiteral("seven.xml")));
}

TEST_F(ReleveFile, ReplacesAnExistingFile)
{
    const QString path = PathOf(QStringLiteral("replaced.xml"));
    // Any of these bytes surviving behind the new content would break the exact comparison below.
    WriteFile(path, QByteArray(5000, 'x'));
    producer.BuildReleveFile(Releve(), path);
    EXPECT_EQ(ReadFile(path), Expected("empty.xml"));
}

TEST_F(ReleveFile, FailureOnTheWayLeavesTheExistingFileAndNoOther)
{
    const QString path = KeptFile();
    Releve releve;
    releve.Factures().AddWithoutKey(fx::BareFacture());
    releve.Factures().AddWithoutKey(std::make_shared<Facture>()); // no totals

    const PivaroError e = ErrorOfBuild(releve, path);
    ExpectInvoiceWithoutTotalsFailedAndKeptTheFile(e, path);
}

TEST_F(ReleveFile, MissingFolderIsPathNotFound)
{
    const QString path = PathOf(QStringLiteral("absent/out.xml"));
    const PivaroError e = ErrorOfBuild(Releve(), path);
    EXPECT_EQ(e.Number, 76);
    EXPECT_EQ(e.Description, FileFailure("Impossible d'écrire le fichier", path, 76));
    EXPECT_EQ(e.Source, QStringLiteral("PESXmlProducer.BuildReleveFile (line 20)\r\nPivaro"));
    EXPECT_TRUE(FilesInDir().isEmpty());
}

TEST_F(ReleveFile, ReadOnlyFolderIsPermissionDenied)
{
    if (RanElsewhere(UnprivilegedUser()))
        return;
    const QString folder = PathOf(QStringLiteral("locked"));
    ASSERT_TRUE(QDir().mkdir(folder));
    const QString path = folder + QStringLiteral("/out.xml");
    WriteFile(path, QByteArrayLiteral("previous run"));
    QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::ExeOwner);
    QFile probe(folder + QStringLiteral("/probe"));
    if (probe.open(QIODevice::WriteOnly)) { // an administrator writes anyway
        probe.remove();
        QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        GTEST_SKIP() << "folder permissions do not hold for this user";
    }

    const PivaroError e = ErrorOfBuild(Releve(), path);
    QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    EXPECT_EQ(e.Number, 70);
    EXPECT_EQ(e.Description, FileFailure("Impossible d'enregistrer le fichier", path, 70));
    EXPECT_EQ(ReadFile(path), QByteArrayLiteral("previous run"));
    EXPECT_EQ(QDir(folder).entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral("out.xml")});
}

// Fills a small file system: PIVARO_TEST_FULL_DIR names one, or a tmpfs of 64 KiB is mounted for the case.
TEST_F(ReleveFile, FullDiskIsDiskFullAndLeavesNoPartialFile)
{
    const QString folder = qEnvironmentVariable("PIVARO_TEST_FULL_DIR");
    if (folder.isEmpty()) {
        const QTemporaryDir mountPoint;
        Confinement small = SmallFileSystem(mountPoint.path(), 64);
        small.environment.insert(QStringLiteral("PIVARO_TEST_FULL_DIR"), mountPoint.path());
        RanElsewhere(small);
        return;
    }
    const QString path = folder + QStringLiteral("/full-disk.xml");
    QFile::remove(path);
    const QStringList before = QDir(folder).entryList(QDir::Files | QDir::Hidden);
    Releve releve;
    for (int i = 0; i < 20000; ++i)
        releve.Factures().AddWithoutKey(fx::FullFacture(fx::Debiteur()));

    const PivaroError e = ErrorOfBuild(releve, path);
    EXPECT_EQ(e.Number, 61);
    EXPECT_EQ(e.Description, FileFailure("Impossible d'écrire le fichier", path, 61));
    EXPECT_TRUE(e.Source.startsWith(QStringLiteral("PESXmlProducer.BuildReleveFile (line 30)\r\n"
                                                   "PESXmlProducer.BuildReleveInFile (line 70)")))
        << e.Source.toStdString();
    EXPECT_EQ(QDir(folder).entryList(QDir::Files | QDir::Hidden), before);
}

// A file smaller than one piece meets the full disk at its single write, just
// before it is committed.
TEST_F(ReleveFile, SmallFileOnAFullDiskKeepsTheEarlierFile)
{
    const QString folder = qEnvironmentVariable("PIVARO_TEST_FULL_DIR");
    if (folder.isEmpty()) {
        const QTemporaryDir mountPoint;
        Confinement small = SmallFileSystem(mountPoint.path(), 12);
        small.environment.insert(QStringLiteral("PIVARO_TEST_FULL_DIR"), mountPoint.path());
        RanElsewhere(small);
        return;
    }
    const QString path = folder + QStringLiteral("/small.xml");
    // These 12 bytes still occupy a whole page of 4096 on the small file system, and the filler
    // takes a second one.
    WriteFile(path, QByteArrayLiteral("previous run"));
    // One page left of the three.
    WriteFile(folder + QStringLiteral("/filler"), QByteArray(4096, 'x'));
    const QStringList before = QDir(folder).entryList(QDir::Files | QDir::Hidden);
    // The file of these two invoices has to be larger than the 4096 bytes left and smaller than
    // one piece of 1 MiB. Otherwise it would fit, or fail at an earlier write.
    Releve releve;
    for (int i = 0; i < 2; ++i)
        releve.Factures().AddWithoutKey(fx::FullFacture(fx::Debiteur()));

    const PivaroError e = ErrorOfBuild(releve, path);
    EXPECT_EQ(e.Number, 61);
    EXPECT_EQ(e.Source, QStringLiteral("PESXmlProducer.BuildReleveFile (line 30)\r\n"
                                       "PESXmlProducer.BuildReleveInFile (line 70)\r\nPivaro"));
    EXPECT_EQ(ReadFile(path), QByteArrayLiteral("previous run"));
    EXPECT_EQ(QDir(folder).entryList(QDir::Files | QDir::Hidden), before);
}

TEST_F(ReleveFile, WriteFailureOfTheOutputIsPassedOn)
{
    // The document of even one bare invoice has to exceed 100 bytes for this limit to be met.
    PieceRecorder failing(100);
    Releve releve;
    releve.Factures().AddWithoutKey(fx::BareFacture());
    const PivaroError e =
        CatchError([&] { producer.BuildReleveInFile(releve, failing, QStringLiteral("PESFacture")); });
    // A device that merely answers -1 gives 75, where a full disk gives 61.
    EXPECT_EQ(e.Number, 75);
    EXPECT_EQ(e.Source, QStringLiteral("PESXmlProducer.BuildReleveInFile (line 70)\r\nPivaro"));
}

// Few large writes, each bounded however large the statement: pieces of 1 MiB
// at least, but for the end, and never much more.
TEST_F(ReleveFile, LargeStatementIsWrittenPieceByPiece)
{
    constexpr int count = 100000;
    Releve releve;
    // One debtor object is shared by all the invoices.
    const TiersPtr debiteur = fx::NameOnly(QStringLiteral("Commune"));
    releve.Tiers().append(debiteur);
    for (int i = 0; i < count; ++i) {
        auto facture = fx::BareFacture();
        facture->NumFacture = QString::number(i);
        facture->Debiteur = debiteur;
        auto ligne = std::make_shared<LigneFacture>();
        ligne->Libelle = QStringLiteral("Achat n°") + QString::number(i);
        // Amounts grow by a cent: invoice 12345 gets 123.45.
        ligne->MontantTTC = i / 100.0;
        facture->Lignes().append(ligne);
        releve.Factures().Add(facture, facture->NumFacture);
    }

    PieceRecorder recorder;
    producer.BuildReleveInFile(releve, recorder, QStringLiteral("PESFacture"));
    // More than 100 bytes an invoice means over 10 million bytes, enough for about ten pieces.
    EXPECT_GT(recorder.total, 100 * qint64(count));
    constexpr qint64 kMiB = 1 << 20;
    // Fatal, because with two pieces or fewer the lower bound in the loop would not be tested at
    // all.
    ASSERT_GT(recorder.pieces.size(), 2u);
    for (std::size_t i = 0; i < recorder.pieces.size(); ++i) {
        // The last invoices and the end tag go when the text ends.
        if (i + 2 < recorder.pieces.size()) {
            EXPECT_GE(recorder.pieces[i], kMiB) << i;
        }
        // A piece may pass 1 MiB by what was added last, and 4096 bytes is the room allowed for
        // that.
        EXPECT_LT(recorder.pieces[i], kMiB + 4096) << i;
    }
    EXPECT_TRUE(recorder.tail.endsWith("</FactureIndiv>\n</PESFacture>"));

    const QString path = PathOf(QStringLiteral("large.xml"));
    QElapsedTimer timer;
    timer.start();
    producer.BuildReleveFile(releve, path);
    EXPECT_LT(timer.elapsed(), 60000);
    // The file and the recording device must receive the same number of bytes.
    EXPECT_EQ(QFileInfo(path).size(), recorder.total);
    ExpectValidPesFile(path);
}

// Invoices handed over while the statement is read, then those it still
// holds: the file of the whole statement, each invoice told once, in order,
// and its texts cut counted as they are for the whole statement; a few
// invoices, and many batches of them made on the pool's threads.
TEST_F(ReleveFile, InvoicesHandedOverFirstGiveTheFileOfTheWholeStatement)
{
    for (const int count : {4, kManyBatches}) {
        SCOPED_TRACE(count);
        const RelevePtr whole = fx::FullReleve();
        for (int i = 0; i < count; ++i) {
            auto facture = fx::FullFacture(fx::Debiteur());
            facture->NumFacture = QStringLiteral("F%1").arg(i);
            facture->LigneCsv = i + 2;
            whole->Factures().Add(facture, facture->NumFacture);
        }
        progress.clear();
        producer.BuildReleveFile(*whole, PathOf(QStringLiteral("whole.xml")));
        const PesXmlElements::CutTexts wholeCuts = producer.TextsCut();
        ASSERT_GE(wholeCuts.count, count); // the full invoice has texts to cut
        progress.clear();

        // The same header, and the invoices: all but the last three handed over, those held.
        Releve rest = *whole;
        rest.Factures().Clear();
        QStringList told;
        const Subscription onWritten = producer.OnFactureWritten(
            [&](const Facture& facture, const PesXmlElements::WrittenTotals&) { told.append(facture.NumFacture); });
        const QString path = PathOf(QStringLiteral("streamed-%1.xml").arg(count));
        producer.BeginReleveFile(path);
        QStringList expected;
        const qsizetype handedOver = whole->Factures().Count() - 3;
        qsizetype i = 0;
        for (const FacturePtr& facture : whole->Factures()) {
            expected.append(facture->NumFacture);
            if (i++ < handedOver)
                producer.OnFactureComplete(rest, facture);
            else
                rest.Factures().AddWithoutKey(facture);
        }
        EXPECT_FALSE(QFileInfo::exists(path)) << "no part of the file under its name";
        producer.EndReleveFile(rest);

        EXPECT_EQ(ReadFile(path), ReadFile(PathOf(QStringLiteral("whole.xml"))));
        EXPECT_EQ(told, expected);
        const PesXmlElements::CutTexts cuts = producer.TextsCut();
        EXPECT_EQ(cuts.count, wholeCuts.count);
        EXPECT_EQ(cuts.Warning(QStringLiteral("whole.csv")), wholeCuts.Warning(QStringLiteral("whole.csv")));
        // Those written on the way count at once, the others one by one.
        const double step = static_cast<double>(90 / whole->Factures().Count());
        std::vector<double> wanted{0, 10, 10 + static_cast<double>(handedOver) * step};
        for (qsizetype k = handedOver + 1; k <= whole->Factures().Count(); ++k)
            wanted.push_back(10 + static_cast<double>(k) * step);
        wanted.push_back(100);
        EXPECT_EQ(progress, wanted);
    }
}

TEST_F(ReleveFile, FailureWhileHandedOverIsToldAtTheEndAndLeavesTheExistingFile)
{
    const QString path = KeptFile();
    Releve releve;
    producer.BeginReleveFile(path);
    producer.OnFactureComplete(releve, fx::BareFacture());
    producer.OnFactureComplete(releve, std::make_shared<Facture>()); // no totals
    producer.OnFactureComplete(releve, fx::BareFacture());
    releve.Factures().AddWithoutKey(fx::BareFacture());

    const PivaroError e = CatchError([&] { producer.EndReleveFile(releve); });
    ExpectInvoiceWithoutTotalsFailedAndKeptTheFile(e, path);
}

// Among many batches made on the pool's threads, one invoice cannot be
// written: the file fails with its error at the end, and the invoices told
// are those before it, in order.
TEST_F(ReleveFile, FailureOfOneInvoiceAmongManyIsToldAtTheEnd)
{
    const QString path = KeptFile();
    QStringList told;
    const Subscription onWritten = producer.OnFactureWritten(
        [&](const Facture& facture, const PesXmlElements::WrittenTotals&) { told.append(facture.NumFacture); });
    Releve releve;
    producer.BeginReleveFile(path);
    QStringList before;
    constexpr int kFailing = kManyBatches / 2 + 7;
    for (int i = 0; i < kManyBatches; ++i) {
        FacturePtr facture = i == kFailing ? std::make_shared<Facture>() : fx::BareFacture(); // no totals
        facture->NumFacture = QString::number(i);
        if (i < kFailing)
            before.append(facture->NumFacture);
        producer.OnFactureComplete(releve, facture);
    }

    const PivaroError e = CatchError([&] { producer.EndReleveFile(releve); });
    ExpectInvoiceWithoutTotalsFailedAndKeptTheFile(e, path);
    EXPECT_EQ(told, before);
}

// A producer dropped while its invoices are being made (a stop, a failure of
// the reading) leaves the earlier file as it was and no other.
TEST_F(ReleveFile, ProducerDroppedOnTheWayLeavesTheExistingFile)
{
    const QString path = KeptFile();
    {
        PESXmlProducer dropped;
        dropped.BeginReleveFile(path);
        const Releve releve;
        for (int i = 0; i < kManyBatches; ++i)
            dropped.OnFactureComplete(releve, fx::FullFacture(fx::Debiteur()));
    }
    EXPECT_EQ(ReadFile(path), QByteArrayLiteral("previous run"));
    EXPECT_EQ(FilesInDir(), QStringList{QStringLiteral("kept.xml")});
}

} // namespace
