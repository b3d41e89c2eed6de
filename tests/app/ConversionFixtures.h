#pragma once
// Shared by the converter and end-to-end tests: small statements of both
// layouts, a reference data set they convert with, and the report read back.
#include "base/LibUtils.h"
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
inline void AddReferenceData(const TemporaryDatabase& db)
{
    db.AddEmetteurEtCollectivite();
    db.Add(TypTiersFournisseur, kKnownSupplier, QStringLiteral("41235678900027"), QStringLiteral("B 412 356 789"));
}

// An AMEX statement: the header line, then one sample transaction per invoice
// number. Its number follows its first invoice: statements of other invoices
// are other statements for the register.
inline QByteArray AmexStatement(const QStringList& invoices, const QString& supplier = kKnownSupplier)
{
    QStringList lines{kAmexHeader};
    const QString numero = QStringLiteral("AX0042") + (invoices.isEmpty() ? QString() : invoices.first());
    for (const QString& invoice : invoices) {
        lines.append(AmexLine()
                         .Set(AmexColumn::Numero, numero)
                         .Set(AmexColumn::Fournisseur, supplier)
                         .Set(AmexColumn::NumFacture, invoice)
                         .Set(AmexColumn::Siret, "41235678900027")
                         .Text());
    }
    return CsvBytes(lines);
}

// A BNP statement: its header line, then the sample record of one invoice, whose number it follows.
inline QByteArray BnpStatement(const QString& invoice)
{
    return CsvBytes({kBnpHeader, BnpLine()
                                     .Set(BnpColumn::Numero, QStringLiteral("RB") + invoice)
                                     .Set(BnpColumn::Fournisseur, kKnownSupplier)
                                     .Set(BnpColumn::NumFacture, invoice)
                                     .Text()});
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
    for (const QString& line : Windows1252::Decode(file.readAll()).split(kCrLf)) {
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
    for (const QString& line : Windows1252::Decode(file.readAll()).split(kCrLf)) {
        if (line.startsWith(QStringLiteral("\t\t\t\tSource:\t")))
            traces.append(line.mid(12));
        else if (line.startsWith(QStringLiteral("\t\t\t\t\t")) && !traces.isEmpty())
            traces.last() += kCrLf + line.mid(5);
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
