#pragma once
#include "model/Tiers.h"
#include "store/Connection.h"

#include <QString>
#include <QStringList>
#include <QTemporaryDir>

namespace pivaro::testing {

// The names of `list`, in its order.
QStringList Names(const QList<TiersPtr>& list);

// A party of `type` named `nom`, not stored.
TiersPtr NewTiers(qint32 type, const QString& nom);

// Stores through `connection` a party with its SIRET and RCS, and an address in Paris when `withAddress`.
TiersPtr StoreTiers(Connection& connection, qint32 type, const QString& nom, const QString& siret, const QString& rcs,
                    bool withAddress = true);
// A complete issuer and public body.
void StoreEmetteurEtCollectivite(Connection& connection);

// A new reference database in a temporary folder, open on `connection` (the
// shared Connection unless told) until the end of its life.
class TemporaryDatabase
{
public:
    explicit TemporaryDatabase(Connection& connection = Connection::Shared());
    ~TemporaryDatabase();
    TemporaryDatabase(const TemporaryDatabase&) = delete;
    TemporaryDatabase& operator=(const TemporaryDatabase&) = delete;

    QString Folder() const { return dir_.path(); }
    QString File() const { return file_; }

    // Stores a party with its SIRET and RCS, and an address in Paris when `withAddress`.
    TiersPtr Add(qint32 type, const QString& nom, const QString& siret, const QString& rcs,
                 bool withAddress = true) const;
    // A complete issuer and public body.
    void AddEmetteurEtCollectivite() const;

private:
    QTemporaryDir dir_;
    QString file_;
    Connection& connection_;
};

} // namespace pivaro::testing
