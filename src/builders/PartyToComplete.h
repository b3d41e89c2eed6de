#pragma once
#include <QList>
#include <QString>

namespace pivaro {

// A party that made a statement fail, missing from the reference database or
// incomplete there: what the user has to complete before converting again.
struct PartyToComplete
{
    qint32 typTiers = -1; // issuer, public body, CFI or supplier
    QString Nom;          // empty for an issuer or public body the database lacks
    QString Numero;       // a CFI's number, by which it is found
    QString Siret{};      // a company's SIRET as the statement gave it: what the directory is searched for

    // The same party, whatever SIRET each statement gave.
    bool operator==(const PartyToComplete& other) const
    {
        return typTiers == other.typTiers && Nom == other.Nom && Numero == other.Numero;
    }
};

using PartiesToComplete = QList<PartyToComplete>;

} // namespace pivaro
