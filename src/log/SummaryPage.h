#pragma once
#include "base/Amount.h"

#include <QByteArray>
#include <QDate>
#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>
#include <memory>

class QIODevice;

namespace pivaro {

class PivaroError;

class Spool;

// The summary of a run's PES files, written beside its report as an HTML page
// that a person reads and prints before sending them: each converted
// statement with its invoices and totals as the files hold them, and the
// statements that failed with their first error. Nothing is written for a
// run that converts no statement.
class SummaryPage
{
public:
    struct Invoice
    {
        QDate DateEmission;
        QString NumFacture;
        QString Fournisseur;
        QString Cfi;
        qsizetype Lignes = 0;
        bool Avoir = false;
        Amount MtTotalHT;
        Amount MtTotalTVA;
        Amount MtTotalTTC;
    };
    struct Statement
    {
        QString CsvName;
        QString PesFile;
        QString Numero;
        QDate DateReleve;
    };

    // A page for the report just created: a page left under its name belongs
    // to a deleted report of the same number and goes now.
    explicit SummaryPage(const QString& reportPath);
    ~SummaryPage();

    // The invoices added from here on belong to a new statement; those of the
    // previous one are forgotten unless it was converted.
    void BeginStatement();
    void AddInvoice(const Invoice& invoice);
    // `ecarts`: its invoices whose own figures disagree, as the report words them.
    void StatementConverted(const Statement& statement, const QStringList& ecarts = {});
    void StatementFailed(const QString& csvName, const QString& firstError);

    // The statement under way, until the next one begins.
    qsizetype StatementFactures() const { return totals_.invoices; }
    Amount StatementTotalHT() const { return totals_.ht; }
    Amount StatementTotalTVA() const { return totals_.tva; }
    Amount StatementTotalTTC() const { return totals_.ttc; }

    qsizetype ConvertedCount() const { return sections_.size(); }
    // Writes the page, whole or not at all, when a statement was converted.
    // Fails with the file error, also one met earlier while keeping the rows.
    void Write();

private:
    struct Failure
    {
        QString csvName;
        QString firstError;
    };
    struct Ecarts
    {
        QString csvName;
        QStringList ecarts;
    };
    struct Totals
    {
        qsizetype invoices = 0;
        qsizetype lignes = 0;
        qsizetype avoirs = 0;
        Amount ht;
        Amount tva;
        Amount ttc;
    };
    template <class Body> void Keeping(Body body);
    void WritePage(QIODevice& out);
    // The invoices to check before sending: the PES files keep the figures the statements give.
    QString EcartsSection() const;

    QString reportPath_;
    QString path_;
    QDateTime started_;
    // A converted statement: its head and foot, and where its rows lie in the spool.
    struct Section
    {
        QByteArray head;
        QByteArray foot;
        qint64 from = 0;
        qint64 to = 0;
    };
    std::unique_ptr<Spool> rows_; // the table rows of every converted statement, then of the one under way
    QList<Section> sections_;
    QByteArray row_; // the row being made, its room kept from one invoice to the next
    Totals totals_;
    QList<Failure> failures_;
    QList<Ecarts> ecarts_;
    std::unique_ptr<PivaroError> error_; // the first failure to keep the rows
};

} // namespace pivaro
