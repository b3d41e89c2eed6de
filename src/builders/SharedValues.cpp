#include "builders/SharedValues.h"

namespace pivaro {

namespace {

// Texts that do not recur (a free label on every line) would only fill the
// table: past this many, a new text is handed out without being kept.
constexpr std::size_t kMaxTexts = 1 << 16;

} // namespace

QString SharedValues::Text(QStringView value)
{
    const auto found = texts_.find(value);
    if (found != texts_.end())
        return *found;
    QString text = value.toString();
    if (texts_.size() < kMaxTexts)
        texts_.insert(text);
    return text;
}

QList<QDateTime> SharedValues::Dates(const QDateTime& date)
{
    QList<QDateTime>& dates = dates_[{date.toMSecsSinceEpoch(), static_cast<int>(date.timeSpec())}];
    if (dates.isEmpty())
        dates.append(date);
    return dates;
}

TiersPtr SharedValues::Tiers(const TiersPtr& t)
{
    TiersPtr& known = tiers_[TiersKey{t->typTiers, t->IdTiers, t->Nom}];
    if (known && *known == *t)
        return known;
    known = t;
    return t;
}

} // namespace pivaro
