#pragma once
#include "model/Tiers.h"
#include "store/ReleveConverti.h"

#include <QList>
#include <QString>
#include <chrono>
#include <memory>

struct sqlite3;
struct sqlite3_stmt;

namespace pivaro {

class PgDatabase;
class SqliteStatement;
class StatementCache;
class Step;

// The only access to the reference database: the file "pivaro.mdb" (SQLite)
// of one desk, or a reference shared by several desks on a PostgreSQL server,
// with the same tables, rules and error numbers.
//
// Names compare by their QString::toCaseFolded() forms. TS_NOM_CLE holds that
// form so that a lookup by name is one index search, but other tools write
// TIERS too (sqlite3 folds ASCII only, and a rename leaves the key as it was):
// a row answers to a name only when its TS_NOM folds to it, and the keys are
// made right again, when another program may have written the table since,
// before a name is said absent and before a party is written.
class Connection
{
public:
    // `busyTimeout`: how long a call waits for another program holding the file.
    explicit Connection(std::chrono::milliseconds busyTimeout = std::chrono::seconds(5));
    ~Connection();
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;

    // The process-wide connection.
    static Connection& Shared();

    void Connect(const QString& file);
    // Opens the shared reference named by a libpq connection string. The
    // parameters of the desk alone (LastCsvDir) are kept in `deskFile`.
    void ConnectServer(const QString& connexion, const QString& deskFile);
    void Disconnect();
    bool IsConnected() const { return db_ != nullptr || server_ != nullptr; }
    // The reference in use as the user reads it: the file's path, or the
    // server and database name.
    QString ReferenceName() const;

    // A save of several writes, all of it or nothing: begun at once (waiting
    // for another program's write like any call), the writes made meanwhile
    // join it, and it is rolled back unless committed.
    class Transaction
    {
    public:
        explicit Transaction(Connection& connection);
        ~Transaction();
        Transaction(const Transaction&) = delete;
        Transaction& operator=(const Transaction&) = delete;

        void Commit();

    private:
        Connection* connection_; // nullptr once committed
    };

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
    // Where a parameter lives: in the reference, or with the desk (on a shared
    // server, the desk's own file; with a reference file, the file is the desk's).
    enum class ParamScope { Shared, Desk };
    void SetParam(const QString& paramKey, const QString& paramValue, ParamScope scope = ParamScope::Shared);
    QString GetParam(const QString& paramKey, const QString& defaultValue, ParamScope scope = ParamScope::Shared);
    qint16 GetCodeInsee3FromAlpha3(const QString& alpha3);

    // The register of converted statements. A statement of the same bytes, or
    // of the same layout and number, registered already is refused with error
    // 3022 (the rule is the database's, so two desks never both add one);
    // gives the identity of the new row.
    qint64 AddReleveConverti(const ReleveConverti& r);
    // The registered statement of these bytes, else the one of this layout
    // and number (an empty number matches none); Id -1 when there is none.
    ReleveConverti FindReleveConverti(const QString& format, const QString& numero, const QString& sha256);
    // Every registered statement, the latest converted first.
    QList<ReleveConverti> GetRelevesConvertis();
    // Removing a row that is gone already is no failure.
    void DeleteReleveConverti(qint64 id);
    // The statement of the row has its converted name (Termine).
    void TermineReleveConverti(qint64 id);

private:
    TiersPtr GetTiers(qint32 type, const QString& name);
    template <class Row> TiersPtr GetTiersFromRecordSet(const Row& row);
    QList<TiersPtr> GetTiersList(qint32 type);
    // The first row of a bound statement as a Tiers, or nullptr.
    TiersPtr FirstTiers(SqliteStatement& stmt);
    // The first row of type `type` whose name folds to `folded`, or nullptr.
    TiersPtr FirstNamed(qint32 type, const QString& folded);
    // Makes every TS_NOM_CLE the folded TS_NOM again when another program may
    // have changed TIERS since the last check; false when nothing was looked at.
    bool CheckNameKeys();
    // The database's change counter as this connection sees it.
    qint64 DataVersion();
    // Inserts the row of `t` and gives its identity, or rewrites it (`rewrite`),
    // at the steps of the caller's trace.
    qint32 WriteTiersRow(Step& step, const Tiers& t, bool rewrite);
    void BeginTransaction();
    void CommitTransaction();
    void RollbackTransaction();
    // The open database; fails when Connect has not succeeded.
    sqlite3* Db() const;

    // The same routines on a server, at the steps of the caller's trace.
    TiersPtr ServerGetTiers(Step& step, qint32 type, const QString& name);
    QList<TiersPtr> ServerGetTiersList(qint32 type);
    TiersPtr ServerGetCFIParNum(Step& step, const QString& NumCFI);
    qint32 ServerWriteTiersRow(Step& step, const Tiers& t, bool rewrite);
    void ServerDeleteTiers(Step& step, const Tiers& t);
    void ServerSetParam(Step& step, const QString& paramKey, const QString& paramValue, ParamScope scope);
    // Writes `params` to the desk's file.
    void WriteDeskParams(const QList<std::pair<QString, QString>>& params);
    QString ServerGetParam(Step& step, const QString& paramKey, const QString& defaultValue, ParamScope scope);
    qint16 ServerGetCodeInsee3FromAlpha3(Step& step, const QString& alpha3);

    const std::chrono::milliseconds busyTimeout_;
    sqlite3* db_ = nullptr;
    QString file_;
    std::unique_ptr<PgDatabase> server_;
    QString deskFile_;
    // Desk parameters set during a server transaction: written to the desk's
    // file once the server has committed, dropped with a rollback, so that a
    // save stays all of it or nothing.
    bool serverTransaction_ = false;
    QList<std::pair<QString, QString>> pendingDeskParams_;
    std::unique_ptr<StatementCache> statements_;
    bool keysChecked_ = false;
    qint64 keysVersion_ = 0; // DataVersion() when the keys were last checked
};

} // namespace pivaro
