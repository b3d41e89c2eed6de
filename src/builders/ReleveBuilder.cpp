/*
 * Turns the events of a CSV parser into a statement, leaving the layout of the lines to a derived
 * class through ReadLine, ChampsRequis and PreReadLine. OnBeginParse empties the state of the
 * previous file and loads the issuer and the public body; an optional pre-read then decides
 * whether invoices can leave the statement one by one; each line goes to ReadLine, and OnEndParse
 * checks the invoices still held. The pre-read must come after OnBeginParse, which switches
 * streaming off. Failures travel as flags on the parser: ErrorOccurs alone marks the file as
 * failed, while Cancel also asks for the reading to stop.
 */
#include "builders/ReleveBuilder.h"

#include "base/Amount.h"
#include "base/DecimalRounding.h"
#include "base/LibUtils.h"
#include "store/Connection.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace pivaro {

namespace {

// Identifier of the issuer and of a supplier: SIRET, a blank, the first letter of the RCS.
QString IdSiretRcs(const Tiers& t) { return t.Siret + QLatin1Char(' ') + t.RCS.left(1); }

} // namespace

// className prefixes the routine names in error traces; layout is the format name quoted to the
// user when a line is too short.
ReleveBuilder::ReleveBuilder(QString className, QString layout)
    : className_(std::move(className)), layout_(std::move(layout))
{
}

// The parser may outlive the builder: the subscription goes with the builder.
ReleveBuilder::~ReleveBuilder() = default;

// The former subscription is cancelled first, so that the builder never listens to two parsers. A
// null parser just detaches it; the event handlers and the logging helpers need one attached.
void ReleveBuilder::SetCsvParser(std::shared_ptr<CsvParser> parser)
{
    parserSubscription_.Cancel();
    myCsvParser_ = std::move(parser);
    if (myCsvParser_)
        parserSubscription_ = myCsvParser_->AddListener(this);
}

QString ReleveBuilder::Routine(const char* routine) const
{
    // Asked for on every line: each name is made once, and found among a few.
    for (const auto& [literal, name] : routines_) {
        if (literal == routine)
            return name;
    }
    routines_.emplace_back(routine, className_ + QLatin1Char('.') + QLatin1String(routine));
    return routines_.back().second;
}

// A missing or incomplete issuer does not end the method: the public body is still checked, so one
// run reports both. Only an exception cancels the parse here.
void ReleveBuilder::OnBeginParse()
{
    Step step(Routine("myCsvParser__BeginParse"));
    try {
        ForgetFile();
        step = 20; myReleve = std::make_shared<Releve>();
        step = 40; myReleve->TypeFact = TypeFactCarteAchat;
        step = 50; myReleve->Emeteur = Connection::Shared().GetEmetteur();
        if (ControlePartie(step, 60, TypTiersEmetteur, myReleve->Emeteur,
                           QStringLiteral("L'émetteur de la carte achat n'est pas paramétré."),
                           QStringLiteral("l'emetteur de la carte achat"), QStringLiteral("le concernant"))) {
            // Set only once the required information is known to be present, since the identifier
            // is built from the SIRET and the RCS. The public body's identifier, below, is its
            // SIRET alone.
            step = 130; myReleve->Emeteur->IdTiers = IdSiretRcs(*myReleve->Emeteur);
        }
        step = 150; myCollectivite = Connection::Shared().GetCollectivite();
        if (ControlePartie(step, 160, TypTiersCollectivite, myCollectivite,
                           QStringLiteral("La collectivité n'est pas paramétrée."), QStringLiteral("la collectivité"),
                           QStringLiteral("la concernant"))) {
            step = 230; myCollectivite->IdTiers = myCollectivite->Siret;
            step = 240; myReleve->Tiers().append(myCollectivite);
        }
    } catch (...) {
        StopOnFailure(step, QString());
    }
}

// Drops what belongs to one file; the parser and the invoice listener stay attached. With
// streaming_ back to false, invoices remain in the statement unless a later pre-read proves them
// grouped. ecarts_ and ecartsNonListes_ must be reset together, because the second decides whether
// the last entry of the first is replaced.
void ReleveBuilder::ForgetFile()
{
    references_ = ReferenceCache();
    shared_ = SharedValues();
    factures_ = Pool<Facture>();
    lignes_ = Pool<LigneFacture>();
    totaux_ = Pool<TotalFacture>();
    pieces_ = Pool<ReferencePiece>();
    fournisseursLus_.clear();
    grouping_ = InvoiceGrouping();
    streaming_ = false;
    ecarts_.clear();
    ecartsNonListes_ = 0;
}

// Without a listener there is nobody to hand invoices to, so reading the file ahead would bring
// nothing. A ";" qualifies; a separator of two characters or a non-ASCII one does not, and the
// invoices then all stay in the statement.
bool ReleveBuilder::WantsPreRead() const
{
    // The pre-read cuts bytes: a separator of one ASCII character is one byte.
    const QString& separator = myCsvParser_->FieldsSeparator;
    return factureListener_ && separator.size() == 1 && separator.front().unicode() < 0x80;
}

// False asks the parser to stop reading ahead. OnPreReadEnd must not follow it: the fresh grouping
// has forgotten that invoices lie apart, and completing it would switch streaming on.
bool ReleveBuilder::OnPreReadLine(qint32 lineNum, QByteArrayView bytes)
{
    PreReadLine(lineNum, bytes, grouping_);
    // Once two lines of an invoice lie apart, the rest of the file changes nothing.
    if (!grouping_.Apart())
        return true;
    grouping_ = InvoiceGrouping(); // its numbers are not needed any more
    return false;
}

// Reached only when the lines were seen to the end. Also called by OnPreReadParts with an empty
// grouping, which counts as grouped once complete.
void ReleveBuilder::OnPreReadEnd()
{
    grouping_.Complete();
    streaming_ = grouping_.Grouped();
    if (streaming_)
        shared_.StopSharingTexts();
    grouping_ = InvoiceGrouping(); // the main read needs only the answer
}

// The grouping of one part of a file read ahead. Each part writes only to its own Grouping and
// sees the builder through a const reference, so parts need no lock between them as long as
// PreReadLine changes nothing but the grouping it is given. A part that stops early keeps its
// grouping, whose apart mark is what InvoiceGrouping::Apart looks for.
class ReleveBuilder::GroupingPart : public CsvPreReadPart
{
public:
    explicit GroupingPart(const ReleveBuilder& builder) : builder_(builder) {}
    bool OnPreReadLine(qint32 lineNum, QByteArrayView bytes) override
    {
        builder_.PreReadLine(lineNum, bytes, Grouping);
        return !Grouping.Apart();
    }
    InvoiceGrouping Grouping;

private:
    const ReleveBuilder& builder_;
};

std::unique_ptr<CsvPreReadPart> ReleveBuilder::NewPreReadPart() { return std::make_unique<GroupingPart>(*this); }

// Parts must come in file order and be those made by NewPreReadPart, as the cast relies on it. An
// invoice may run over a boundary: F1, F2 then F2, F3 is grouped, whereas F1, F2 then F1 is apart.
// In that second case streaming_ is left as ForgetFile set it, false.
void ReleveBuilder::OnPreReadParts(std::vector<std::unique_ptr<CsvPreReadPart>> parts)
{
    std::vector<const InvoiceGrouping*> groupings;
    for (const std::unique_ptr<CsvPreReadPart>& part : parts)
        groupings.push_back(&static_cast<const GroupingPart&>(*part).Grouping);
    grouping_ = InvoiceGrouping();
    if (!InvoiceGrouping::Apart(groupings))
        OnPreReadEnd();
}

// The narrowing to one char holds because WantsPreRead refuses any separator that is not a single
// ASCII character.
bool ReleveBuilder::ChampLu(QByteArrayView bytes, qsizetype column, QByteArrayView& field) const
{
    // Read, never detached: the parts of a file read ahead call it at once.
    const QString& separator = myCsvParser_->FieldsSeparator;
    return CsvFields::FieldBytes(bytes, static_cast<char>(separator.front().unicode()), column, field);
}

// To be called when a new invoice starts, before it is added to the statement: whatever the
// statement holds is then taken as complete. With F1 held and F2 starting, F1 is checked, handed
// to the listener and removed. Without streaming nothing happens, and OnEndParse does the checks.
void ReleveBuilder::NouvelleFacture()
{
    FactureList& factures = myReleve->Factures();
    if (!streaming_ || factures.Count() == 0)
        return;
    // Checked even when the file has already failed, so that the report still lists the
    // disagreements.
    for (const FacturePtr& facture : factures)
        ControleTotaux(*facture);
    // A file that fails writes nothing: its invoices only go.
    if (!myCsvParser_->ErrorOccurs) {
        for (const FacturePtr& facture : factures)
            factureListener_->OnFactureComplete(*myReleve, facture);
    }
    factures.Clear();
}

// When streaming, only the invoices since the last NouvelleFacture are left here; otherwise all of
// them are. They are checked but not handed to the listener: they stay in the statement for
// GetReleve.
void ReleveBuilder::OnEndParse()
{
    Step step(Routine("myCsvParser__EndParse"));
    try {
        // The invoices that the statement still holds are complete now.
        step = 10;
        if (myReleve) {
            for (const FacturePtr& facture : myReleve->Factures())
                ControleTotaux(*facture);
        }
    } catch (...) {
        StopOnFailure(step, QString());
    }
}

// The default takes the three totals as the model holds them; a layout whose totals are to be read
// differently overrides it. TotalAPayer must be set, which ControleTotaux tests first.
ReleveBuilder::TotauxLus ReleveBuilder::TotauxDuReleve(const Facture& facture) const
{
    const TotalFacture& total = *facture.TotalAPayer;
    return {total.MontantHT, total.MontantTVA, total.MontantTTC};
}

// Compares an invoice's own figures and only warns: neither ErrorOccurs nor Cancel is touched.
// There is no tolerance. With HT 100, TVA 20 and TTC 121, the warning says that 100 + 20 = 120
// against a TTC of 121. Both checks may fail for one invoice, and they then share a single
// message.
void ReleveBuilder::ControleTotaux(const Facture& facture)
{
    if (!facture.TotalAPayer)
        return;
    // Plain spaces: a report line is read as text.
    const auto text = [](const Amount& amount) {
        return amount.InRange() ? amount.French().replace(QChar(0x00A0), QLatin1Char(' '))
                                : QStringLiteral("hors limites");
    };
    const TotauxLus totaux = TotauxDuReleve(facture);
    const Amount ht = Amount::FromNumber(totaux.ht);
    const Amount tva = Amount::FromNumber(totaux.tva);
    const Amount ttc = Amount::FromNumber(totaux.ttc);
    QStringList ecarts;
    // An invoice without lines is not compared, otherwise any non-zero HT would be reported
    // against a sum of 0.
    if (!facture.Lignes().isEmpty()) {
        Amount lignes;
        for (const LigneFacturePtr& ligne : facture.Lignes())
            lignes += Amount::FromNumber(ligne ? ligne->MontantHT : 0);
        if (lignes != ht)
            ecarts.append(QStringLiteral("total HT %1 et lignes %2").arg(text(ht), text(lignes)));
    }
    if (ht + tva != ttc)
        ecarts.append(QStringLiteral("total HT %1 + TVA %2 = %3 et total TTC %4")
                          .arg(text(ht), text(tva), text(ht + tva), text(ttc)));
    if (ecarts.isEmpty())
        return;
    QString fournisseur;
    for (const TiersPtr& tiers : facture.Tiers()) {
        if (tiers && tiers->typTiers == TypTiersFournisseur) {
            fournisseur = tiers->Nom;
            break;
        }
    }
    // The three texts are substituted in one call, so a "%1" inside a supplier's name is not taken
    // for a placeholder.
    const QString message = QStringLiteral("Facture %1 du fournisseur %2 : %3")
                                .arg(facture.NumFacture, fournisseur, ecarts.join(QStringLiteral(" ; ")));
    LogWarning(message);
    // The summary lists the first ones; the report has them all.
    constexpr qsizetype kListed = 500;
    if (ecarts_.size() < kListed) {
        ecarts_.append(message);
    } else {
        // From the 501st warning on, one closing entry counts the rest: the 501st appends it with
        // 1, the 502nd replaces it with 2. The list thus never exceeds 501 entries.
        ++ecartsNonListes_;
        const QString more = QStringLiteral("… et %1 autre(s) facture(s) : voir le rapport.").arg(ecartsNonListes_);
        if (ecartsNonListes_ == 1)
            ecarts_.append(more);
        else
            ecarts_.last() = more;
    }
}

// Runs the derived class's ReadLine and lets no exception out to the parser. The line number is
// stored first because ContexteLigne reads it for messages logged during the line.
void ReleveBuilder::OnReadLine(qint32 lineNum, const CsvFields& lineContent)
{
    Step step(Routine("myCsvParser__ReadLine"));
    try {
        currentLineNum_ = lineNum;
        ReadLine(step, lineNum, lineContent);
    } catch (...) {
        // A line short of the fields its layout reads (a cut last line) is said in words, the trace kept.
        const qsizetype required = ChampsRequis(lineNum, lineContent);
        PivaroError e = CurrentError();
        // Only an out-of-range access on a line that really is too short gets the friendlier
        // wording. The same error on a line with enough fields has another cause and is reported
        // as it is, with the line number as context.
        if (e.Number != PlatformError::SubscriptOutOfRange || lineContent.Count() >= required) {
            StopOnFailure(step, ContexteLigne());
            return;
        }
        const QString counted = lineContent.IsEmpty()
                                    ? QStringLiteral("ne compte aucun champ")
                                    : QStringLiteral("compte %1 champ%2")
                                          .arg(lineContent.Count())
                                          .arg(lineContent.Count() > 1 ? QStringLiteral("s") : QString());
        e.Description = QStringLiteral("La ligne %1 %2 ; le format %3 en demande %4.")
                            .arg(lineNum)
                            .arg(counted, layout_)
                            .arg(required);
        try {
            // Thrown again so that the reworded error becomes the current one, which is what
            // LogCurrentError reports. No context is passed, since the description already names
            // the line: "La ligne 7 compte 12 champs ; …".
            throw e;
        } catch (...) {
            StopOnFailure(step, QString());
        }
    }
}

// To be called from a catch block, as it logs the exception being handled. The flags are set
// before logging, so a listener that throws cannot leave the parse looking successful.
void ReleveBuilder::StopOnFailure(const Step& step, const QString& context)
{
    myCsvParser_->Cancel = true;
    myCsvParser_->ErrorOccurs = true;
    try {
        if (const std::shared_ptr<LogEvents> evts = myCsvParser_->LogEvts())
            LogCurrentError(*evts, step, context);
    } catch (...) {
        // A listener that fails must not let the error escape the handler; the
        // flags already make the parse fail.
    }
}

QString ReleveBuilder::ContexteLigne() const
{
    return QStringLiteral("(Ligne dans Csv: ") + QString::number(currentLineNum_) + QLatin1Char(')');
}

// True when the party exists and is complete. Otherwise it logs, records the party for the user
// and marks the file as failed, without cancelling the parse. It uses the step numbers from
// firstStep to firstStep + 50: with 60, an absent party goes through 70 and 80, an incomplete one
// through 90, 100 and 110. Callers must keep that range free.
bool ReleveBuilder::ControlePartie(Step& step, int firstStep, qint32 type, const TiersPtr& t, const QString& absent,
                                   const QString& sujet, const QString& concernant)
{
    step = firstStep;
    if (!t) {
        step = firstStep + 10;
        LogError(absent);
        Tiers missing;
        missing.typTiers = type;
        ACompleter(missing);
        step = firstStep + 20;
        SetErrorOccurs();
        return false;
    }
    step = firstStep + 30;
    QStringList infos;
    if (!t->ControleInformationsRequises(infos)) {
        step = firstStep + 40;
        LogError(MessageIncomplet(sujet, concernant, infos));
        ACompleter(*t);
        step = firstStep + 50;
        SetErrorOccurs();
        return false;
    }
    return true;
}

// Acts only if OnBeginParse found no public body, which has already marked the file as failed.
// Setting myCollectivite at the end makes later calls return at once; if the insertion throws, it
// stays null.
void ReleveBuilder::AjouteCollectiviteManquante(Step& step, int firstStep, QStringView nom)
{
    step = firstStep;
    if (myCollectivite)
        return;
    step = firstStep + 10;
    auto collectivite = std::make_shared<Tiers>();
    collectivite->typTiers = TypTiersCollectivite;
    collectivite->Nom = nom.toString();
    step = firstStep + 40;
    AjouteAuReferentiel(*collectivite,
                        QStringLiteral("=> La collectivité a été ajoutée au référentiel%1. Veuillez compléter les "
                                       "informations requises la concernant."),
                        [] { return Connection::Shared().GetCollectivite() != nullptr; });
    myCollectivite = collectivite;
    step = firstStep + 50;
}

// The text in ajoute must contain %1, which receives either nothing or the mention of another
// workstation.
void ReleveBuilder::AjouteAuReferentiel(const Tiers& t, const QString& ajoute, const std::function<bool()>& present)
{
    QString parQui;
    try {
        Connection::Shared().AddTiers(t);
    } catch (const PivaroError& e) {
        // Another workstation may add the party between our lookup and our insertion. The
        // duplicate key is accepted only if present() then finds the party; otherwise the error
        // goes on to the caller.
        if (e.Number != PlatformError::DatabaseDuplicateKey || !present())
            throw;
        parQui = QStringLiteral(" par un autre poste");
    }
    LogWarning(ajoute.arg(parQui));
}

// The month serves as the sequence number: 15 March 2024 gives Annee 2024 and NumSequence 3.
void ReleveBuilder::SetDateReleve(Step& step, int anneeStep, const QDateTime& date)
{
    myReleve->DateReleve = date;
    step = anneeStep;
    myReleve->Annee = static_cast<qint16>(date.date().year());
    step = anneeStep + 10;
    myReleve->NumSequence = static_cast<qint16>(date.date().month());
}

// Finds the supplier named on a line, or creates it, and completes it through copie; null only for
// a blank name. champs must hold every line field that copie uses, because a repeated name with
// equal fields returns the party already built without calling copie. That object is shared by the
// lines concerned, so changing it for one changes it for all. An empty champs turns this shortcut
// off.
TiersPtr ReleveBuilder::ResolveFournisseur(Step& step, const EtapesFournisseur& etapes, QStringView nom,
                                           std::span<const QStringView> champs, const CopieFournisseur& copie)
{
    step = etapes.lookup;
    if (nom.trimmed().isEmpty()) {
        // The database would give its first supplier for an empty name.
        LogError(QStringLiteral("Nom du fournisseur absent. ") + ContexteLigne());
        SetErrorOccurs();
        return nullptr;
    }
    const auto known = fournisseursLus_.find(nom);
    if (champs.size() > 0 && known != fournisseursLus_.end()
        && std::equal(champs.begin(), champs.end(), known->second.champs.begin(), known->second.champs.end()))
        return known->second.tiers;
    const QString name = shared_.Text(nom);
    const std::shared_ptr<const Tiers> stored = references_.GetFournisseur(name);
    TiersPtr f;
    if (!stored) {
        step = etapes.create;
        f = std::make_shared<Tiers>();
        f->typTiers = TypTiersFournisseur;
        f->Nom = name;
        step = etapes.copy;
        copie(*f, true);
        step = etapes.missing;
        LogError(QStringLiteral("Fournisseur ") + f->Nom + QStringLiteral(" manquant."));
        step = etapes.missing + 10;
        AjouteAuReferentiel(*f, QStringLiteral("=> Le fournisseur a été ajouté au référentiel%1."),
                            [&] { return Connection::Shared().GetFournisseur(f->Nom) != nullptr; });
        step = etapes.missing + 20;
    } else {
        step = etapes.update;
        // A copy, because the cached row serves the whole file and must stay as read. The name
        // then takes the file's spelling, which can differ in letter case from the stored one.
        f = std::make_shared<Tiers>(*stored);
        f->Nom = name;
        copie(*f, false);
    }
    step = etapes.check;
    QStringList infos;
    if (f->ControleInformationsRequises(infos)) {
        step = etapes.check + 10;
        f->IdTiers = IdSiretRcs(*f);
    } else {
        step = etapes.check + 30;
        SignaleUneFois(
            myFournisseursSignales, f->Nom,
            MessageIncomplet(QStringLiteral("le fournisseur ") + f->Nom, QStringLiteral("le concernant"), infos), *f);
    }
    // A supplier just created is not kept: the next line naming it goes through the lookup and
    // finds the database row. Only the latest fields are kept for a name, so lines alternating
    // between two sets of fields rebuild the party each time.
    if (stored && champs.size() > 0) {
        QStringList lus;
        lus.reserve(static_cast<qsizetype>(champs.size()));
        for (const QStringView champ : champs)
            lus.append(shared_.Text(champ));
        fournisseursLus_.insert_or_assign(name, FournisseurLu{std::move(lus), f});
    }
    return f;
}

ReferencePiecePtr ReleveBuilder::ReferenceCommande(QStringView numero)
{
    const ReferencePiecePtr reference = pieces_.Make();
    reference->TypePiece = TypeFactCommande;
    reference->NumeroPiece = shared_.UniqueText(numero);
    return reference;
}

TiersPtr ReleveBuilder::TiersDeLigne(qint32 type, QStringView idTiers, QStringView nom, QStringView prenom)
{
    return shared_.LineParty(type, idTiers, nom, prenom);
}

// Names differing only in letter case count as one key. The key is recorded before logging, so a
// listener that throws does not cause the same report twice.
void ReleveBuilder::SignaleUneFois(QSet<QString>& signales, const QString& key, const QString& message,
                                   const Tiers& party)
{
    const QString folded = key.toCaseFolded();
    if (signales.contains(folded))
        return;
    signales.insert(folded);
    LogError(message);
    ACompleter(party);
    SetErrorOccurs();
}

// For a CFI the Siret member holds its number, which therefore goes into Numero while Siret stays
// empty. As equality ignores the SIRET, a supplier met with two different ones is listed once,
// with the first.
void ReleveBuilder::ACompleter(const Tiers& party)
{
    const bool isCfi = party.typTiers == TypTiersCFI;
    PartyToComplete p{party.typTiers, party.Nom, isCfi ? party.Siret : QString(), isCfi ? QString() : party.Siret};
    if (!aCompleter_.contains(p))
        aCompleter_.append(std::move(p));
}

QString ReleveBuilder::MessageIncomplet(const QString& sujet, const QString& concernant, const QStringList& infos)
{
    return QStringLiteral("Les données concernant ") + sujet + QStringLiteral(" sont incomplètes.")
           + QStringLiteral(" Veuillez compléter les informations suivantes ") + concernant + QStringLiteral(" : ")
           + WriteInformationsManquantes(infos) + QLatin1Char('.');
}

QString ReleveBuilder::WriteInformationsManquantes(const QStringList& outInfosManquantes)
{
    Step step(Routine("WriteInformationsManquantes"));
    return WithTrace(step, [&] {
        step = 20; return outInfosManquantes.join(QStringLiteral(", "));
    });
}

// Tested before the increment, which would not fit in 16 bits: 32 766 still gives 32 767, and the
// next call throws. The counter is not restarted here for a new invoice.
qint16 ReleveBuilder::NextNumLigne(const Facture& facture)
{
    if (numLigne == std::numeric_limits<qint16>::max())
        throw PivaroError(PlatformError::Overflow,
                          QStringLiteral("La facture %1 compte plus de 32 767 lignes, le plus qu'une facture PES "
                                         "puisse en avoir : le relevé n'est pas converti.")
                              .arg(facture.NumFacture));
    return ++numLigne;
}

// Only writes to the report: callers that want the file to fail must also call SetErrorOccurs.
// Without a log target the message is dropped.
void ReleveBuilder::LogError(const QString& message)
{
    if (const std::shared_ptr<LogEvents> evts = myCsvParser_->LogEvts())
        evts->raise_LogError(QString(), message);
}

void ReleveBuilder::LogWarning(const QString& message)
{
    if (const std::shared_ptr<LogEvents> evts = myCsvParser_->LogEvts())
        evts->raise_LogWarning(QString(), message);
}

void ReleveBuilder::SetErrorOccurs() { myCsvParser_->ErrorOccurs = true; }

double ReleveBuilder::Number(const CsvFields& lineContent, qsizetype column)
{
    return LibUtils::StrToDbl(Champ(lineContent, column), u",");
}

// Flips the sign rather than forcing it negative: a credit of 12.5 gives -12.5, and one of -5
// gives 5.
double ReleveBuilder::Signed(double value, bool credit)
{
    // No negative zero for a credit of 0.
    return credit && value != 0 ? -value : value;
}

// Raises an error instead of letting an infinity or a NaN reach the amounts: 0 / 0 is a division
// by zero, 1e308 / 0.1 an overflow.
double ReleveBuilder::Divide(double a, double b)
{
    if (b == 0)
        RaisePlatformError(PlatformError::DivisionByZero);
    const double result = a / b;
    if (!std::isfinite(result))
        RaisePlatformError(PlatformError::Overflow);
    return result;
}

// Ties go to the even digit: 0.125 gives 0.12 and 0.375 gives 0.38.
double ReleveBuilder::Round2(double value) { return DecimalRounding::Round(value, 2, DecimalRounding::Tie::ToEven); }

} // namespace pivaro
