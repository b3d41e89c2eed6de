/*
 * Keeps invoices in arrival order and finds them by key through a hash table with linear probing.
 * items_ and keys_ grow together, one entry for each invoice, and a slot points into both by place
 * + 1. At most half the slots are taken, so a probe always meets a free one and ends. Find is
 * const yet updates the last-key cache: two threads must not call it at once on one list.
 */
#include "model/FactureList.h"

#include "base/LibErrors.h"

#include <QHashFunctions>
#include <algorithm>

namespace pivaro {

namespace {

// The case-folded form of a key: folded on the stack when it is short and
// ASCII, as invoice numbers are, where folding is lowering.
class FoldedKey
{
public:
    explicit FoldedKey(QStringView key)
    {
        if (key.size() <= kShort && std::all_of(key.begin(), key.end(), [](QChar c) { return c.unicode() < 0x80; })) {
            std::transform(key.begin(), key.end(), shortKey_, [](QChar c) {
                const char16_t u = c.unicode();
                return u >= u'A' && u <= u'Z' ? static_cast<char16_t>(u - u'A' + u'a') : u;
            });
            view_ = QStringView(shortKey_, key.size());
        } else {
            longKey_ = key.toString().toCaseFolded();
            view_ = longKey_;
        }
    }
    // view_ may point into this object's own shortKey_; a copied view would still point into the
    // original.
    FoldedKey(const FoldedKey&) = delete;
    FoldedKey& operator=(const FoldedKey&) = delete;

    QStringView View() const { return view_; }
    quint32 Hash() const { return static_cast<quint32>(qHash(view_, QHashSeed::globalSeed())); }

private:
    static constexpr qsizetype kShort = 64;
    char16_t shortKey_[kShort];
    QString longKey_;
    QStringView view_;
};

} // namespace

qsizetype FactureList::IndexOf(QStringView folded, quint32 hash) const
{
    if (slots_.empty())
        return -1;
    // The size starts at 64 and only doubles, so it stays a power of two and the mask stands for a
    // modulo.
    const std::size_t mask = slots_.size() - 1;
    for (std::size_t i = hash & mask;; i = (i + 1) & mask) {
        const Slot& slot = slots_[i];
        if (slot.item == 0)
            return -1;
        const qsizetype index = static_cast<qsizetype>(slot.item) - 1;
        // Equal hashes do not prove equal keys: the stored key is folded again to decide.
        if (slot.hash == hash && FoldedKey(keys_[static_cast<std::size_t>(index)]).View() == folded)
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
        // A slot's place depends on the table's size; the stored hash saves folding the key again.
        std::size_t i = slot.hash & mask;
        while (grown[i].item != 0)
            i = (i + 1) & mask;
        grown[i] = slot;
    }
    slots_ = std::move(grown);
}

void FactureList::Add(const FacturePtr& facture, const QString& key)
{
    const FoldedKey folded(key);
    const quint32 hash = folded.Hash();
    if (IndexOf(folded.View(), hash) >= 0)
        RaisePlatformError(PlatformError::DuplicateKey);
    // The 33rd key gives 66 > 64 and doubles the table to 128. This comes before the search for a
    // free slot, because growing moves them.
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
}

// The null key keeps keys_ in step with items_; having no slot, the invoice is out of Find's
// reach.
void FactureList::AddWithoutKey(const FacturePtr& facture)
{
    items_.push_back(facture);
    keys_.emplace_back();
}

FacturePtr FactureList::Find(QStringView key) const
{
    if (lastFound_ && key == lastKey_)
        return lastFound_;
    if (keyed_ == 0)
        return nullptr;
    const FoldedKey folded(key);
    const qsizetype index = IndexOf(folded.View(), folded.Hash());
    if (index < 0)
        return nullptr;
    // Takes the stored spelling, so asking again in another letter case goes through the table.
    lastKey_ = keys_[static_cast<std::size_t>(index)];
    lastFound_ = items_[static_cast<std::size_t>(index)];
    return lastFound_;
}

} // namespace pivaro
