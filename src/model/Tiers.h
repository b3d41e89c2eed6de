#pragma once
#include "model/Adresse.h"
#include "model/CompteBancaire.h"

#include <QDateTime>
#include <QString>
#include <QStringList>
#include <memory>

namespace pivaro {

// Party-type codes (Tiers::typTiers).
constexpr qint32 TypTiersCollectivite = 10;
constexpr qint32 TypTiersLigne = 11;
constexpr qint32 TypTiersCFI = 13;
constexpr qint32 TypTiersEmetteur = 20;
constexpr qint32 TypTiersFournisseur = 24;
constexpr qint32 TypTiersBnp = 25;

// A third party of a statement; shared by reference.
class Tiers
{
public:
    QString Tag; // "DIRTY" while an edited item waits to be saved
    qint32 InternalId = -1;
    QString Nom;
    QString ComplNom;
    QString Prenom;
    QString Civilite;
    QString IdTiers;
    qint32 typTiers = -1;
    QString NatIdTiers;
    QString CatTiers = QStringLiteral("01");
    QString NatJur = QStringLiteral("00");
    QDateTime DteMalade;
    QDateTime DteIdTiers;
    QString RefTiers;
    QString NumTva;
    QString Service;
    QString Siret;
    QString RCS;
    std::shared_ptr<CompteBancaire> CptBancaire;

    pivaro::Adresse& Adresse() { return adresse_; }
    const pivaro::Adresse& Adresse() const { return adresse_; }

    // True when nothing that a conversion requires is missing; fills
    // outInfosManquantes with the missing labels ("Nom", "Adresse", "Siret", "Rcs").
    bool ControleInformationsRequises(QStringList& outInfosManquantes) const;

    bool operator==(const Tiers&) const = default;

private:
    pivaro::Adresse adresse_;
};

using TiersPtr = std::shared_ptr<Tiers>;

} // namespace pivaro
