/*
 * Serves the recurring values of a statement from three stores that treat a collision differently.
 * Texts sit in a probed table that doubles as it fills and evicts nothing, whereas dates and
 * parties have one place per hash, so a newcomer replaces the occupant. A new party takes its
 * strings through the text table, and so follows the sharing switch too.
 */
#include "builders/SharedValues.h"

namespace pivaro {

namespace {

// Texts that do not recur (a free label on every line) would only fill the
// table: past this many, a new text is handed out without being kept.
constexpr std::size_t kMaxTexts = 1 << 16;

// Spreads the bits of Qt's hash over the table's slots.
std::size_t Mixed(std::size_t hash)
{
    hash ^= hash >> 33;
    hash *= 0xff51afd7ed558ccdULL;
    hash ^= hash >> 33;
    return hash;
}

} // namespace

QString SharedValues::Text(QStringView value)
{
    if (!sharingTexts_)
        return value.toString();
    if (texts_.empty())
        texts_.resize(1024);
    const std::size_t hash = Mixed(qHash(value, QHashSeed::globalSeed()));
    const std::size_t mask = texts_.size() - 1;
    // The probe ends because at least half of the slots stay free; the mask needs a power-of-two
    // size, which starting at 1024 and doubling preserve.
    for (std::size_t i = hash & mask;; i = (i + 1) & mask) {
        TextSlot& slot = texts_[i];
        if (!slot.used) {
            QString text = value.toString();
            if (textCount_ < kMaxTexts) {
                slot = {true, hash, text};
                // The 513th text gives 1026 > 1024 and doubles the table to 2048. Growth replaces
                // the vector and leaves `slot` dangling, hence the return of the local `text`.
                if (++textCount_ * 2 > texts_.size())
                    GrowTexts();
            }
            return text;
        }
        if (slot.hash == hash && slot.text == value)
            return slot.text;
    }
}

QString SharedValues::InvoiceText(QStringView value) { return sharingTexts_ ? Text(value) : arena_.Copy(value); }

void SharedValues::GrowTexts()
{
    std::vector<TextSlot> grown(texts_.size() * 2);
    const std::size_t mask = grown.size() - 1;
    for (TextSlot& slot : texts_) {
        if (!slot.used)
            continue;
        // The mask is wider, so each position is recomputed from the stored hash; texts are
        // already distinct and need no comparison.
        std::size_t i = slot.hash & mask;
        while (grown[i].used)
            i = (i + 1) & mask;
        grown[i] = std::move(slot);
    }
    texts_ = std::move(grown);
}

SharedValues::DateSlot& SharedValues::DateOf(QStringView text, QDateTime (*read)(QStringView))
{
    constexpr std::size_t kRecentDates = 64;
    if (recentDates_.empty())
        recentDates_.resize(kRecentDates);
    std::size_t hash = static_cast<std::size_t>(text.size());
    for (const QChar c : text)
        hash = hash * 31 + c.unicode();
    DateSlot& slot = recentDates_[hash % kRecentDates];
    // An unused slot's null text equals an empty one, so without the null test an empty text would
    // skip `read`. The key ignores `read`: one text must go with one reader.
    if (slot.text.isNull() || slot.text != text) {
        // Read before the slot is touched: if `read` throws, the previous entry stays whole.
        QDateTime date = read(text);
        slot = {text.toString(), date, QList<QDateTime>{date}};
    }
    return slot;
}

QDateTime SharedValues::Date(QStringView text, QDateTime (*read)(QStringView)) { return DateOf(text, read).date; }

QList<QDateTime> SharedValues::Dates(QStringView text, QDateTime (*read)(QStringView))
{
    return DateOf(text, read).dates;
}

TiersPtr SharedValues::LineParty(qint32 type, QStringView idTiers, QStringView nom, QStringView prenom)
{
    const std::size_t hash = qHashMulti(QHashSeed::globalSeed(), type, idTiers, nom, prenom);
    TiersPtr& known = lineParties_[hash];
    if (known && known->typTiers == type && known->IdTiers == idTiers && known->Nom == nom && known->Prenom == prenom)
        return known;
    // A new object, not an edit of the old one, which earlier invoices may still hold.
    known = std::make_shared<pivaro::Tiers>();
    known->typTiers = type;
    known->IdTiers = Text(idTiers);
    known->Nom = Text(nom);
    known->Prenom = Text(prenom);
    return known;
}

} // namespace pivaro
