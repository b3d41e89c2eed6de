#pragma once
#include "model/Facture.h"

#include <QString>
#include <QStringView>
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

    std::vector<FacturePtr>::const_iterator begin() const { return items_.begin(); }
    std::vector<FacturePtr>::const_iterator end() const { return items_.end(); }

private:
    // A statement has as many keys as invoices: the table keeps, for each, the
    // hash of its folded form and where it is, not the folded text itself.
    struct Slot
    {
        std::size_t hash = 0;
        qsizetype keyed = -1; // index in keys_, -1 for a free slot
    };
    struct Keyed
    {
        QString key; // as given
        FacturePtr facture;
    };
    // The keyed entry whose key folds to `folded`, or -1.
    qsizetype IndexOf(const QString& folded, std::size_t hash) const;
    void Grow();

    std::vector<FacturePtr> items_;
    std::vector<Keyed> keys_;
    std::vector<Slot> slots_;
    // The key last added or found, as given: the lines of an invoice follow
    // one another, so most lookups ask for it again.
    mutable QString lastKey_;
    mutable FacturePtr lastFound_;
};

} // namespace pivaro
