/*
 * Links a party's fields to the company directory in two steps. Search picks what to look for,
 * runs the directory's window modally and, if the user accepts, passes the chosen establishment to
 * Apply. Apply compares it with the fields, asks once before overwriting anything, and then types
 * in the values that differ. The fields object is held as a plain pointer and used at each click,
 * so it must outlive the clicks on this button.
 */
#include "ui/DirectoryButton.h"

#include "app/Parameters.h"
#include "base/LibErrors.h"
#include "base/LibUtils.h"
#include "base/UserInterface.h"
#include "model/TiersFormats.h"
#include "ui/CountryNames.h"
#include "ui/TiersFields.h"
#include "ui/directory/DirectoryClient.h"
#include "ui/frmAnnuaire.h"

#include <QLineEdit>
#include <utility>
#include <vector>

namespace pivaro {

namespace {

using Member = TiersFields::Member;

// The country field's text for the establishment: empty in France.
QString Country(const DirectoryCandidate& c)
{
    // No foreign country code means an establishment in France, for which the field stays empty.
    if (c.CodePaysEtranger.isEmpty())
        return QString();
    const CountryNames& countries = CountryNames::Shared();
    // The directory gives INSEE's five-digit code, 99 and the three digits of the country table.
    bool ok = false;
    // "99109" gives 109, which is looked up in the table. The number counts only if the code has
    // five characters and begins with 99; otherwise the country's name is tried.
    const int code = c.CodePaysEtranger.right(3).toInt(&ok);
    if (ok && c.CodePaysEtranger.size() == 5 && c.CodePaysEtranger.startsWith(QStringLiteral("99")))
        if (const QString name = countries.NameOf(static_cast<qint16>(code)); !name.isEmpty())
            return name;
    // Goes from name to code and back to get the table's own spelling, since CodeOf ignores case
    // and accents.
    if (const std::optional<qint16> known = countries.CodeOf(c.PaysEtranger))
        return countries.NameOf(*known);
    // Unknown to the table: Ok tells the user so, rather than the party be taken for French.
    return c.PaysEtranger.isEmpty() ? c.CodePaysEtranger : c.PaysEtranger;
}

QString Quoted(const QString& text) { return QStringLiteral("« ") + text + QStringLiteral(" »"); }

} // namespace

DirectoryButton::DirectoryButton(TiersFields* fields, const QString& suffix, QWidget* parent)
    : QPushButton(QStringLiteral("Rec&hercher dans l'annuaire…"), parent), fields_(fields)
{
    setObjectName(QStringLiteral("butAnnuaire") + suffix);
    setAccessibleName(QStringLiteral("Rechercher dans l'annuaire"));
    setToolTip(QStringLiteral("Cherche l'entreprise dans l'annuaire national des entreprises ; seul le texte "
                              "recherché quitte le poste"));
    setAutoDefault(false);
    // Read once, when the button is built: a parameter set later does not make it appear until the
    // button is created again.
    bool on = false;
    try {
        on = !Parameters().AnnuaireUrl().isEmpty();
    } catch (...) {
        // A parameter that cannot be read leaves the directory off; the window tells the failure elsewhere.
    }
    setVisible(on);
    connect(this, &QPushButton::clicked, this, [this] { Search(); });
}

void DirectoryButton::Search(const QString& siret)
{
    Step step("frmAdministration.butAnnuaire_Click");
    ShowingError(step, [&] {
        step = 10; const QString baseUrl = Parameters().AnnuaireUrl();
        if (baseUrl.isEmpty())
            return;
        // Spaces are dropped so that a SIRET typed in groups, "123 456 789 00012", is still
        // recognised. A valid one in the field wins over the `siret` argument, and the party's
        // name serves when neither is valid.
        step = 20; const QString typed = LibUtils::TrimBlanks(fields_->Text(Member::Siret)).remove(QLatin1Char(' '));
        QString text = fields_->NameField()->text();
        if (TiersFormats::IsSiret(typed))
            text = typed;
        else if (TiersFormats::IsSiret(siret.trimmed()))
            text = siret.trimmed();
        step = 30; frmAnnuaire window(baseUrl, text, fields_->Text(Member::Cp), this->window());
        if (timeoutMs_)
            window.Client().SetTimeout(*timeoutMs_);
        // With nothing to search for, the window opens idle and waits for the user to type.
        if (!LibUtils::TrimBlanks(text).isEmpty())
            window.StartSearch();
        step = 40;
        if (window.exec() == QDialog::Accepted)
            Apply(window.Chosen());
    });
}

void DirectoryButton::Apply(const DirectoryCandidate& chosen)
{
    // This order is also the order of the lines in the question and of the typing at the end. The
    // RCS number, when there is one, is inserted just after the SIRET.
    std::vector<std::pair<Member, QString>> values = {{Member::Siret, chosen.Siret},  {Member::Adr1, chosen.Adr1},
                                                      {Member::Adr2, chosen.Adr2},    {Member::Adr3, chosen.Adr3},
                                                      {Member::Cp, chosen.CP},        {Member::Ville, chosen.Ville},
                                                      {Member::Pays, Country(chosen)}};
    // The RCS number only for a company in the trade register, and where the tab has one.
    if (chosen.AuRcs && fields_->ShowsRcs())
        values.insert(values.begin() + 1, {Member::Rcs, chosen.Rcs()});
    // `changes` holds every field that differs, `replaced` only the lines for those that now
    // contain something. Filling blank fields alone therefore asks nothing.
    QStringList replaced;
    std::vector<std::pair<Member, QString>> changes;
    for (const auto& [member, value] : values) {
        const QString now = fields_->Text(member);
        if (now == value)
            continue;
        changes.emplace_back(member, value);
        // An empty value from the directory also counts as a replacement: "BP 12" in a field is
        // announced as becoming "vide", and is erased if the user agrees.
        if (!LibUtils::TrimBlanks(now).isEmpty())
            replaced.append(kCrLf + QStringLiteral("\t- ") + fields_->Label(member) + QStringLiteral(" : ")
                            + Quoted(now) + QStringLiteral(" devient ")
                            + (value.isEmpty() ? QStringLiteral("vide") : Quoted(value)));
    }
    if (!replaced.isEmpty()
        && !UserInterface::Installed().AskYesNo(
            QStringLiteral("Les informations de l'annuaire remplaceront ce que contiennent ces champs :")
                + replaced.join(QString()) + kCrLf + kCrLf + QStringLiteral("Remplacer ces informations ?"),
            UserInterface::Icon::Question, QStringLiteral("Annuaire des entreprises")))
        return;
    // Nothing is written before this point, so a refusal leaves every field as it was.
    for (const auto& [member, value] : changes)
        fields_->Type(member, value);
}

} // namespace pivaro
