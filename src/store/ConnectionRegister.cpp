// Connection's routines of the register of converted statements, on both
// engines: the file's SQL, then the server's, and the row read alike from both.
#include "base/LibErrors.h"
#include "store/Connection.h"
#include "store/PgDatabase.h"
#include "store/SqliteStatement.h"

#include <limits>
#include <sqlite3.h>

namespace pivaro {

namespace {

// Bounds handed to Integer() where a column may hold whatever a qint64 can.
constexpr qint64 kMin = std::numeric_limits<qint64>::min();
constexpr qint64 kMax = std::numeric_limits<qint64>::max();

// Columns in the order every read selects them.
enum Column {
    // Counted from 0, so ColSha256 is 5 in both column lists below. A column added to one list
    // shifts the index of those after it, so it goes at the same place in the enum and in the
    // other list too.
    ColId,
    ColFormat,
    ColNumero,
    ColDateReleve,
    ColFichier,
    ColSha256,
    ColPes,
    ColFactures,
    ColHT,
    ColTVA,
    ColTTC,
    ColConverti,
    ColPoste,
    ColUtilisateur,
    ColRapport,
    ColTermine
};

// A macro rather than a constant, so that the text joins the string literals around it when kFind
// and kList are compiled.
#define PIVARO_REGISTER_COLUMNS                                                                                        \
    "RC_ID, RC_FORMAT, RC_NUMERO, RC_DATERELEVE, RC_FICHIER, RC_SHA256, RC_PES, RC_FACTURES, RC_HT, RC_TVA, RC_TTC, "  \
    "RC_CONVERTI, RC_POSTE, RC_UTILISATEUR, RC_RAPPORT, RC_TERMINE"

// The placeholders follow the order in which Values::Into hands out its values. RC_ID is left out:
// the identity is read back after the insert.
constexpr const char* kInsert = "INSERT INTO RELEVECONVERTI (RC_FORMAT, RC_NUMERO, RC_DATERELEVE, RC_FICHIER, "
                                "RC_SHA256, RC_PES, RC_FACTURES, RC_HT, RC_TVA, RC_TTC, RC_CONVERTI, RC_POSTE, "
                                "RC_UTILISATEUR, RC_RAPPORT, RC_TERMINE) VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, "
                                "?9, ?10, ?11, ?12, ?13, ?14, ?15)";
// An empty number is bound as null, which equals nothing.
constexpr const char* kFind = "SELECT " PIVARO_REGISTER_COLUMNS " FROM RELEVECONVERTI WHERE RC_SHA256 = ?1 OR "
                              "(RC_FORMAT = ?2 AND RC_NUMERO = ?3) ORDER BY RC_SHA256 = ?1 DESC LIMIT 1";
// IsoTime writes times in UTC and in one layout, so the order of the texts is the order of the
// times. RC_ID settles equal times, the higher identity first.
constexpr const char* kList =
    "SELECT " PIVARO_REGISTER_COLUMNS " FROM RELEVECONVERTI ORDER BY RC_CONVERTI DESC, RC_ID DESC";
constexpr const char* kDelete = "DELETE FROM RELEVECONVERTI WHERE RC_ID = ?1";
constexpr const char* kFinish = "UPDATE RELEVECONVERTI SET RC_TERMINE = 1 WHERE RC_ID = ?1";

// Same positions as the SQLite list. The date and the time leave the server as text in the forms
// that IsoDate and IsoTime write, for instance 2024-03-05T09:07:02.120Z, so FromRow parses both
// engines alike. AT TIME ZONE 'UTC' makes the final Z true whatever the time zone of the session.
#define PIVARO_PG_REGISTER_COLUMNS                                                                                     \
    "rc_id, rc_format, rc_numero, to_char(rc_datereleve, 'YYYY-MM-DD'), rc_fichier, rc_sha256, rc_pes, "               \
    "rc_factures, rc_ht, rc_tva, rc_ttc, "                                                                             \
    "to_char(rc_converti AT TIME ZONE 'UTC', 'YYYY-MM-DD\"T\"HH24:MI:SS.MS\"Z\"'), rc_poste, rc_utilisateur, "         \
    "rc_rapport, rc_termine"

// The date and the time are sent as ISO text and cast here. RETURNING gives the new identity with
// the insert itself, without a second query.
constexpr const char* kPgInsert = "INSERT INTO releveconverti (rc_format, rc_numero, rc_datereleve, rc_fichier, "
                                  "rc_sha256, rc_pes, rc_factures, rc_ht, rc_tva, rc_ttc, rc_converti, rc_poste, "
                                  "rc_utilisateur, rc_rapport, rc_termine) VALUES ($1, $2, $3::date, $4, $5, $6, $7, "
                                  "$8, $9, $10, $11::timestamptz, $12, $13, $14, $15) RETURNING rc_id";
// The comparison in ORDER BY is true for a row of the same bytes, and true sorts above false under
// DESC, so LIMIT 1 prefers that row to one that shares only the layout and number.
constexpr const char* kPgFind = "SELECT " PIVARO_PG_REGISTER_COLUMNS " FROM releveconverti WHERE rc_sha256 = $1 OR "
                                "(rc_format = $2 AND rc_numero = $3::text) ORDER BY (rc_sha256 = $1) DESC LIMIT 1";
// Sorts on the column itself, not on the text that to_char makes of it.
constexpr const char* kPgList =
    "SELECT " PIVARO_PG_REGISTER_COLUMNS " FROM releveconverti ORDER BY rc_converti DESC, rc_id DESC";
constexpr const char* kPgDelete = "DELETE FROM releveconverti WHERE rc_id = $1";
constexpr const char* kPgFinish = "UPDATE releveconverti SET rc_termine = 1 WHERE rc_id = $1";

const QString kAlreadyRegistered = QStringLiteral("Ce relevé est déjà inscrit au registre des relevés convertis.");

// Empty for a date not set, which OptionalText then turns into a null; 5 March 2024 gives
// 2024-03-05.
QString IsoDate(const QDate& date) { return date.isValid() ? date.toString(Qt::ISODate) : QString(); }

// Converted to UTC first, so that desks in different time zones write comparable times:
// 10:07:02.120 at UTC+1 is written as 09:07:02.120Z.
QString IsoTime(const QDateTime& time) { return time.toUTC().toString(Qt::ISODateWithMs); }

// A value in the order of the insert's parameters 1 to 15, null for an
// empty number, a date not set and an amount out of range.
class Values
{
public:
    // Keeps a reference only, so the statement has to outlive this object; the callers use it as a
    // temporary within one expression.
    explicit Values(const ReleveConverti& r) : r_(r) {}

    // A sink offers Text, OptionalText, Integer and Null, and each call fills the next parameter.
    // The order of the calls is therefore what ties the values to the columns, for kInsert and
    // kPgInsert alike.
    template <class Sink> void Into(Sink& sink) const
    {
        sink.Text(r_.Format);
        // Kept as null, a missing number equals nothing in the searches, so two statements without
        // a number are not taken for each other.
        sink.OptionalText(r_.Numero);
        sink.OptionalText(IsoDate(r_.DateReleve));
        sink.Text(r_.Fichier);
        sink.Text(r_.Sha256);
        sink.Text(r_.FichierPes);
        sink.Integer(r_.Factures);
        // Parameters 8 to 10, in cents. Both branches fill exactly one parameter; skipping an
        // amount would move each later value into the wrong column.
        for (const Amount* amount : {&r_.TotalHT, &r_.TotalTVA, &r_.TotalTTC})
            if (amount->InRange())
                sink.Integer(amount->Cents());
            else
                sink.Null();
        sink.Text(IsoTime(r_.Converti));
        sink.Text(r_.Poste);
        sink.Text(r_.Utilisateur);
        sink.Text(r_.Rapport);
        sink.Integer(r_.Termine ? 1 : 0);
    }

private:
    const ReleveConverti& r_;
};

// Binds by position. The index is raised before each use because SQLite numbers its parameters
// from 1, so a sink serves one filling of one statement.
class SqliteSink
{
public:
    explicit SqliteSink(SqliteStatement& stmt) : stmt_(stmt) {}
    void Text(const QString& text) { stmt_.Bind(++index_, text); }
    void OptionalText(const QString& text)
    {
        // Goes through Null or Text, which raise the index themselves, so it must not be raised
        // here as well.
        if (text.isEmpty())
            Null();
        else
            Text(text);
    }
    void Integer(qint64 value) { stmt_.Bind(++index_, value); }
    void Null() { stmt_.BindNull(++index_); }

private:
    SqliteStatement& stmt_;
    int index_ = 0;
};

// Needs no index: the values are appended to `params`, which the caller then gives to Exec.
class PgSink
{
public:
    void Text(const QString& text) { params.Text(text); }
    void OptionalText(const QString& text)
    {
        if (text.isEmpty())
            Null();
        else
            Text(text);
    }
    void Integer(qint64 value) { params.Integer(value); }
    void Null() { params.Null(); }

    PgParams params;
};

// A null that another tool left reads as an empty text.
template <class Row> QString TextOf(const Row& row, int column)
{
    return row.IsNull(column) ? QString() : row.Text(column);
}

// A null becomes an amount out of range, which Values::Into writes as null again, so an unknown
// total is never read as zero. Other values are cents: 12345 stands for 123.45.
template <class Row> Amount AmountOf(const Row& row, int column)
{
    if (row.IsNull(column))
        return Amount::FromDecimalText(QByteArrayView()); // out of range
    return Amount::FromCents(row.Integer(column, kMin, kMax));
}

// Works on the rows of either engine, as long as they offer IsNull, Text and Integer and come from
// one of the two column lists.
template <class Row> ReleveConverti FromRow(const Row& row)
{
    ReleveConverti r;
    r.Id = row.Integer(ColId, kMin, kMax);
    r.Format = TextOf(row, ColFormat);
    r.Numero = TextOf(row, ColNumero);
    // A null gives an empty text and so an invalid date, the same "not set" that IsoDate writes as
    // null.
    r.DateReleve = QDate::fromString(TextOf(row, ColDateReleve), Qt::ISODate);
    r.Fichier = TextOf(row, ColFichier);
    r.Sha256 = TextOf(row, ColSha256);
    r.FichierPes = TextOf(row, ColPes);
    r.Factures = row.IsNull(ColFactures) ? 0 : row.Integer(ColFactures, 0, kMax);
    r.TotalHT = AmountOf(row, ColHT);
    r.TotalTVA = AmountOf(row, ColTVA);
    r.TotalTTC = AmountOf(row, ColTTC);
    // The final Z makes the text read as UTC. A text without an offset would be read as local
    // time, then converted by toUTC.
    r.Converti = QDateTime::fromString(TextOf(row, ColConverti), Qt::ISODateWithMs).toUTC();
    r.Poste = TextOf(row, ColPoste);
    r.Utilisateur = TextOf(row, ColUtilisateur);
    r.Rapport = TextOf(row, ColRapport);
    // Only a stored 0 reads as not finished; a null counts as finished.
    r.Termine = row.IsNull(ColTermine) || row.Integer(ColTermine, kMin, kMax) != 0;
    return r;
}

} // namespace

// Makes no search beforehand: the insert itself meets the database's rule, which leaves no gap in
// which another desk could add the same statement.
qint64 Connection::AddReleveConverti(const ReleveConverti& r)
{
    Step step("Connection.AddReleveConverti");
    return WithTrace(step, [&]() -> qint64 {
        step = 10;
        if (server_) {
            PgSink sink;
            Values(r).Into(sink);
            step = 20; const PgResult result = server_->Exec(kPgInsert, sink.params, kAlreadyRegistered);
            return result.Row(0).Integer(0, kMin, kMax);
        }
        SqliteStatement stmt(Db(), kInsert, *statements_);
        SqliteSink sink(stmt);
        Values(r).Into(sink);
        // Set before Next(), which is what runs the insert and can meet the duplicate.
        stmt.SetDuplicateDescription(kAlreadyRegistered);
        step = 20; stmt.Next();
        // SQLite keeps this value per connection, so it is read before anything else is inserted
        // through db_.
        return sqlite3_last_insert_rowid(db_);
    });
}

// The bytes are bound first, since both queries use parameter 1 twice, to match and to sort. An
// empty number is bound as null and leaves only the match by bytes.
ReleveConverti Connection::FindReleveConverti(const QString& format, const QString& numero, const QString& sha256)
{
    Step step("Connection.FindReleveConverti");
    return WithTrace(step, [&] {
        step = 10;
        if (server_) {
            PgSink sink;
            sink.Text(sha256);
            sink.Text(format);
            sink.OptionalText(numero);
            step = 20; const PgResult result = server_->Exec(kPgFind, sink.params);
            // No row gives a default ReleveConverti, not an error; the caller tells it by its Id.
            return result.Rows() == 0 ? ReleveConverti() : FromRow(result.Row(0));
        }
        SqliteStatement stmt(Db(), kFind, *statements_);
        SqliteSink sink(stmt);
        sink.Text(sha256);
        sink.Text(format);
        sink.OptionalText(numero);
        step = 20; return stmt.Next() ? FromRow(stmt.Row()) : ReleveConverti();
    });
}

QList<ReleveConverti> Connection::GetRelevesConvertis()
{
    Step step("Connection.GetRelevesConvertis");
    return WithTrace(step, [&] {
        QList<ReleveConverti> list;
        step = 10;
        if (server_) {
            const PgResult result = server_->Exec(kPgList);
            step = 20;
            for (int i = 0; i < result.Rows(); ++i)
                list.append(FromRow(result.Row(i)));
            return list;
        }
        SqliteStatement stmt(Db(), kList, *statements_);
        step = 20;
        // Each row is converted before the next call to Next(), as SQLite's column values last
        // only until the statement moves on.
        while (stmt.Next())
            list.append(FromRow(stmt.Row()));
        return list;
    });
}

// Neither branch looks at how many rows were removed, which is why an identity that is gone
// already passes.
void Connection::DeleteReleveConverti(qint64 id)
{
    Step step("Connection.DeleteReleveConverti");
    WithTrace(step, [&] {
        step = 10;
        if (server_) {
            server_->Exec(kPgDelete, PgParams().Integer(id));
            return;
        }
        SqliteStatement stmt(Db(), kDelete, *statements_);
        stmt.Bind(1, id);
        step = 20; stmt.Next();
    });
}

// Sets the flag to 1 whatever it was, so a second call changes nothing, and an identity that
// matches no row is passed over in silence.
void Connection::TermineReleveConverti(qint64 id)
{
    Step step("Connection.TermineReleveConverti");
    WithTrace(step, [&] {
        step = 10;
        if (server_) {
            server_->Exec(kPgFinish, PgParams().Integer(id));
            return;
        }
        SqliteStatement stmt(Db(), kFinish, *statements_);
        stmt.Bind(1, id);
        step = 20; stmt.Next();
    });
}

} // namespace pivaro
