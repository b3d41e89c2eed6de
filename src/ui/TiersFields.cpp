/*
 * Builds the entry fields of one party and carries its data between them and a Tiers. The Kind
 * given to the constructor decides the object names, the place of the number and whether the RCS
 * is visible. Fill writes a party into the fields and Read takes it back, with CountryCode turning
 * the country's text into a code. MarkMissing reads the fields into a copy, lets the party's own
 * check name what is missing, then shows the warning marks and returns the first field to
 * complete.
 */
#include "ui/TiersFields.h"

#include "base/LibErrors.h"
#include "base/LibUtils.h"
#include "ui/CountryNames.h"
#include "ui/DirectoryButton.h"
#include "ui/FormLayout.h"

#include <QAbstractItemView>
#include <QCompleter>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QStyle>
#include <QStyleOptionFrame>
#include <limits>
#include <vector>

namespace pivaro {

namespace {

const QColor kRequired(0xFF, 0x00, 0x00);
const QColor kRequiredInFrance(0xFF, 0x00, 0xFF);
const QString kMissing = QStringLiteral("Information obligatoire à compléter");

// Chooses the star after a field: red for Required, magenta for RequiredInFrance. A field with
// None gets neither star nor warning icon.
enum class Mark { None, Required, RequiredInFrance };

QLabel* ColouredLabel(const QString& text, const QColor& colour, bool bold, QWidget* parent)
{
    auto* label = new QLabel(text, parent);
    // Starts from the label's own palette, so that only the text colour changes.
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, colour);
    label->setPalette(palette);
    if (bold) {
        QFont font = label->font();
        font.setBold(true);
        label->setFont(font);
    }
    label->setAccessibleName(text);
    return label;
}

// A 16-bit whole number: error 13 for a text that is not one, 6 beyond the range.
qint16 ToInt16(const QString& text)
{
    bool ok = false;
    // Read as 64 bits first to tell the two errors apart: "12a" is no number and gives a type
    // mismatch, 40000 is one but lies above 32767 and gives an overflow.
    const qlonglong value = text.trimmed().toLongLong(&ok);
    if (!ok)
        RaisePlatformError(PlatformError::TypeMismatch);
    if (value < std::numeric_limits<qint16>::min() || value > std::numeric_limits<qint16>::max())
        RaisePlatformError(PlatformError::Overflow);
    return static_cast<qint16>(value);
}

// A field as wide as `digits` digits of its font and its frame: it widens with the desktop's font.
int FieldWidth(const QLineEdit* edit, int digits)
{
    // The style adds the frame and its own padding to the size of the text, so the width follows
    // the style as well as the font.
    QStyleOptionFrame option;
    option.initFrom(edit);
    option.lineWidth = edit->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, &option, edit);
    const QFontMetrics metrics = edit->fontMetrics();
    // QLineEdit keeps a margin of two pixels each side of its text.
    const QSize text(metrics.horizontalAdvance(QString(digits, QLatin1Char('0'))) + 4, metrics.height());
    return edit->style()->sizeFromContents(QStyle::CT_LineEdit, &option, text, edit).width();
}

// Long enough for every name of the table.
constexpr int kCountryLength = 60;

// A blank country is -1 (France), a whole number is the code, a name is its code.
qint16 CountryCode(const QString& pays)
{
    // Empty or blank gives -1, "109" gives 109, and a name is looked up in CountryNames. The test
    // for empty must come first, as front() needs at least one character.
    const QString text = LibUtils::TrimBlanks(pays);
    if (text.isEmpty())
        return -1;
    if (text.front().isDigit() || text.front() == QLatin1Char('-'))
        return ToInt16(text);
    if (const std::optional<qint16> code = CountryNames::Shared().CodeOf(text))
        return *code;
    throw PivaroError(PlatformError::TypeMismatch,
                      QStringLiteral("Le pays « ") + text
                          + QStringLiteral(" » n'est pas dans la liste : choisissez-le parmi les pays proposés ou "
                                           "saisissez son code Insee."));
}

} // namespace

// The last text becomes part of the postal code's object names: fldCPEmetteur here, fldCpDebiteur
// for the next kind.
TiersFields::Kind TiersFields::Emetteur() { return {QStringLiteral("Emetteur"), false, true, QStringLiteral("CP")}; }
TiersFields::Kind TiersFields::Debiteur() { return {QStringLiteral("Debiteur"), false, false, QStringLiteral("Cp")}; }
TiersFields::Kind TiersFields::CFI() { return {QStringLiteral("CFI"), true, false, QStringLiteral("Cp")}; }
TiersFields::Kind TiersFields::Fournisseur()
{
    return {QStringLiteral("Fournisseur"), false, true, QStringLiteral("Cp")};
}

TiersFields::TiersFields(const Kind& kind, QWidget* parent) : QWidget(parent)
{
    auto* grid = new QGridLayout(this);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setHorizontalSpacing(FormLayout::Pixels(90, this));
    grid->setVerticalSpacing(FormLayout::Pixels(60, this));
    int row = 0;
    // Adds one row: label, field, then star and hidden warning icon when the field is marked. It
    // stores the field in `field` and moves `row` on. The label and the line are returned so that
    // the caller can add to the row or hide parts of it; the label is null when `labelText` is
    // empty.
    const auto addRow = [&](const QString& member, const QString& labelText, int maxLength, int digits, Mark mark,
                            Field& field) {
        auto* edit = new QLineEdit(this);
        edit->setObjectName(QStringLiteral("fld") + member + kind.suffix);
        edit->setMaxLength(maxLength);
        // The width is chosen apart from the length limit: the SIRET takes 14 characters but has
        // room for 18 digits.
        edit->setFixedWidth(FieldWidth(edit, digits));
        // The icon is not set here, and SetMissing recognises an unmarked field by that.
        field = {edit, maxLength};
        // textChanged also fires for text set by code, so Fill leads to Changed just as typing
        // does.
        connect(edit, &QLineEdit::textChanged, this, &TiersFields::Changed);
        if (mark != Mark::None) {
            field.missing = new QLabel(this);
            field.missing->setObjectName(QStringLiteral("mnq") + member + kind.suffix);
            field.missing->setPixmap(style()->standardIcon(QStyle::SP_MessageBoxWarning).pixmap(16, 16));
            field.missing->setToolTip(kMissing);
            field.missing->setAccessibleName(kMissing);
            field.missing->hide();
            // Filled: the mark has done its work.
            connect(edit, &QLineEdit::textChanged, field.missing, [missing = field] {
                // This only takes the mark away: a field emptied again stays unmarked until the
                // next MarkMissing.
                if (!LibUtils::TrimBlanks(missing.edit->text()).isEmpty())
                    SetMissing(missing, false);
            });
        }
        QLabel* label = nullptr;
        if (!labelText.isEmpty()) {
            label = new QLabel(labelText, this);
            label->setObjectName(QStringLiteral("lbl") + member + kind.suffix);
            label->setAccessibleName(QString(labelText).remove(QLatin1Char('&')));
            label->setBuddy(edit);
            grid->addWidget(label, row, 0);
        }
        // A field without a label of its own (address lines 2 and 3) is named after the first.
        QString accessible = labelText.isEmpty() ? QStringLiteral("Adresse, ligne ") + member.right(1) : labelText;
        // "N° S&IRET :" becomes "N° SIRET", and the member Adr2, which has no label, becomes
        // "Adresse, ligne 2". Label returns this same text.
        accessible.remove(QStringLiteral(" :")).remove(QLatin1Char('&'));
        edit->setAccessibleName(accessible);
        auto* line = new QHBoxLayout;
        line->setSpacing(FormLayout::Pixels(60, this));
        line->addWidget(edit);
        if (mark != Mark::None) {
            QLabel* star =
                ColouredLabel(QStringLiteral("*"), mark == Mark::Required ? kRequired : kRequiredInFrance, true, this);
            star->setObjectName(QStringLiteral("mrk") + member + kind.suffix);
            star->setAccessibleName(mark == Mark::Required
                                        ? QStringLiteral("Information obligatoire")
                                        : QStringLiteral("Information obligatoire si situé en France"));
            line->addWidget(star);
            line->addWidget(field.missing);
        }
        // The stretch must stay last in the line, as later insertions count back from it.
        line->addStretch();
        grid->addLayout(line, row, 1);
        ++row;
        return std::make_pair(label, line);
    };

    const int wide = 40;
    const Mark franceOnly = Mark::RequiredInFrance;
    const auto addNumber = [&] {
        addRow(kind.isCfi ? QStringLiteral("Num") : QStringLiteral("Siret"),
               kind.isCfi ? QStringLiteral("N° CF&I :") : QStringLiteral("N° S&IRET :"), 14, 18,
               kind.isCfi ? Mark::Required : franceOnly, siret_);
    };
    // The number of a CFI is kept in siret_ like a SIRET, so Fill and Read need no case for it.
    // Only its place, label and mark differ.
    if (kind.isCfi)
        addNumber();
    addRow(QStringLiteral("Nom"), QStringLiteral("&Nom :"), 40, wide, Mark::Required, nom_);
    if (!kind.isCfi) {
        const auto [siretLabel, siretLine] =
            addRow(QStringLiteral("Siret"), QStringLiteral("N° S&IRET :"), 14, 18, franceOnly, siret_);
        (void)siretLabel;
        // The company directory fills the number and the address of a company; a CFI is none.
        directory_ = new DirectoryButton(this, kind.suffix, this);
        // The line holds the field, the star, the icon and the stretch, so count() - 1 is 3: the
        // button lands just before the stretch.
        siretLine->insertWidget(siretLine->count() - 1, directory_);
    }
    // Without a mark when it is not shown, so that no star is left on the row once the label and
    // the field are hidden.
    const auto [rcsLabel, rcsLine] = addRow(QStringLiteral("Rcs"), QStringLiteral("N° RC&S :"), 30, 32,
                                            kind.showRcs ? franceOnly : Mark::None, rcs_);
    if (!kind.showRcs) {
        // Hidden, yet filled and read like the others.
        rcsLabel->hide();
        rcs_.edit->hide();
    }
    addRow(QStringLiteral("Adr1"), QStringLiteral("&Adresse :"), 38, wide, Mark::Required, adr1_);
    addRow(QStringLiteral("Adr2"), QString(), 38, wide, Mark::None, adr2_);
    addRow(QStringLiteral("Adr3"), QString(), 38, wide, Mark::None, adr3_);
    addRow(kind.postalCodeName, QStringLiteral("Code Posta&l :"), 5, 7, Mark::Required, cp_);
    addRow(QStringLiteral("Ville"), QStringLiteral("&Ville :"), 38, wide, Mark::Required, ville_);
    // A country is chosen by its name, or typed as its INSEE code.
    const auto [paysLabel, paysLine] =
        addRow(QStringLiteral("Pays"), QStringLiteral("Pa&ys :"), kCountryLength, 16, Mark::None, pays_);
    // The field is the completer's parent and deletes it in the end. Completion only proposes
    // names: other text can still be typed, and CountryCode judges it.
    auto* countries = new QCompleter(CountryNames::Shared().Names(), pays_.edit);
    countries->setCaseSensitivity(Qt::CaseInsensitive);
    countries->popup()->setAccessibleName(QStringLiteral("Pays proposés"));
    pays_.edit->setCompleter(countries);
    pays_.edit->setToolTip(QStringLiteral("Le nom du pays, ou son code Insee"));
    (void)paysLabel;
    auto* abroad = new QLabel(QStringLiteral("(à renseigner seulement s'il s'agit d'un pays étranger)"), this);
    abroad->setObjectName(QStringLiteral("lblPaysEtranger") + kind.suffix);
    abroad->setAccessibleName(abroad->text());
    // Position 1 is just after the field, ahead of the stretch.
    paysLine->insertWidget(1, abroad);
    auto* insee = new QLabel(QStringLiteral("(Code Insee)"), this);
    insee->setObjectName(QStringLiteral("lblCodeInsee") + kind.suffix);
    insee->setAccessibleName(insee->text());
    grid->addWidget(insee, row++, 0, Qt::AlignTop);
    grid->setColumnStretch(1, 1);
    // `row` is now one past the last row used. Stretching that empty row keeps the fields together
    // at the top when the page is taller.
    grid->setRowStretch(row, 1);
    name_ = nom_.edit;
    isCfi_ = kind.isCfi;
    showRcs_ = kind.showRcs;
}

const TiersFields::Field& TiersFields::FieldOf(Member member) const
{
    switch (member) {
        case Member::Siret: return siret_;
        case Member::Rcs: return rcs_;
        case Member::Adr1: return adr1_;
        case Member::Adr2: return adr2_;
        case Member::Adr3: return adr3_;
        case Member::Cp: return cp_;
        case Member::Ville: return ville_;
        // Leaves the switch for the return below it, which gives every path a result.
        case Member::Pays: break;
    }
    return pays_;
}

QString TiersFields::Text(Member member) const { return FieldOf(member).edit->text(); }

QString TiersFields::Label(Member member) const { return FieldOf(member).edit->accessibleName(); }

// Enters a text as if the user had typed it: within the length limit and with the signal that
// typing sends.
void TiersFields::Type(Member member, const QString& text)
{
    const Field& field = FieldOf(member);
    // With a limit of 5, "1234 6" is first cut to "1234 " and then to "1234". A text that was not
    // cut keeps its trailing blanks.
    QString typed = text.left(field.maxLength);
    // A blank where the text was cut is no part of it.
    while (typed.size() < text.size() && typed.endsWith(QLatin1Char(' ')))
        typed.chop(1);
    // SetText may have raised the limit for a long stored value, so it is put back first.
    field.edit->setMaxLength(field.maxLength);
    field.edit->setText(typed);
    // setText sends textChanged but not textEdited, which is therefore sent by hand.
    emit field.edit->textEdited(typed);
}

QList<QLabel*> TiersFields::RequiredLegends(QWidget* parent)
{
    QLabel* always = ColouredLabel(QStringLiteral("* Information obligatoire"), kRequired, false, parent);
    always->setObjectName(QStringLiteral("lblObligatoire"));
    QLabel* inFrance =
        ColouredLabel(QStringLiteral("* Information obligatoire si situé en France"), kRequiredInFrance, false, parent);
    inFrance->setObjectName(QStringLiteral("lblObligatoireFrance"));
    return {always, inFrance};
}

void TiersFields::SetText(const Field& field, const QString& text)
{
    // The length limit is for typing: a longer stored value is shown whole, not cut.
    field.edit->setMaxLength(std::max<int>(field.maxLength, static_cast<int>(text.size())));
    // The limit must be raised before this, as QLineEdit cuts the text to it. A value of 45
    // characters in an address line limited to 38 sets the limit to 45, and Read gets it back
    // whole.
    field.edit->setText(text);
}

void TiersFields::SetMissing(const Field& field, bool missing)
{
    // A field without a mark, such as the country, is left alone and so keeps the tooltip it was
    // given.
    if (!field.missing)
        return;
    field.missing->setVisible(missing);
    field.edit->setToolTip(missing ? kMissing : QString());
    field.edit->setAccessibleDescription(missing ? kMissing : QString());
}

// Returns the first field to complete in the order of the checks, or null when nothing is missing.
QLineEdit* TiersFields::MarkMissing(const Tiers& t)
{
    // A copy of the caller's party, not an empty one: it keeps whatever has no field here, and the
    // caller's own party is not changed.
    Tiers read = t;
    // Throws on an unknown country, before any mark has been changed.
    Read(read);
    QStringList labels;
    read.ControleInformationsRequises(labels);
    const auto blank = [](const Field& f) { return LibUtils::TrimBlanks(f.edit->text()).isEmpty(); };
    // The check names the address as a whole, so the fields themselves tell which part is blank.
    // One filled line out of three is enough: with only the town blank, only the town is marked.
    const bool noAddressLine = blank(adr1_) && blank(adr2_) && blank(adr3_);
    const bool address = labels.contains(QStringLiteral("Adresse"));
    // In the order of the tab: the number of a CFI comes before its name.
    std::vector<std::pair<const Field*, bool>> checks;
    // The number of a CFI is judged by its field alone, not by the labels.
    if (isCfi_)
        checks.emplace_back(&siret_, blank(siret_));
    checks.emplace_back(&nom_, labels.contains(QStringLiteral("Nom")));
    if (!isCfi_)
        checks.emplace_back(&siret_, labels.contains(QStringLiteral("Siret")));
    checks.emplace_back(&rcs_, labels.contains(QStringLiteral("Rcs")));
    checks.emplace_back(&adr1_, address && noAddressLine);
    checks.emplace_back(&cp_, address && blank(cp_));
    checks.emplace_back(&ville_, address && blank(ville_));
    QLineEdit* first = nullptr;
    for (const auto& [field, missing] : checks) {
        // Called for the complete fields too, which removes the marks of an earlier check.
        SetMissing(*field, missing);
        if (missing && !first)
            first = field->edit;
    }
    return first;
}

void TiersFields::Fill(const Tiers& t)
{
    const Adresse& a = t.Adresse();
    SetText(nom_, t.Nom);
    SetText(siret_, t.Siret);
    SetText(rcs_, t.RCS);
    SetText(adr1_, a.Adr1);
    SetText(adr2_, a.Adr2);
    SetText(adr3_, a.Adr3);
    SetText(cp_, a.CP);
    SetText(ville_, a.Ville);
    const QString country = CountryNames::Shared().NameOf(a.CodePays);
    // -1 gives an empty field, a known code its name and an unknown code its number. CountryCode
    // accepts all three forms, so a country that was not edited can be read back.
    SetText(pays_, a.CodePays == -1 ? QString() : country.isEmpty() ? QString::number(a.CodePays) : country);
}

// The texts are taken as they stand, blanks included; only the country is trimmed and converted.
void TiersFields::Read(Tiers& t) const
{
    // Converted first, so that a bad country leaves the party as it was.
    const qint16 codePays = CountryCode(pays_.edit->text());
    Adresse& a = t.Adresse();
    t.Nom = nom_.edit->text();
    t.Siret = siret_.edit->text();
    t.RCS = rcs_.edit->text();
    a.Adr1 = adr1_.edit->text();
    a.Adr2 = adr2_.edit->text();
    a.Adr3 = adr3_.edit->text();
    a.CP = cp_.edit->text();
    a.Ville = ville_.edit->text();
    a.CodePays = codePays;
}

} // namespace pivaro
