#pragma once
#include "builders/ReleveBuilder.h"

#include <QHash>
#include <QSet>

namespace pivaro {

// Builds a statement from an American Express purchase-card file: one
// transaction per line, grouped into invoices by invoice number.
class AmexReleveBuilder : public ReleveBuilder
{
public:
    AmexReleveBuilder();

private:
    void ReadLine(Step& step, qint32 lineNum, const CsvFields& lineContent) override;
    qsizetype ChampsRequis(qint32 lineNum, const CsvFields& lineContent) const override;
    void PreReadLine(qint32 lineNum, QByteArrayView bytes, InvoiceGrouping& grouping) const override;
    void ForgetFile() override;
    // Header text (case-folded) to position; a repeated header fails.
    QHash<QString, qint16> ReadColumnsHeaders(const CsvFields& lineContent);
    FacturePtr ReadFacture(const CsvFields& lineContent);
    LigneFacturePtr ReadLigneFacture(const CsvFields& lineContent);
    // The invoice's financial centre, found or added; nullptr when it has none.
    TiersPtr ResolveCFI(Step& step, const QString& numCFI);

    // Column `column` read as a date in the regional format.
    QDateTime Date(const CsvFields& lineContent, qsizetype column);
    // Exactly the capital letter "A" in column 17 marks a credit.
    static bool EstAvoir(const CsvFields& lineContent);

    QSet<QString> myCFIsSignales;      // case-folded numbers
    QHash<QString, TiersPtr> cfisLus_; // the stored CFIs of this file, by number as given
};

} // namespace pivaro
