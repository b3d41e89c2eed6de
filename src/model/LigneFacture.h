#pragma once
#include "model/OnDemand.h"
#include "model/Tiers.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>
#include <memory>

namespace pivaro {

// One invoice line. A statement holds many: the two lists that no builder
// fills are made only when first asked for.
class LigneFacture
{
public:
    QString Imputation;
    // The flags and small numbers stand together: a statement holds a line
    // object for each of its lines, and none is padded.
    bool Periode = false; // true: DateDebut..DateFin; false: the items of Dates
    qint32 TypeLigne = 0; // 0: priced by quantity and unit price; other: base amount
    qint16 Ordre = 0;
    qint16 OrdreEdition = -1;
    qint32 LigneCsv = 0; // the statement's line it was read from; 0 when it comes from no statement
    QDateTime DateDebut;
    QDateTime DateFin;
    QString CodeProduit;
    QString Libelle;
    double MtRemise = 0;
    double TauxRemise = 0;
    double Quantite = 0;
    QString Unite;
    double MtUnitHT = 0;
    double MtBase = 0;
    double TauxTVA = 0;
    double MontantHT = 0;
    double MontantTVA = 0;
    double MontantTTC = 0;
    QString CodeNature;
    double taux = 0;
    QString CodeFonction;

    QList<QDateTime>& Dates() { return dates_; }
    const QList<QDateTime>& Dates() const { return dates_; }
    QStringList& Commentaires() { return rare_.Get().commentaires; }
    const QStringList& Commentaires() const;
    QList<TiersPtr>& Tiers() { return rare_.Get().tiers; }
    const QList<TiersPtr>& Tiers() const;

private:
    struct RareLists
    {
        QStringList commentaires;
        QList<TiersPtr> tiers;
    };

    QList<QDateTime> dates_;
    OnDemand<RareLists> rare_;
};

using LigneFacturePtr = std::shared_ptr<LigneFacture>;

} // namespace pivaro
