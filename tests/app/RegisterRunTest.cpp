// The register of converted statements, the real program run as a user runs
// it: a statement is paid once, whatever its file's name.
#include "app/EndToEndFixture.h"
#include "common/PreviousSchema.h"
#include "store/Schema.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <gtest/gtest.h>
#include <sqlite3.h>

using namespace pivaro;
using namespace pivaro::testing;

namespace {

class RegisterRun : public EndToEndTest
{
protected:
    QString XmlDir() const { return home + QStringLiteral("/Xml"); }
    QString Db() const { return home + QStringLiteral("/pivaro.mdb"); }
    // Raw SQL on the closed reference, as another tool runs it.
    QString Sql(const QString& sql) const
    {
        sqlite3* db = nullptr;
        QString result = QStringLiteral("<error>");
        if (sqlite3_open_v2(QFile::encodeName(Db()).constData(), &db, SQLITE_OPEN_READWRITE, nullptr) == SQLITE_OK) {
            sqlite3_stmt* stmt = nullptr;
            const QByteArray text = sql.toUtf8();
            if (sqlite3_prepare_v2(db, text.constData(), -1, &stmt, nullptr) == SQLITE_OK) {
                const int rc = sqlite3_step(stmt);
                result = rc == SQLITE_ROW
                             ? QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(stmt, 0)))
                         : rc == SQLITE_DONE ? QString()
                                             : QStringLiteral("<error>");
            }
            sqlite3_finalize(stmt);
        }
        sqlite3_close_v2(db);
        return result;
    }
    QList<ReleveConverti> Register() const
    {
        Connection connection;
        connection.Connect(Db());
        return connection.GetRelevesConvertis();
    }
    static QString When(const ReleveConverti& r, const char* format)
    {
        return r.Converti.toLocalTime().toString(QString::fromLatin1(format));
    }
};

TEST_F(RegisterRun, AConvertedStatementCopiedUnderAnotherNameIsRefused)
{
    const QByteArray statement = AmexStatement({QStringLiteral("F1"), QStringLiteral("F2")});
    Write(QStringLiteral("AMEX_releve_2024-03.csv"), statement);
    const Outcome first = Pivaro({QStringLiteral("/c"), csvDir});
    ASSERT_EQ(first.exitCode, 0) << first.err.toStdString();
    const QList<ReleveConverti> rows = Register();
    ASSERT_EQ(rows.size(), 1);
    const ReleveConverti& row = rows.first();
    EXPECT_EQ(row.Format, QStringLiteral("AMEX"));
    // The register keeps the paths as the user's system writes them.
    EXPECT_EQ(row.Fichier, QDir::toNativeSeparators(csvDir + QStringLiteral("/AMEX_releve_2024-03.csv")));
    EXPECT_EQ(row.FichierPes, QDir::toNativeSeparators(XmlDir() + QStringLiteral("/AMEX_releve_2024-03.xml")));
    EXPECT_EQ(row.Factures, 2);
    EXPECT_TRUE(row.TotalTTC.InRange());
    EXPECT_NE(row.TotalTTC.Cents(), 0);
    EXPECT_TRUE(row.Termine);
    EXPECT_EQ(row.Rapport, QDir::toNativeSeparators(ReportOf(first)));
    EXPECT_EQ(row.Sha256.size(), 64);

    // Downloaded again, or dropped into the folder by a colleague.
    Write(QStringLiteral("AMEX_releve_2024-03 (1).csv"), statement);
    const Outcome second = Pivaro({QStringLiteral("/c"), csvDir});
    EXPECT_EQ(second.exitCode, 1) << second.err.toStdString();
    const QStringList messages = ReportMessages(ReportOf(second));
    EXPECT_TRUE(messages.contains(
        QStringLiteral("[ERREUR] Le fichier AMEX_releve_2024-03 (1).csv est une copie du relevé n° %1 déjà converti "
                       "le %2 à %3 (fichier AMEX_releve_2024-03.csv, PES %4) : il n'est pas converti à nouveau. (530)")
            .arg(row.Numero, When(row, "dd/MM/yyyy"), When(row, "HH:mm"), QDir::toNativeSeparators(row.FichierPes))))
        << messages.join('\n').toStdString();
    EXPECT_EQ(messages.last(),
              QStringLiteral("[ATTENTION] Des erreurs sont survenues. 0 fichier(s) converti(s) sur 1."));
    EXPECT_EQ(FileNames(csvDir), QStringList({QStringLiteral("AMEX_releve_2024-03 (1).csv"),
                                              QStringLiteral("AMEX_releve_2024-03_conv.csv")}));
    EXPECT_EQ(FileNames(XmlDir()), QStringList({QStringLiteral("AMEX_releve_2024-03.xml")}));
    EXPECT_EQ(Register().size(), 1);
}

TEST_F(RegisterRun, AnotherStatementOfTheSameNumberIsRefusedUntilTheFirstLeavesTheRegister)
{
    Write(QStringLiteral("mars.csv"), AmexStatement({QStringLiteral("F1")}));
    ASSERT_EQ(Pivaro({QStringLiteral("/c"), csvDir}).exitCode, 0);
    const ReleveConverti row = Register().value(0);

    // A corrected statement: the same number, one more invoice.
    Write(QStringLiteral("mars-rectifie.csv"), AmexStatement({QStringLiteral("F1"), QStringLiteral("F9")}));
    const Outcome refused = Pivaro({QStringLiteral("/c"), csvDir});
    EXPECT_EQ(refused.exitCode, 1);
    EXPECT_TRUE(ReportMessages(ReportOf(refused))
                    .contains(QStringLiteral("[ERREUR] Un relevé n° %1 a déjà été converti le %2 (fichier mars.csv). "
                                             "S'il s'agit d'un relevé rectificatif, retirez l'ancien du registre "
                                             "(Administration, onglet Relevés) puis convertissez à nouveau. (530)")
                                  .arg(row.Numero, When(row, "dd/MM/yyyy"))))
        << ReportMessages(ReportOf(refused)).join('\n').toStdString();
    EXPECT_FALSE(QFileInfo::exists(XmlDir() + QStringLiteral("/mars-rectifie.xml")));
    EXPECT_TRUE(QFileInfo::exists(csvDir + QStringLiteral("/mars-rectifie.csv")));

    // Once the first one is out of the register, the corrected one converts.
    {
        Connection connection;
        connection.Connect(Db());
        connection.DeleteReleveConverti(row.Id);
    }
    const Outcome converted = Pivaro({QStringLiteral("/c"), csvDir});
    EXPECT_EQ(converted.exitCode, 0) << converted.err.toStdString();
    ASSERT_EQ(Register().size(), 1);
    EXPECT_EQ(Register().first().Fichier, QDir::toNativeSeparators(csvDir + QStringLiteral("/mars-rectifie.csv")));
    EXPECT_EQ(Register().first().Factures, 2);
}

TEST_F(RegisterRun, AReferenceOfThePreviousVersionIsUpgradedOnFirstRunAndKeepsItsRows)
{
    ASSERT_TRUE(QFile::remove(Db()));
    MakePreviousFile(Db());
    Write(QStringLiteral("a.csv"), AmexStatement({QStringLiteral("F1")}, QStringLiteral("Dupont")));
    const Outcome run = Pivaro({QStringLiteral("/c"), csvDir});
    EXPECT_EQ(run.exitCode, 0) << run.err.toStdString() << ReportMessages(ReportOf(run)).join('\n').toStdString();
    EXPECT_EQ(Sql(QStringLiteral("PRAGMA user_version")), QString::number(Schema::kVersion));
    // Its parameters hold: the suffix it keeps.
    EXPECT_EQ(FileNames(csvDir), QStringList({QStringLiteral("a_fait.csv")}));
    EXPECT_EQ(Sql(QStringLiteral("SELECT count(*) FROM TIERS WHERE TS_NOM IN ('American Express Carte France', "
                                 "'Commune de Rennes', 'Dupont')")),
              QStringLiteral("3"));
    EXPECT_EQ(Sql(QStringLiteral("SELECT count(*) FROM RELEVECONVERTI")), QStringLiteral("1"));
}

TEST_F(RegisterRun, AReferenceOfANewerVersionIsRefusedAndLeftAsItIs)
{
    ASSERT_EQ(Sql(QStringLiteral("PRAGMA user_version = 9")), QString());
    Write(QStringLiteral("a.csv"), AmexStatement({QStringLiteral("F1")}));
    const Outcome run = Pivaro({QStringLiteral("/c"), csvDir});
    EXPECT_EQ(run.exitCode, 2);
    EXPECT_TRUE(run.err.contains(QStringLiteral("est de la version 9 du schéma, plus récente que la version 2 que "
                                                "connaît ce programme")))
        << run.err.toStdString();
    EXPECT_EQ(Sql(QStringLiteral("PRAGMA user_version")), QStringLiteral("9"));
    EXPECT_EQ(FileNames(csvDir), QStringList({QStringLiteral("a.csv")}));
    EXPECT_FALSE(QFileInfo::exists(XmlDir() + QStringLiteral("/a.xml")));
}

// The register fails after the PES file is final and before the row is in;
// then a run is killed between the row and the rename. Each time the next run
// sets things right: one PES file, one row, the statement renamed.
TEST_F(RegisterRun, AFailureBetweenThePesFileAndTheRowIsPutRightByTheNextRun)
{
    Write(QStringLiteral("a.csv"), AmexStatement({QStringLiteral("F1")}));
    ASSERT_EQ(Sql(QStringLiteral("CREATE TRIGGER panne BEFORE INSERT ON RELEVECONVERTI BEGIN "
                                 "SELECT RAISE(ABORT, 'registre en panne'); END")),
              QString());
    const Outcome failed = Pivaro({QStringLiteral("/c"), csvDir});
    EXPECT_EQ(failed.exitCode, 1);
    EXPECT_EQ(ReportMessages(ReportOf(failed)).filter(QStringLiteral("(1811)")).size(), 1)
        << ReportMessages(ReportOf(failed)).join('\n').toStdString();
    EXPECT_EQ(FileNames(csvDir), QStringList({QStringLiteral("a.csv")}));
    EXPECT_TRUE(FileNames(XmlDir()).isEmpty()) << FileNames(XmlDir()).join(' ').toStdString();
    EXPECT_EQ(Sql(QStringLiteral("SELECT count(*) FROM RELEVECONVERTI")), QStringLiteral("0"));

    ASSERT_EQ(Sql(QStringLiteral("DROP TRIGGER panne")), QString());
    const Outcome next = Pivaro({QStringLiteral("/c"), csvDir});
    EXPECT_EQ(next.exitCode, 0) << next.err.toStdString();
    EXPECT_EQ(FileNames(csvDir), QStringList({QStringLiteral("a_conv.csv")}));
    EXPECT_EQ(FileNames(XmlDir()), QStringList({QStringLiteral("a.xml")}));
    EXPECT_EQ(Sql(QStringLiteral("SELECT count(*) FROM RELEVECONVERTI WHERE RC_TERMINE = 1")), QStringLiteral("1"));

    // Killed once its row was in, before the rename: the file's name, its PES file and its row not done.
    Write(QStringLiteral("b.csv"), AmexStatement({QStringLiteral("F2")}));
    const QByteArray pes = ReadFile(XmlDir() + QStringLiteral("/a.xml"));
    ASSERT_EQ(QFile::rename(csvDir + QStringLiteral("/a_conv.csv"), csvDir + QStringLiteral("/a.csv")), true);
    ASSERT_EQ(Sql(QStringLiteral("UPDATE RELEVECONVERTI SET RC_TERMINE = 0")), QString());
    const Outcome afterKill = Pivaro({QStringLiteral("/c"), csvDir});
    EXPECT_EQ(afterKill.exitCode, 0) << ReportMessages(ReportOf(afterKill)).join('\n').toStdString();
    EXPECT_TRUE(ReportMessages(ReportOf(afterKill))
                    .contains(QStringLiteral("[INFO] Le relevé n° %1, inscrit au registre par une conversion de a.csv "
                                             "interrompue avant son renommage, est converti à nouveau.")
                                  .arg(Sql(QStringLiteral("SELECT RC_NUMERO FROM RELEVECONVERTI WHERE RC_FICHIER "
                                                          "LIKE '%a.csv'")))));
    EXPECT_EQ(FileNames(csvDir), QStringList({QStringLiteral("a_conv.csv"), QStringLiteral("b_conv.csv")}));
    EXPECT_EQ(FileNames(XmlDir()), QStringList({QStringLiteral("a.xml"), QStringLiteral("b.xml")}));
    EXPECT_EQ(Sql(QStringLiteral("SELECT count(*) FROM RELEVECONVERTI WHERE RC_TERMINE = 1")), QStringLiteral("2"));
    EXPECT_EQ(Sql(QStringLiteral("SELECT count(*) FROM RELEVECONVERTI")), QStringLiteral("2"));

    // Once done, the same file under its first name again is a copy.
    ASSERT_TRUE(QFile::copy(csvDir + QStringLiteral("/a_conv.csv"), csvDir + QStringLiteral("/a.csv")));
    EXPECT_EQ(Pivaro({QStringLiteral("/c"), csvDir}).exitCode, 1);
    EXPECT_EQ(ReadFile(XmlDir() + QStringLiteral("/a.xml")).size(), pes.size());
}

} // namespace
