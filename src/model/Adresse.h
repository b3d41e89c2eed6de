#pragma once
#include <QDateTime>
#include <QString>

namespace pivaro {

// Postal address of a third party.
class Adresse
{
public:
    qint32 TypeAdresse = 0;
    QString Adr1;
    QString Adr2;
    QString Adr3;
    QString CP;
    QString Ville;
    bool CodeRes = false;
    qint16 CodePays = -1; // INSEE code; -1: no country given, located in France
    QDateTime DteAdr;     // null: not set

    // True when nothing at all is set (texts compared untrimmed).
    bool IsEmpty() const;

    bool operator==(const Adresse&) const = default;
};

} // namespace pivaro
