#pragma once
#include "builders/ReleveBuilder.h"

namespace pivaro {

// Builds a statement from a BNP Paribas purchase-card file: records grouped
// into invoices by invoice number, some record types skipped, discounts
// converted when the transaction's currency is not the statement's.
class BnpReleveBuilder : public ReleveBuilder
{
public:
    BnpReleveBuilder();

private:
    void ReadLine(Step& step, qint32 lineNum, const CsvFields& lineContent) override;
    qsizetype ChampsRequis(qint32 lineNum, const CsvFields& lineContent) const override;
    // The statement gives TTC and TVA as read; its HT is their difference,
    // whatever sign the model gives a credit's TVA.
    TotauxLus TotauxDuReleve(const Facture& facture) const override;
    void PreReadLine(qint32 lineNum, QByteArrayView bytes, InvoiceGrouping& grouping) const override;
    FacturePtr ReadFacture(const CsvFields& lineContent);
    LigneFacturePtr ReadLigneFacture(const CsvFields& lineContent);

    // Exactly "CR" in column 32 marks a credit.
    static bool EstAvoir(const CsvFields& lineContent);
    // Column 48 (transaction) and column 50 (statement), letter case counted.
    static bool MemesDevises(const CsvFields& lineContent);
    // The INSEE code of an ISO alpha-3 country code, -1 for an empty one.
    qint16 CodePays(QStringView alpha3);
};

} // namespace pivaro
