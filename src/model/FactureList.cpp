#include "model/FactureList.h"

#include "base/LibErrors.h"

#include <QHashFunctions>

namespace pivaro {

namespace {

std::size_t HashOf(const QString& folded) { return qHash(folded, QHashSeed::globalSeed()); }

} // namespace

qsizetype FactureList::IndexOf(const QString& folded, std::size_t hash) const
{
    if (slots_.empty())
        return -1;
    const std::size_t mask = slots_.size() - 1;
    for (std::size_t i = hash & mask;; i = (i + 1) & mask) {
        const Slot& slot = slots_[i];
        if (slot.keyed < 0)
            return -1;
        if (slot.hash == hash && keys_[static_cast<std::size_t>(slot.keyed)].key.toCaseFolded() == folded)
            return slot.keyed;
    }
}

void FactureList::Grow()
{
    std::vector<Slot> grown(slots_.empty() ? 64 : slots_.size() * 2);
    const std::size_t mask = grown.size() - 1;
    for (const Slot& slot : slots_) {
        if (slot.keyed < 0)
            continue;
        std::size_t i = slot.hash & mask;
        while (grown[i].keyed >= 0)
            i = (i + 1) & mask;
        grown[i] = slot;
    }
    slots_ = std::move(grown);
}

void FactureList::Add(const FacturePtr& facture, const QString& key)
{
    const QString folded = key.toCaseFolded();
    const std::size_t hash = HashOf(folded);
    if (IndexOf(folded, hash) >= 0)
        RaisePlatformError(PlatformError::DuplicateKey);
    if ((keys_.size() + 1) * 2 > slots_.size())
        Grow();
    const std::size_t mask = slots_.size() - 1;
    std::size_t i = hash & mask;
    while (slots_[i].keyed >= 0)
        i = (i + 1) & mask;
    slots_[i] = {hash, static_cast<qsizetype>(keys_.size())};
    keys_.push_back({key, facture});
    items_.push_back(facture);
    lastKey_ = key;
    lastFound_ = facture;
}

void FactureList::AddWithoutKey(const FacturePtr& facture) { items_.push_back(facture); }

FacturePtr FactureList::Find(QStringView key) const
{
    if (lastFound_ && key == lastKey_)
        return lastFound_;
    const QString folded = key.toString().toCaseFolded();
    const qsizetype index = IndexOf(folded, HashOf(folded));
    if (index < 0)
        return nullptr;
    const Keyed& found = keys_[static_cast<std::size_t>(index)];
    lastKey_ = found.key;
    lastFound_ = found.facture;
    return lastFound_;
}

} // namespace pivaro
