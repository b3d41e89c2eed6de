#pragma once
#include <QDateTime>
#include <QString>

namespace pivaro {

// Bank account details in RIB form.
class CompteBancaire
{
public:
    QString IdPays;
    QString IdBanque;
    QString CodeEtablissement;
    QString CodeGuichet;
    QString IdCompte;
    quint8 CleRib = 0;
    QString LibelleBanque;
    QString Titulaire;
    QDateTime DateBanque;
};

} // namespace pivaro
