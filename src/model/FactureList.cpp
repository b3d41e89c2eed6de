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
    lastKey_ = key;
    lastFound_ = facture;
}

void FactureList::AddWithoutKey(const FacturePtr& facture) { items_.push_back(facture); }

FacturePtr FactureList::Find(QStringView key) const
{
    if (lastFound_ && key == lastKey_)
        return lastFound_;
    FacturePtr found = byKey_.value(key.toString().toCaseFolded());
    if (found) {
        lastKey_ = key.toString();
        lastFound_ = found;
    }
    return found;
}

} // namespace pivaro
