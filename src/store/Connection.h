#pragma once
#include "model/Tiers.h"

#include <QList>
#include <QString>
#include <memory>

struct sqlite3;
struct sqlite3_stmt;

namespace pivaro {

class SqliteStatement;
class StatementCache;

// The only access to the reference database "pivaro.mdb" (SQLite).
class Connection
{
public:
    Connection();
    ~Connection();
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;

    // The process-wide connection.
    static Connection& Shared();

    void Connect(const QString& file);
    void Disconnect();
    bool IsConnected() const { return db_ != nullptr; }

    TiersPtr GetEmetteur();
    TiersPtr GetCollectivite();
    TiersPtr GetCFI(const QString& Nom);
    TiersPtr GetCFIParNum(const QString& NumCFI);
    QList<TiersPtr> GetCFIs();
    TiersPtr GetFournisseur(const QString& Nom);
    QList<TiersPtr> GetFournisseurs();
    // Gives the identity (TS_ID) of the new row.
    qint32 AddTiers(const Tiers& t);
    void UpdateTiers(const Tiers& t);
    void DeleteTiers(const Tiers& t);
    void SetParam(const QString& paramKey, const QString& paramValue);
    QString GetParam(const QString& paramKey, const QString& defaultValue);
    qint16 GetCodeInsee3FromAlpha3(const QString& alpha3);

private:
    TiersPtr GetTiers(qint32 type, const QString& name);
    TiersPtr GetTiersFromRecordSet(sqlite3_stmt* row);
    QList<TiersPtr> GetTiersList(qint32 type);
    // The first row of a bound statement as a Tiers, or nullptr.
    TiersPtr FirstTiers(SqliteStatement& stmt);
    // The open database; fails when Connect has not succeeded.
    sqlite3* Db() const;

    sqlite3* db_ = nullptr;
    std::unique_ptr<StatementCache> statements_;
};

} // namespace pivaro
