/*
 * Reads the rare lists without making them: until a non-const accessor creates them, callers get a
 * reference to a shared empty list.
 */
#include "model/LigneFacture.h"

namespace pivaro {

namespace {

const QStringList kNoComments;
const QList<TiersPtr> kNoParties;

} // namespace

const QStringList& LigneFacture::Commentaires() const
{
    const RareLists* rare = rare_.Find();
    return rare ? rare->commentaires : kNoComments;
}

const QList<TiersPtr>& LigneFacture::Tiers() const
{
    const RareLists* rare = rare_.Find();
    return rare ? rare->tiers : kNoParties;
}

} // namespace pivaro
