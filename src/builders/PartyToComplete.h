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

    bool operator==(const PartyToComplete&) const = default;
};

using PartiesToComplete = QList<PartyToComplete>;

} // namespace pivaro
