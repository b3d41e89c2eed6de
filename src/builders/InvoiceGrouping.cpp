#include "builders/InvoiceGrouping.h"

#include "base/Windows1252.h"
#include "base/WorkOnThreads.h"

#include <QString>
#include <algorithm>

namespace pivaro {

namespace {

constexpr quint64 kFnvOffset = 14695981039346656037ULL;
constexpr quint64 kFnvPrime = 1099511628211ULL;

quint64 Mixed(quint64 h)
{
    h ^= h >> 33;
    h *= 0xff51afd7ed558ccdULL;
    h ^= h >> 33;
    h *= 0xc4ceb9fe1a85ec53ULL;
    h ^= h >> 33;
    return h;
}

} // namespace

quint64 InvoiceGrouping::Fingerprint(QByteArrayView key)
{
    quint64 h = kFnvOffset;
    const auto add = [&h](char16_t unit) {
        h = (h ^ (unit & 0xFF)) * kFnvPrime;
        h = (h ^ (unit >> 8)) * kFnvPrime;
    };
    bool ascii = true;
    for (const char c : key)
        ascii = ascii && static_cast<unsigned char>(c) < 0x80;
    if (ascii) {
        // ASCII folds to its lower case; the other path hashes the same folded units.
        for (const char c : key)
            add(static_cast<char16_t>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c));
    } else {
        for (const QChar c : Windows1252::Decode(key).toCaseFolded())
            add(c.unicode());
    }
    return Mixed(h);
}

bool InvoiceGrouping::Keyed(QByteArrayView key)
{
    if (apart_)
        return false;
    quint64 fingerprint = Fingerprint(key);
    if (fingerprint == 0)
        fingerprint = 1;
    Starts(true, fingerprint);
    if (hasCurrent_ && fingerprint == current_)
        return true;
    current_ = fingerprint;
    hasCurrent_ = true;
    if (!Insert(fingerprint))
        apart_ = true;
    return !apart_;
}

bool InvoiceGrouping::Apart(const std::vector<const InvoiceGrouping*>& parts)
{
    // Whether the invoice under way when a part begins goes on in it: only
    // its number may come back from the parts before; a number that came
    // back elsewhere in the part would have put the part apart.
    std::vector<bool> goesOn(parts.size(), false);
    bool hasCurrent = false;
    quint64 current = 0;
    for (std::size_t k = 0; k < parts.size(); ++k) {
        const InvoiceGrouping& part = *parts[k];
        if (part.apart_)
            return true;
        if (!part.started_)
            continue;
        goesOn[k] = part.startsKeyed_ && hasCurrent && current == part.first_;
        hasCurrent = part.hasCurrent_;
        current = part.current_;
    }
    // Each part's numbers looked up in the tables of the parts before it, all
    // parts at once: the tables are only read.
    std::vector<char> cameBack(parts.size(), 0);
    const auto lookUp = [&](std::size_t k) {
        for (const quint64 fingerprint : parts[k]->seen_) {
            if (fingerprint == 0 || (goesOn[k] && fingerprint == parts[k]->first_))
                continue;
            for (std::size_t j = 0; j < k; ++j) {
                if (parts[j]->Contains(fingerprint)) {
                    cameBack[k] = 1;
                    return;
                }
            }
        }
    };
    if (parts.size() > 1)
        WorkOnThreads(parts.size() - 1, [&](std::size_t i) { lookUp(i + 1); });
    return std::find(cameBack.begin(), cameBack.end(), 1) != cameBack.end();
}

bool InvoiceGrouping::Contains(quint64 fingerprint) const
{
    if (seen_.empty())
        return false;
    const std::size_t mask = seen_.size() - 1;
    for (std::size_t i = static_cast<std::size_t>(fingerprint) & mask;; i = (i + 1) & mask) {
        if (seen_[i] == fingerprint)
            return true;
        if (seen_[i] == 0)
            return false;
    }
}

bool InvoiceGrouping::Insert(quint64 fingerprint)
{
    // Three quarters full at most: a search reads few slots, and the table stays small.
    if ((count_ + 1) * 4 > seen_.size() * 3) {
        // Sizes start at 1024 and double, so they stay powers of two, which the masks below need
        // to wrap a search round to slot 0. With 1024 slots, the 769th number makes the table
        // grow, as 769 * 4 exceeds 3072.
        std::vector<quint64> grown(seen_.empty() ? 1024 : seen_.size() * 2, 0);
        const std::size_t mask = grown.size() - 1;
        for (const quint64 f : seen_) {
            if (f == 0)
                continue;
            std::size_t i = static_cast<std::size_t>(f) & mask;
            while (grown[i] != 0)
                i = (i + 1) & mask;
            grown[i] = f;
        }
        seen_ = std::move(grown);
    }
    const std::size_t mask = seen_.size() - 1;
    for (std::size_t i = static_cast<std::size_t>(fingerprint) & mask;; i = (i + 1) & mask) {
        if (seen_[i] == fingerprint)
            return false;
        if (seen_[i] == 0) {
            seen_[i] = fingerprint;
            ++count_;
            return true;
        }
    }
}

} // namespace pivaro
