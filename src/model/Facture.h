#pragma once
#include "model/DetailTva.h"
#include "model/LigneFacture.h"
#include "model/OnDemand.h"
#include "model/ReferencePiece.h"
#include "model/Tiers.h"
#include "model/TotalFacture.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <memory>

namespace pivaro {

// One invoice of a statement.
class Facture
{
public:
    qint32 TypeFact = -1;
    QDateTime DateEmission;
    QDateTime DateReglement;
    QString NumFacture;
    QString NumContrat;
    QString NumMarche;
    QString NumEngagement;
    TiersPtr Debiteur;
    QString Objet;
    double MtRemise = 0;
    double TauxRemise = 0;
    TotalFacturePtr TotalAPayer;
    QString ModalitesReglement;
    QString TexteGenerateur;
    QString ConditionsGen;
    // The statement marks it as a credit; the PES file tells it by the signs of its amounts only.
    bool Avoir = false;
    // The statement's line its first record was read from; 0 when it comes from no statement.
    qint32 LigneCsv = 0;

    QList<ReferencePiecePtr>& References() { return references_; }
    const QList<ReferencePiecePtr>& References() const { return references_; }
    QList<TiersPtr>& Tiers() { return tiers_; }
    const QList<TiersPtr>& Tiers() const { return tiers_; }
    QList<LigneFacturePtr>& Lignes() { return lignes_; }
    const QList<LigneFacturePtr>& Lignes() const { return lignes_; }
    // No builder fills it: made when first asked for.
    QList<DetailTvaPtr>& DetailsTVA() { return detailsTva_.Get(); }
    const QList<DetailTvaPtr>& DetailsTVA() const
    {
        static const QList<DetailTvaPtr> kNone;
        const QList<DetailTvaPtr>* details = detailsTva_.Find();
        return details ? *details : kNone;
    }

private:
    QList<ReferencePiecePtr> references_;
    QList<TiersPtr> tiers_;
    QList<LigneFacturePtr> lignes_;
    OnDemand<QList<DetailTvaPtr>> detailsTva_;
};

using FacturePtr = std::shared_ptr<Facture>;

} // namespace pivaro
