#pragma once
#include <QByteArrayView>
#include <QtGlobal>
#include <vector>

namespace pivaro {

// Tells, from the invoice number of every transaction of a file read ahead,
// whether the transactions of each invoice follow one another: then an
// invoice is complete as soon as the next one starts. Numbers are compared as
// the statement's keyed list compares them (case-folded), through a 64-bit
// fingerprint of each, so that memory stays a few bytes per invoice.
class InvoiceGrouping
{
public:
    // A transaction of the invoice numbered `key` (Windows-1252 bytes); false
    // once the transactions of an invoice are known to lie apart.
    bool Keyed(QByteArrayView key);
    // A transaction that makes an invoice of its own.
    void Keyless()
    {
        Starts(false);
        hasCurrent_ = false;
    }
    // A transaction whose number cannot be read: nothing is known any more.
    void Unknown() { apart_ = true; }
    // Every transaction was seen.
    void Complete() { complete_ = true; }
    // The parts of a file, each seen by a grouping of its own, in file order:
    // true when the transactions of an invoice lie apart in the whole file. No
    // number is copied: the parts' tables are only looked up.
    static bool Apart(const std::vector<const InvoiceGrouping*>& parts);

    bool Grouped() const { return complete_ && !apart_; }
    bool Apart() const { return apart_; }

    // The fingerprint of a number as the keyed list folds it.
    static quint64 Fingerprint(QByteArrayView key);

private:
    // True when `fingerprint` was not seen before; it is seen from now on.
    bool Insert(quint64 fingerprint);
    bool Contains(quint64 fingerprint) const;
    // Notes what the first transaction seen was.
    void Starts(bool keyed, quint64 fingerprint = 0)
    {
        if (started_)
            return;
        started_ = true;
        startsKeyed_ = keyed;
        first_ = fingerprint;
    }

    std::vector<quint64> seen_; // open addressing; 0 marks a free slot
    std::size_t count_ = 0;
    quint64 current_ = 0;
    bool hasCurrent_ = false;
    bool apart_ = false;
    bool complete_ = false;
    // The first transaction, whose invoice may go on from the one before it.
    bool started_ = false;
    bool startsKeyed_ = false;
    quint64 first_ = 0;
};

} // namespace pivaro
