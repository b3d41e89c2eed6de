#pragma once
#include "model/Facture.h"

#include <QHash>
#include <QString>
#include <QStringView>
#include <vector>

namespace pivaro {

// The keyed list of a statement's invoices: insertion order kept, keys
// compared without regard to letter case, items without key allowed.
class FactureList
{
public:
    // Fails with the duplicate-key error (457) when the key is held already.
    void Add(const FacturePtr& facture, const QString& key);
    void AddWithoutKey(const FacturePtr& facture);
    // The invoice held under `key`, or nullptr.
    FacturePtr Find(QStringView key) const;
    qsizetype Count() const { return static_cast<qsizetype>(items_.size()); }

    std::vector<FacturePtr>::const_iterator begin() const { return items_.begin(); }
    std::vector<FacturePtr>::const_iterator end() const { return items_.end(); }

private:
    std::vector<FacturePtr> items_;
    QHash<QString, FacturePtr> byKey_;
    // The key last added or found, as given: the lines of an invoice follow
    // one another, so most lookups ask for it again.
    mutable QString lastKey_;
    mutable FacturePtr lastFound_;
};

} // namespace pivaro
