#include "model/FactureList.h"

#include "base/LibErrors.h"

#include <QHashFunctions>
#include <algorithm>

namespace pivaro {

namespace {

quint32 HashOf(const QString& folded) { return static_cast<quint32>(qHash(folded, QHashSeed::globalSeed())); }

} // namespace

qsizetype FactureList::IndexOf(const QString& folded, quint32 hash) const
{
    if (slots_.empty())
        return -1;
    const std::size_t mask = slots_.size() - 1;
    for (std::size_t i = hash & mask;; i = (i + 1) & mask) {
        const Slot& slot = slots_[i];
        if (slot.item == 0)
            return -1;
        const qsizetype index = static_cast<qsizetype>(slot.item) - 1;
        if (slot.hash == hash && keys_[static_cast<std::size_t>(index)].toCaseFolded() == folded)
            return index;
    }
}

void FactureList::Grow()
{
    std::vector<Slot> grown(slots_.empty() ? 64 : slots_.size() * 2);
    const std::size_t mask = grown.size() - 1;
    for (const Slot& slot : slots_) {
        if (slot.item == 0)
            continue;
        std::size_t i = slot.hash & mask;
        while (grown[i].item != 0)
            i = (i + 1) & mask;
        grown[i] = slot;
    }
    slots_ = std::move(grown);
}

void FactureList::Add(const FacturePtr& facture, const QString& key)
{
    const bool missed = !missedKey_.isNull() && key == missedKey_;
    const QString folded = missed ? missedFolded_ : key.toCaseFolded();
    const quint32 hash = missed ? missedHash_ : HashOf(folded);
    missedKey_ = QString();
    if (!missed && IndexOf(folded, hash) >= 0)
        RaisePlatformError(PlatformError::DuplicateKey);
    if (static_cast<std::size_t>(keyed_ + 1) * 2 > slots_.size())
        Grow();
    const std::size_t mask = slots_.size() - 1;
    std::size_t i = hash & mask;
    while (slots_[i].item != 0)
        i = (i + 1) & mask;
    items_.push_back(facture);
    keys_.push_back(key);
    slots_[i] = {hash, static_cast<quint32>(items_.size())};
    ++keyed_;
    lastKey_ = key;
    lastFound_ = facture;
}

void FactureList::Clear()
{
    items_.clear();
    keys_.clear();
    if (keyed_ > 0)
        std::fill(slots_.begin(), slots_.end(), Slot());
    keyed_ = 0;
    lastKey_ = QString();
    lastFound_.reset();
    missedKey_ = QString();
}

void FactureList::AddWithoutKey(const FacturePtr& facture)
{
    items_.push_back(facture);
    keys_.emplace_back();
}

FacturePtr FactureList::Find(QStringView key) const
{
    if (lastFound_ && key == lastKey_)
        return lastFound_;
    QString folded = key.toString().toCaseFolded();
    const quint32 hash = HashOf(folded);
    const qsizetype index = IndexOf(folded, hash);
    if (index < 0) {
        missedKey_ = key.toString();
        missedFolded_ = std::move(folded);
        missedHash_ = hash;
        return nullptr;
    }
    lastKey_ = keys_[static_cast<std::size_t>(index)];
    lastFound_ = items_[static_cast<std::size_t>(index)];
    return lastFound_;
}

} // namespace pivaro
