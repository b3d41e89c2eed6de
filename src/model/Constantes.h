#pragma once
#include <QString>

namespace pivaro {

// Document-type codes.
constexpr qint32 TypeFactFacture = 0;
constexpr qint32 TypeFactCommande = 1;
constexpr qint32 TypeFactAvoir = 2;
constexpr qint32 TypeFactDevis = 3;
constexpr qint32 TypeFactProForma = 4;
constexpr qint32 TypeFactCarteAchat = 5;
constexpr qint32 TypeFactAvisEcheance = 6;
constexpr qint32 TypeFactQuittance = 7;

namespace Constantes {
// Name of a document-type code; "" outside 0..7.
QString GetLibelleTypeFact(qint32 typeFact);
} // namespace Constantes

} // namespace pivaro
