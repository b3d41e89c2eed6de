#pragma once
#include "model/Tiers.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>
#include <memory>

namespace pivaro {

// One invoice line.
class LigneFacture
{
public:
    QString Imputation;
    bool Periode = false; // true: DateDebut..DateFin; false: the items of Dates
    QDateTime DateDebut;
    QDateTime DateFin;
    QString CodeProduit;
    QString Libelle;
    double MtRemise = 0;
    double TauxRemise = 0;
    qint32 TypeLigne = 0; // 0: priced by quantity and unit price; other: base amount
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
    qint16 Ordre = 0;
    qint16 OrdreEdition = -1;
    QString CodeFonction;

    QList<QDateTime>& Dates() { return dates_; }
    const QList<QDateTime>& Dates() const { return dates_; }
    QStringList& Commentaires() { return commentaires_; }
    const QStringList& Commentaires() const { return commentaires_; }
    QList<TiersPtr>& Tiers() { return tiers_; }
    const QList<TiersPtr>& Tiers() const { return tiers_; }

private:
    QList<QDateTime> dates_;
    QStringList commentaires_;
    QList<TiersPtr> tiers_;
};

using LigneFacturePtr = std::shared_ptr<LigneFacture>;

} // namespace pivaro
