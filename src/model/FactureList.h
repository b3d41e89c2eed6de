#pragma once
#include "model/Facture.h"

#include <QHash>
#include <QString>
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
    FacturePtr Find(const QString& key) const;
    qsizetype Count() const { return static_cast<qsizetype>(items_.size()); }

    std::vector<FacturePtr>::const_iterator begin() const { return items_.begin(); }
    std::vector<FacturePtr>::const_iterator end() const { return items_.end(); }

private:
    std::vector<FacturePtr> items_;
    QHash<QString, FacturePtr> byKey_;
};

} // namespace pivaro
