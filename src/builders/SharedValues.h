#pragma once
#include "model/TextArena.h"
#include "model/Tiers.h"

#include <QDateTime>
#include <QHash>
#include <QList>
#include <QString>
#include <QStringView>
#include <unordered_map>
#include <utility>
#include <vector>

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
    // A text of an invoice or of its lines, which goes with them: shared as
    // Text's while the statement's invoices are kept, else made in the arena.
    QString InvoiceText(QStringView value);
    // A text of an invoice that no other has (its number): made in the arena.
    QString UniqueText(QStringView value) { return arena_.Copy(value); }
    // The statement's invoices go as soon as they complete: sharing their
    // texts would save no memory, and a copy costs less than a lookup.
    void StopSharingTexts() { sharingTexts_ = false; }
    // The date that `text` reads as by `read` (which fails on what is not a
    // date), read once for the texts that recur, and a list holding it alone,
    // shared like the texts.
    QDateTime Date(QStringView text, QDateTime (*read)(QStringView));
    QList<QDateTime> Dates(QStringView text, QDateTime (*read)(QStringView));
    // A party named on a line (types 11 and 25): never stored nor checked, and
    // one object for each one that recurs on the invoices.
    TiersPtr LineParty(qint32 type, QStringView idTiers, QStringView nom, QStringView prenom);

private:
    // The texts, in a table of open addressing: a lookup reads one slot, and
    // compares texts only when their hashes agree.
    struct TextSlot
    {
        bool used = false;
        std::size_t hash = 0;
        QString text;
    };
    void GrowTexts();

    // The dates read lately, by a hash of their text.
    struct DateSlot
    {
        QString text;
        QDateTime date;
        QList<QDateTime> dates;
    };
    DateSlot& DateOf(QStringView text, QDateTime (*read)(QStringView));

    std::vector<TextSlot> texts_;
    std::vector<DateSlot> recentDates_;
    std::size_t textCount_ = 0;
    bool sharingTexts_ = true;
    TextArena arena_;
    std::unordered_map<std::size_t, TiersPtr> lineParties_; // the last party of each hash of its fields
};

} // namespace pivaro
