/*
 * Gives a test a reference database of its own and short ways to fill it. The constructor creates
 * the file in a temporary folder and opens the given connection on it; the parties are then stored
 * through that same connection. With the default argument this is the shared connection, so two
 * such objects alive at once would compete for it.
 */
#include "common/TemporaryDatabase.h"
#include "store/Schema.h"

#include <gtest/gtest.h>

namespace pivaro::testing {

QStringList Names(const QList<TiersPtr>& list)
{
    QStringList names;
    for (const TiersPtr& t : list)
        names.append(t->Nom);
    return names;
}

TiersPtr NewTiers(qint32 type, const QString& nom)
{
    auto t = std::make_shared<Tiers>();
    t->typTiers = type;
    t->Nom = nom;
    return t;
}

TemporaryDatabase::TemporaryDatabase(Connection& connection) : connection_(connection)
{
    // This failure does not stop the constructor; the steps below still run.
    if (!dir_.isValid())
        ADD_FAILURE() << "no temporary folder: " << dir_.errorString().toStdString();
    file_ = dir_.filePath(QStringLiteral("pivaro.mdb"));
    // The file has to be created with its tables before the connection opens it.
    Schema::CreateDatabase(file_);
    connection_.Connect(file_);
}

// The body runs before the members are destroyed, so the database is closed by the time its folder
// is removed.
TemporaryDatabase::~TemporaryDatabase() { connection_.Disconnect(); }

TiersPtr StoreTiers(Connection& connection, qint32 type, const QString& nom, const QString& siret, const QString& rcs,
                    bool withAddress)
{
    const TiersPtr t = NewTiers(type, nom);
    t->Siret = siret;
    t->RCS = rcs;
    if (withAddress) {
        t->Adresse().Adr1 = QStringLiteral("1 place de la Mairie");
        t->Adresse().CP = QStringLiteral("75001");
        t->Adresse().Ville = QStringLiteral("Paris");
    }
    connection.AddTiers(*t);
    return t;
}

void StoreEmetteurEtCollectivite(Connection& connection)
{
    // The issuer carries an RCS while the public body has an empty one; both get the default
    // address.
    StoreTiers(connection, TypTiersEmetteur, QStringLiteral("Banque Emettrice"), QStringLiteral("11111111111111"),
               QStringLiteral("B 111"));
    StoreTiers(connection, TypTiersCollectivite, QStringLiteral("Commune de Test"), QStringLiteral("22222222222222"),
               QString());
}

TiersPtr TemporaryDatabase::Add(qint32 type, const QString& nom, const QString& siret, const QString& rcs,
                                bool withAddress) const
{
    return StoreTiers(connection_, type, nom, siret, rcs, withAddress);
}

void TemporaryDatabase::AddEmetteurEtCollectivite() const { StoreEmetteurEtCollectivite(connection_); }

} // namespace pivaro::testing
