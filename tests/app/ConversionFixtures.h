#pragma once
// Shared by the converter and end-to-end tests: small statements of both
// layouts, a reference data set they convert with, and the report read back.
#include "base/Windows1252.h"
#include "common/BuilderTestSupport.h"

#include <QDate>
#include <QDir>
#include <QFile>
#include <QString>
#include <QStringList>

namespace pivaro::testing {

inline const QString kKnownSupplier = QStringLiteral("Fournitures Martin");

// The issuer, the public body and one supplier, all complete.
inline void AddReferenceData()
{
    ReferenceDatabase::AddEmetteurEtCollectivite();
    ReferenceDatabase::Add(TypTiersFournisseur, kKnownSupplier, QStringLiteral("41235678900027"),
                           QStringLiteral("B 412 356 789"));
}

// An AMEX statement: the header line, then one transaction per invoice number.
inline QByteArray AmexStatement(const QStringList& invoices, const QString& supplier = kKnownSupplier)
{
    Line header(44);
    header.Set(0, "SEQUENCE_ID");
    for (int c = 1; c < 44; ++c)
        header.Set(c, QStringLiteral("COLONNE_%1").arg(c));
    QStringList lines{header.Text()};
    for (const QString& invoice : invoices) {
        lines.append(Line(44)
                         .Set(0, "000001")
                         .Set(1, "31/03/2024")
                         .Set(2, "AX0042")
                         .Set(10, "240017")
                         .Set(11, supplier)
                         .Set(12, "P0012")
                         .Set(13, "Claire/DURAND")
                         .Set(14, "BC-1")
                         .Set(15, "05/03/2024")
                         .Set(16, invoice)
                         .Set(17, "D")
                         .Set(19, "EUR")
                         .Set(20, "05/03/2024")
                         .Set(21, "10,00")
                         .Set(22, "2,00")
                         .Set(23, "12,00")
                         .Set(25, "PAP")
                         .Set(26, "1")
                         .Set(27, "U")
                         .Set(29, "10,00")
                         .Set(30, "20,00")
                         .Set(32, "10,00")
                         .Set(33, "2,00")
                         .Set(34, "12,00")
                         .Set(35, "Ramette papier")
                         .Set(38, "6064")
                         .Set(41, "41235678900027")
                         .Set(42, "12 rue des Tanneurs")
                         .Text());
    }
    return CsvBytes(lines);
}

// A BNP statement: its header line, then one record of one invoice.
inline QByteArray BnpStatement(const QString& invoice)
{
    Line header(123);
    header.Set(0, "Numéro de fichier");
    const QString record = Line(123)
                               .Set(0, "BNP24030017")
                               .Set(1, "20240331")
                               .Set(3, "Commune de Test")
                               .Set(29, "FT")
                               .Set(30, "1")
                               .Set(32, "DB")
                               .Set(34, "DURAND Claire")
                               .Set(37, "P0012")
                               .Set(41, kKnownSupplier)
                               .Set(42, "Rennes")
                               .Set(43, "FRA")
                               .Set(46, "20240306")
                               .Set(48, "EUR")
                               .Set(49, "12,00")
                               .Set(50, "EUR")
                               .Set(59, "2,00")
                               .Set(61, invoice)
                               .Set(69, "0,00")
                               .Set(70, "0,00")
                               .Set(93, "Classeur")
                               .Set(94, "CLA")
                               .Set(95, "1")
                               .Set(96, "10,00")
                               .Set(97, "20,00")
                               .Set(101, "10,00")
                               .Set(102, "2,00")
                               .Set(103, "12,00")
                               .Set(105, "0,00")
                               .Set(106, "0,00")
                               .Text();
    return CsvBytes({header.Text(), record});
}

inline QByteArray UnknownStatement() { return CsvBytes({QStringLiteral("DATE;MONTANT;LIBELLE")}); }

// The report's event lines as "[TAG] message" (time and trace lines left out).
inline QStringList ReportMessages(const QString& reportPath)
{
    QFile file(reportPath);
    if (!file.open(QIODevice::ReadOnly)) {
        ADD_FAILURE() << "no report " << reportPath.toStdString();
        return {};
    }
    QStringList messages;
    for (const QString& line : Windows1252::Decode(file.readAll()).split(QStringLiteral("\r\n"))) {
        if (line.isEmpty() || line.startsWith(QLatin1Char('\t')))
            continue;
        const QStringList parts = line.split(QLatin1Char('\t'));
        if (parts.size() >= 3)
            messages.append(parts.at(1).trimmed() + QLatin1Char(' ') + parts.mid(2).join(QLatin1Char('\t')));
    }
    return messages;
}

// The report's "Source:" lines, one text per trace, lines joined by CR LF.
inline QStringList ReportTraces(const QString& reportPath)
{
    QFile file(reportPath);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    QStringList traces;
    for (const QString& line : Windows1252::Decode(file.readAll()).split(QStringLiteral("\r\n"))) {
        if (line.startsWith(QStringLiteral("\t\t\t\tSource:\t")))
            traces.append(line.mid(12));
        else if (line.startsWith(QStringLiteral("\t\t\t\t\t")) && !traces.isEmpty())
            traces.last() += QStringLiteral("\r\n") + line.mid(5);
    }
    return traces;
}

// Today's date, taken once before a run; a test that names today's reports
// checks after the run that the day has not changed meanwhile, since a run
// across midnight names the reports of the next day.
class DayAroundRun
{
public:
    // "RAPPORT_yyyy-mm-dd_" of the day taken.
    QString ReportPrefix() const { return QStringLiteral("RAPPORT_") + day_.toString(QStringLiteral("yyyy-MM-dd_")); }
    bool Changed() const { return QDate::currentDate() != day_; }

private:
    QDate day_ = QDate::currentDate();
};

inline const char* const kCrossedMidnight = "the run crossed midnight: today's reports are of another day";

inline QStringList FileNames(const QString& folder)
{
    return QDir(folder).entryList(QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name);
}

} // namespace pivaro::testing
