#pragma once
#include "model/Tiers.h"

#include <QHash>
#include <QString>

namespace pivaro {

// The reference data of one statement file, each row read from the shared
// Connection once per file: a builder lives for one file and empties its
// cache when a parse begins, so a party that another program changes between
// two files is read afresh for the next one. A lookup gives the row as read,
// never to be changed: the builder changes a copy for its statement. An absent
// party is not kept: the builder adds it to the database, where its next
// lookup finds it.
class ReferenceCache
{
public:
    // As Connection's lookups of the same name.
    std::shared_ptr<const Tiers> GetFournisseur(const QString& nom);
    std::shared_ptr<const Tiers> GetCFIParNum(const QString& numCFI);
    qint16 GetCodeInsee3FromAlpha3(const QString& alpha3);

private:
    QHash<QString, TiersPtr> fournisseurs_;  // by folded name
    QHash<QString, TiersPtr> byNameAsGiven_; // the same rows, by the names as the lines write them
    QHash<QString, TiersPtr> cfis_;          // by number, as given
    QHash<QString, qint16> codesPays_;       // by alpha-3 code, as given
};

} // namespace pivaro
