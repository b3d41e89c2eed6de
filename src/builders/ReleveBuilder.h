#pragma once
#include "base/LibErrors.h"
#include "builders/IReleveBuilder.h"
#include "builders/InvoiceGrouping.h"
#include "builders/ReferenceCache.h"
#include "builders/SharedValues.h"
#include "csv/CsvParser.h"
#include "model/Constantes.h"
#include "model/Pool.h"
#include "model/Releve.h"
#include "model/Tiers.h"

#include <QHash>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QStringView>
#include <functional>
#include <memory>
#include <span>
#include <unordered_map>
#include <utility>
#include <vector>

namespace pivaro {

// What the AMEX and BNP builders share: the start of a statement (issuer and
// public body), the statement header of line 2, the resolution of suppliers,
// the once-per-file report of incomplete parties and the failure handling of
// the parser's events. A subclass adds its layout in ReadLine.
class ReleveBuilder : public IReleveBuilder, public CsvParserListener
{
public:
    ~ReleveBuilder() override;
    ReleveBuilder(const ReleveBuilder&) = delete;
    ReleveBuilder& operator=(const ReleveBuilder&) = delete;

    void SetCsvParser(std::shared_ptr<CsvParser> parser) override;
    RelevePtr GetReleve() override { return myReleve; }
    void SetFactureListener(FactureListener* listener) override { factureListener_ = listener; }
    PartiesToComplete PartiesACompleter() const override { return aCompleter_; }
    QStringList EcartsAVerifier() const override { return ecarts_; }

protected:
    // `className` is the name that the traces carry ("AmexReleveBuilder"),
    // `layout` the one that the messages give ("AMEX").
    ReleveBuilder(QString className, QString layout);

    // One line of the file; `step` is the line handler's, which the layout numbers.
    virtual void ReadLine(Step& step, qint32 lineNum, const CsvFields& lineContent) = 0;
    // The fields that the layout reads on a line such as this one, its kind told by what it holds.
    virtual qsizetype ChampsRequis(qint32 lineNum, const CsvFields& lineContent) const = 0;
    // A parse begins: the rows read and the values shared for the last file are
    // forgotten, so that nothing another program changed since is served stale.
    virtual void ForgetFile();
    // One line read ahead: what it tells `grouping` of its invoice.
    // Parts of a file are read ahead at once: it is called on several threads.
    virtual void PreReadLine(qint32 lineNum, QByteArrayView bytes, InvoiceGrouping& grouping) const = 0;
    // An invoice's totals as the statement gives them, in the signs of its lines' amounts.
    struct TotauxLus
    {
        double ht;
        double tva;
        double ttc;
    };
    virtual TotauxLus TotauxDuReleve(const Facture& facture) const;
    // A line starts a new invoice: when the file's invoices each lie in one
    // run of lines, those held so far are complete, and go to the listener.
    void NouvelleFacture();
    // Field `column` of a line read ahead, or false.
    bool ChampLu(QByteArrayView bytes, qsizetype column, QByteArrayView& field) const;

    // className + "." + routine, the name of a routine in traces.
    QString Routine(const char* routine) const;

    // Line 2: creates the public body when the database has none (steps
    // firstStep to firstStep + 50).
    void AjouteCollectiviteManquante(Step& step, int firstStep, QStringView nom);
    // Adds a party that the reference lacked and logs `ajoute` ("=> Le … a été
    // ajouté au référentiel%1"). Another desk of a shared reference may have
    // added it since the lookup: when the row refused as a duplicate is there
    // now (`present`), it is as good, and the report says who added it.
    void AjouteAuReferentiel(const Tiers& t, const QString& ajoute, const std::function<bool()>& present);
    // Line 2: the statement date, then its year and month (steps anneeStep, anneeStep + 10).
    void SetDateReleve(Step& step, int anneeStep, const QDateTime& date);

    // Steps of a layout's supplier resolution.
    struct EtapesFournisseur
    {
        int lookup;  // lookup by name
        int create;  // a new supplier from the line
        int copy;    // the new supplier's other fields from the line
        int missing; // its three messages and the insert: missing, +10, +20
        int update;  // a stored supplier overwritten from the line
        int check;   // check, identifier or report
    };
    // Fills a supplier from the line; `isNew` tells a new one from a stored one.
    using CopieFournisseur = std::function<void(Tiers& f, bool isNew)>;
    // The supplier named `nom` on the current line, found or added to the
    // database, checked and reported once when incomplete; nullptr when the
    // line names no supplier (then logged, and the file fails). `champs` are
    // the line's fields that `copie` reads: a stored supplier named with the
    // same fields as on an earlier invoice is that invoice's party, neither
    // copied nor checked again; with no field, it is always made anew.
    TiersPtr ResolveFournisseur(Step& step, const EtapesFournisseur& etapes, QStringView nom,
                                std::span<const QStringView> champs, const CopieFournisseur& copie);

    // A reference to the order ("COMMANDE") numbered `numero`.
    ReferencePiecePtr ReferenceCommande(QStringView numero);
    // A party named on the line (types 11 and 25): never stored nor checked.
    TiersPtr TiersDeLigne(qint32 type, QStringView idTiers, QStringView nom, QStringView prenom = {});

    // Reports an incomplete party unless `key` is in `signales` already.
    void SignaleUneFois(QSet<QString>& signales, const QString& key, const QString& message, const Tiers& party);
    // The party is to be completed before the file converts.
    void ACompleter(const Tiers& party);
    // "Les données concernant " + sujet + " sont incomplètes. Veuillez ..." with the labels.
    QString MessageIncomplet(const QString& sujet, const QString& concernant, const QStringList& infos);
    QString WriteInformationsManquantes(const QStringList& outInfosManquantes);

    // The next line position of `facture`; fails with 6 beyond the 16-bit range.
    qint16 NextNumLigne(const Facture& facture);

    void LogError(const QString& message);
    void LogWarning(const QString& message);
    void SetErrorOccurs();

    // Column `column` of the line: its text, or its number (decimal comma).
    static QStringView Champ(const CsvFields& lineContent, qsizetype column) { return lineContent.At(column); }
    static double Number(const CsvFields& lineContent, qsizetype column);
    static double Signed(double value, bool credit);
    // a / b; fails with 11 when b is zero, with 6 when the result overflows.
    static double Divide(double a, double b);
    // Two decimals, ties to the even neighbour, judged on the decimal form.
    static double Round2(double value);

    std::shared_ptr<CsvParser> myCsvParser_;
    Subscription parserSubscription_;
    RelevePtr myReleve;
    TiersPtr myCollectivite;
    qint16 numLigne = 0;
    ReferenceCache references_;
    SharedValues shared_;
    // The invoices, lines, totals and references of the statement, made in blocks.
    Pool<Facture> factures_;
    Pool<LigneFacture> lignes_;
    Pool<TotalFacture> totaux_;
    Pool<ReferencePiece> pieces_;

private:
    void OnBeginParse() override;
    void OnReadLine(qint32 lineNum, const CsvFields& lineContent) override;
    void OnEndParse() override;
    // A complete invoice whose total HT is not the sum of its lines, or whose
    // HT + TVA is not its TTC, to the cent: a warning; it goes into the PES file as it is.
    void ControleTotaux(const Facture& facture);
    bool WantsPreRead() const override;
    bool OnPreReadLine(qint32 lineNum, QByteArrayView bytes) override;
    void OnPreReadEnd() override;
    // A part of the file read ahead: the grouping of its own transactions.
    class GroupingPart;
    std::unique_ptr<CsvPreReadPart> NewPreReadPart() override;
    void OnPreReadParts(std::vector<std::unique_ptr<CsvPreReadPart>> parts) override;
    // Issuer or public body: logs it absent or incomplete (steps firstStep to
    // firstStep + 50) and sets ErrorOccurs; true when it is complete.
    bool ControlePartie(Step& step, int firstStep, qint32 type, const TiersPtr& t, const QString& absent,
                        const QString& sujet, const QString& concernant);
    // The handlers' failure: stop the parse, mark it failed, log the error.
    void StopOnFailure(const Step& step, const QString& context);
    // The line under way, for the context of a message.
    QString ContexteLigne() const;

    QSet<QString> myFournisseursSignales; // case-folded names
    // Each stored supplier of this file, by name: the fields of the line that
    // filled it last, and the party made of them.
    struct FournisseurLu
    {
        QStringList champs;
        TiersPtr tiers;
    };
    // Looked up by the line's own text: no copy of the name on every invoice.
    struct NomHash
    {
        using is_transparent = void;
        std::size_t operator()(QStringView nom) const { return qHash(nom, QHashSeed::globalSeed()); }
    };
    std::unordered_map<QString, FournisseurLu, NomHash, std::equal_to<>> fournisseursLus_;
    FactureListener* factureListener_ = nullptr;
    InvoiceGrouping grouping_;
    bool streaming_ = false; // the invoices go to the listener as they complete
    PartiesToComplete aCompleter_;
    QStringList ecarts_;
    qsizetype ecartsNonListes_ = 0;
    const QString className_;
    const QString layout_;
    mutable std::vector<std::pair<const char*, QString>> routines_; // by the routine's own name, a literal
    qint32 currentLineNum_ = 0;
};

} // namespace pivaro
