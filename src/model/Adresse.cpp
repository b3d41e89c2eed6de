/*
 * An address counts as empty only while each field still holds its default.
 */
#include "model/Adresse.h"

namespace pivaro {

bool Adresse::IsEmpty() const
{
    return Adr1.isEmpty() && Adr2.isEmpty() && Adr3.isEmpty() && CP.isEmpty() && Ville.isEmpty() && DteAdr.isNull()
           && CodePays == -1 && !CodeRes && TypeAdresse == 0;
}

} // namespace pivaro
