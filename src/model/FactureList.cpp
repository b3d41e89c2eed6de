#include "model/FactureList.h"

#include "base/LibErrors.h"

namespace pivaro {

void FactureList::Add(const FacturePtr& facture, const QString& key)
{
    const QString folded = key.toCaseFolded();
    if (byKey_.contains(folded))
        RaisePlatformError(PlatformError::DuplicateKey);
    byKey_.insert(folded, facture);
    items_.push_back(facture);
}

void FactureList::AddWithoutKey(const FacturePtr& facture) { items_.push_back(facture); }

FacturePtr FactureList::Find(const QString& key) const { return byKey_.value(key.toCaseFolded()); }

} // namespace pivaro
