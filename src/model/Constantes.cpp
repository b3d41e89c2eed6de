#include "model/Constantes.h"

#include <array>

namespace pivaro::Constantes {

QString GetLibelleTypeFact(qint32 typeFact)
{
    static const std::array<const char*, 8> names = {"FACTURE",   "COMMANDE",    "AVOIR",         "DEVIS",
                                                     "PRO FORMA", "CARTE ACHAT", "AVIS ECHEANCE", "QUITTANCE"};
    // Compared as unsigned: -1 and every other value outside 0..7 give "".
    const auto code = static_cast<quint32>(typeFact);
    if (code >= names.size())
        return QString();
    return QString::fromLatin1(names[code]);
}

} // namespace pivaro::Constantes
