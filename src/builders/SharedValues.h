#pragma once
#include "model/Tiers.h"

#include <QDateTime>
#include <QHash>
#include <QList>
#include <QString>
#include <QStringView>
#include <unordered_map>
#include <unordered_set>
#include <utility>

namespace pivaro {

// The values of one statement that recur from line to line (a unit, a budget
// code, a product, a date, a card holder), each held once: a builder takes
// them from here, and the statement's lines share them as Qt shares equal
// texts and lists, instead of a copy on each line. Lives as long as the
// builder's statement.
class SharedValues
{
public:
    // The text of `value`, shared with every equal text taken before.
    QString Text(QStringView value);
    // A list holding `date` alone, shared likewise.
    QList<QDateTime> Dates(const QDateTime& date);
    // `t`, or an equal party taken before: one object for each party that
    // recurs unchanged on the invoices.
    TiersPtr Tiers(const TiersPtr& t);

private:
    struct TextHash
    {
        using is_transparent = void;
        std::size_t operator()(QStringView text) const { return qHash(text); }
    };
    struct TextEqual
    {
        using is_transparent = void;
        bool operator()(QStringView a, QStringView b) const { return a == b; }
    };

    // A party is known by its type, identifier and name; the last one of each is kept.
    struct TiersKey
    {
        qint32 type;
        QString idTiers;
        QString nom;
        bool operator==(const TiersKey&) const = default;
    };
    struct TiersKeyHash
    {
        std::size_t operator()(const TiersKey& key) const { return qHashMulti(0, key.type, key.idTiers, key.nom); }
    };

    std::unordered_set<QString, TextHash, TextEqual> texts_;
    QHash<std::pair<qint64, int>, QList<QDateTime>> dates_; // by instant and time spec
    std::unordered_map<TiersKey, TiersPtr, TiersKeyHash> tiers_;
};

} // namespace pivaro
