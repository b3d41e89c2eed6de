/*
 * Copies the country table once into a sorted list of names and two hashes, and answers every
 * later lookup from those.
 */
#include "ui/CountryNames.h"

#include "base/LibUtils.h"
#include "store/CountryTable.h"

#include <algorithm>

namespace pivaro {

const CountryNames& CountryNames::Shared()
{
    static const CountryNames names;
    return names;
}

CountryNames::CountryNames()
{
    for (const CountryRow& row : CountryTable()) {
        // Rows with a negative code enter neither the list nor the hashes, so CodeOf cannot return
        // one.
        if (row.insee3 < 0)
            continue;
        const QString name = QString::fromUtf8(row.name);
        const auto code = static_cast<qint16>(row.insee3);
        names_.append(name);
        codes_.insert(LibUtils::SearchKey(name), code);
        byCode_.insert(code, name);
    }
    std::sort(names_.begin(), names_.end(), &LibUtils::FrenchLess);
}

std::optional<qint16> CountryNames::CodeOf(const QString& name) const
{
    // Has to build its key as the constructor did, or no name would match.
    const auto found = codes_.constFind(LibUtils::SearchKey(LibUtils::TrimBlanks(name)));
    if (found == codes_.constEnd())
        return std::nullopt;
    return *found;
}

QString CountryNames::NameOf(qint16 code) const { return byCode_.value(code); }

} // namespace pivaro
