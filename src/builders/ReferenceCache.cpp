#include "builders/ReferenceCache.h"

#include "store/Connection.h"

namespace pivaro {

namespace {

TiersPtr Copy(const TiersPtr& row) { return row ? std::make_shared<Tiers>(*row) : nullptr; }

// The row of `key`, read by `lookup` the first time.
template <class Lookup> TiersPtr Cached(QHash<QString, TiersPtr>& rows, const QString& key, Lookup lookup)
{
    auto found = rows.constFind(key);
    if (found != rows.constEnd())
        return Copy(found.value());
    TiersPtr row = lookup();
    if (row)
        rows.insert(key, row);
    return Copy(row);
}

} // namespace

TiersPtr ReferenceCache::GetFournisseur(const QString& nom)
{
    return Cached(fournisseurs_, nom.toCaseFolded(), [&] { return Connection::Shared().GetFournisseur(nom); });
}

TiersPtr ReferenceCache::GetCFIParNum(const QString& numCFI)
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
