#pragma once
#include "model/Facture.h"

#include <QString>
#include <QStringView>
#include <deque>
#include <vector>

namespace pivaro {

// The keyed list of a statement's invoices: insertion order kept, keys
// compared without regard to letter case (their toCaseFolded() forms), items
// without key allowed.
class FactureList
{
public:
    // Fails with the duplicate-key error (457) when the key is held already.
    void Add(const FacturePtr& facture, const QString& key);
    void AddWithoutKey(const FacturePtr& facture);
    // The invoice held under `key`, or nullptr.
    FacturePtr Find(QStringView key) const;
    qsizetype Count() const { return static_cast<qsizetype>(items_.size()); }
    // Forgets every invoice, keeping the table's room for the next ones.
    void Clear();

    std::deque<FacturePtr>::const_iterator begin() const { return items_.begin(); }
    std::deque<FacturePtr>::const_iterator end() const { return items_.end(); }

private:
    // A statement has as many keys as invoices: the table holds, for each key,
    // a hash of its folded form and the place of its item, not the folded text.
    struct Slot
    {
        quint32 hash = 0;
        quint32 item = 0; // place in items_ + 1; 0 for a free slot
    };
    // The place of the item whose key folds to `folded`, or -1.
    qsizetype IndexOf(QStringView folded, quint32 hash) const;
    void Grow();

    // Blocks, not one array: a list of many invoices grows without copying itself.
    std::deque<FacturePtr> items_;
    std::deque<QString> keys_; // the key of each item as given; null for an item without key
    std::vector<Slot> slots_;
    qsizetype keyed_ = 0;
    // The key last added or found, as given: the lines of an invoice follow
    // one another, so most lookups ask for it again.
    mutable QString lastKey_;
    mutable FacturePtr lastFound_;
};

} // namespace pivaro
