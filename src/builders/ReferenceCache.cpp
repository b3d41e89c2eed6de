#include "builders/ReferenceCache.h"

#include "store/Connection.h"

namespace pivaro {

namespace {

// The row of `key`, read by `lookup` the first time.
template <class Lookup> TiersPtr Cached(QHash<QString, TiersPtr>& rows, const QString& key, Lookup lookup)
{
    auto found = rows.constFind(key);
    if (found != rows.constEnd())
        return found.value();
    TiersPtr row = lookup();
    if (row)
        rows.insert(key, row);
    return row;
}

} // namespace

std::shared_ptr<const Tiers> ReferenceCache::GetFournisseur(const QString& nom)
{
    // A statement writes a supplier's name the same way on every line: that
    // name finds the row without folding it again.
    const auto known = byNameAsGiven_.constFind(nom);
    if (known != byNameAsGiven_.constEnd())
        return known.value();
    const QString folded = nom.toCaseFolded();
    TiersPtr row = fournisseurs_.value(folded);
    if (!row) {
        row = Connection::Shared().GetFournisseur(nom);
        if (!row)
            return nullptr;
        fournisseurs_.insert(folded, row);
    }
    byNameAsGiven_.insert(nom, row);
    return row;
}

std::shared_ptr<const Tiers> ReferenceCache::GetCFIParNum(const QString& numCFI)
{
    return Cached(cfis_, numCFI, [&] { return Connection::Shared().GetCFIParNum(numCFI); });
}

qint16 ReferenceCache::GetCodeInsee3FromAlpha3(const QString& alpha3)
{
    auto found = codesPays_.constFind(alpha3);
    if (found != codesPays_.constEnd())
        return found.value();
    const qint16 code = Connection::Shared().GetCodeInsee3FromAlpha3(alpha3);
    codesPays_.insert(alpha3, code);
    return code;
}

} // namespace pivaro
