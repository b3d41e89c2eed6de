/*
 * Groups a statement's header fields with its parties and invoices. These are held by shared_ptr,
 * so a copied Releve has lists of its own but shares the objects in them: a change to one shows in
 * both.
 */
#pragma once
#include "model/FactureList.h"
#include "model/Tiers.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <memory>

namespace pivaro {

// One purchase-card statement read from one CSV file.
class Releve
{
public:
    QString Numero;
    qint16 IdVer = 1;
    qint16 Annee = 0;
    qint16 NumSequence = -1;
    qint32 TypeFact = -1;
    QDateTime DateReleve;
    TiersPtr Emeteur;
    QString Devise;

    QList<TiersPtr>& Tiers() { return tiers_; }
    const QList<TiersPtr>& Tiers() const { return tiers_; }
    FactureList& Factures() { return factures_; }
    const FactureList& Factures() const { return factures_; }

private:
    QList<TiersPtr> tiers_;
    FactureList factures_;
};

using RelevePtr = std::shared_ptr<Releve>;

} // namespace pivaro
