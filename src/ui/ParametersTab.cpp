/*
 * Lays out a grid of labelled fields, fills them from the stored parameters and the shared
 * connection, and writes back what the user changed. LoadParams comes first: it keeps a copy of
 * each editable text, and CheckParams and SaveParams compare the fields with those copies. Before
 * a load, CheckParams accepts everything and SaveParams writes nothing. SaveParams shows no
 * message about a bad value, so CheckParams belongs before it.
 */
#include "ui/ParametersTab.h"

#include "app/Parameters.h"
#include "base/LibErrors.h"
#include "base/LibUtils.h"
#include "base/UserInterface.h"
#include "store/Connection.h"
#include "ui/FolderBrowser.h"
#include "ui/FormLayout.h"

#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <iterator>

namespace pivaro {

namespace {

const QString kCaption = QStringLiteral("Mauvais paramétrage");

} // namespace

// The fields are created before the table that points to them. Their order of creation is also
// Qt's default Tab order, so it follows the rows from top to bottom.
ParametersTab::ParametersTab(QWidget* parent) : QWidget(parent)
{
    xmlFolder_ = new FolderBrowser(this);
    xmlFolder_->setObjectName(QStringLiteral("fbParamXmlFolder"));
    suffix_ = new QLineEdit(this);
    suffix_->setObjectName(QStringLiteral("fldParamSuffix"));
    suffix_->setMaxLength(20);
    viewer_ = new QLineEdit(this);
    viewer_->setObjectName(QStringLiteral("fldParamViewer"));
    viewer_->setMaxLength(255);
    // The file or the server is chosen where the program is installed, not here.
    referentiel_ = new QLineEdit(this);
    referentiel_->setObjectName(QStringLiteral("fldParamReferentiel"));
    referentiel_->setReadOnly(true);
    annuaire_ = new QLineEdit(this);
    annuaire_->setObjectName(QStringLiteral("fldParamAnnuaireUrl"));
    annuaire_->setMaxLength(255);
    annuaire_->setToolTip(QStringLiteral("Vide : les boutons « Rechercher dans l'annuaire… » sont masqués"));

    // One entry per row, from top to bottom. The position also numbers the label's object name, so
    // an entry put in the middle renames the labels after it.
    const struct
    {
        QWidget* field;
        const char* label;
        const char* name;
        int widthTwips;
        int spaceAboveTwips; // between this field and the one above it
    } rows[] = {
        {xmlFolder_, "Dossier cible où produire le &XML :", "Dossier cible du XML", 5055, 0},
        {suffix_, "&Suffixer les fichiers convertis par :", "Suffixe des fichiers convertis", 1695, 585},
        {viewer_, "Visualiser les rapports de conversion &avec : ", "Visualiseur des rapports de conversion", 5055,
         465},
        {referentiel_, "Référen&tiel utilisé :", "Référentiel utilisé", 5055, 465},
        {annuaire_, "Adresse de l'a&nnuaire des entreprises :", "Adresse de l'annuaire des entreprises", 5055, 465}};
    // The design's places, counted from the corner of the page below the tabs.
    auto* grid = new QGridLayout(this);
    grid->setContentsMargins(FormLayout::Pixels(630, this), FormLayout::Pixels(825, this), 0, 0);
    grid->setHorizontalSpacing(FormLayout::Pixels(90, this));
    grid->setVerticalSpacing(0);
    // 3900 - 660 - 90 = 3150 twips, 210 pixels at 96 dpi; the last 90 is the horizontal spacing
    // that follows the column.
    grid->setColumnMinimumWidth(0, FormLayout::Pixels(3900 - 660 - 90, this));
    int gridRow = 0;
    for (int i = 0; i < static_cast<int>(std::size(rows)); ++i) {
        const auto& row = rows[i];
        // The gaps differ, so each is an empty grid row of its own while the grid's vertical
        // spacing stays 0. The first field is in row 0, the second in row 2 below a gap of 585
        // twips (39 pixels at 96 dpi), the fifth in row 8.
        if (row.spaceAboveTwips > 0)
            grid->setRowMinimumHeight(gridRow++, FormLayout::Pixels(row.spaceAboveTwips, this));
        auto* label = new QLabel(QString::fromUtf8(row.label), this);
        label->setObjectName(QStringLiteral("lbl_param(%1)").arg(i));
        // Screen readers get the label without its mnemonic mark or end blank; text() returns a
        // copy, so the label shown keeps its "&".
        label->setAccessibleName(label->text().remove(QLatin1Char('&')).trimmed());
        // The letter after "&" acts as a shortcut only when the label has a buddy to give the
        // focus to.
        label->setBuddy(row.field);
        row.field->setAccessibleName(QString::fromUtf8(row.name));
        // Comes before the suffix's branch, which reads this least width back as its maximum.
        FormLayout::SetDesignSize(row.field, row.widthTwips, 375);
        // Each label level with its field.
        grid->addWidget(label, gridRow, 0, Qt::AlignVCenter);
        if (row.field == suffix_) {
            // Twenty characters at most: it keeps its width.
            suffix_->setMaximumWidth(suffix_->minimumWidth());
            grid->addWidget(suffix_, gridRow, 1, Qt::AlignLeft | Qt::AlignVCenter);
        } else {
            // A path: the wider the window, the more of it is seen.
            row.field->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
            grid->addWidget(row.field, gridRow, 1);
        }
        ++gridRow;
    }
    // Right of the fields, the design's margin to the tab control's edge (less the spacing before it and the
    // page's frame); more room goes to the fields, more height below them.
    grid->setColumnMinimumWidth(2, FormLayout::Pixels(11595 - 8955 - 90 - 90, this));
    grid->setColumnStretch(1, 1);
    // After the loop gridRow is 9, an empty row below the last field; it takes all the spare
    // height, so the rows above stay together.
    grid->setRowStretch(gridRow, 1);
    // The inner text box is a widget of its own and needs the name too. This follows the loop,
    // which is where the folder control gets its name.
    xmlFolder_->TextBox()->setAccessibleName(xmlFolder_->accessibleName());
}

void ParametersTab::LoadParams()
{
    Step step("frmAdministration.LoadParams");
    WithTrace(step, [&] {
        const Parameters parameters;
        step = 10; xmlFolder_->setText(parameters.XmlFolder());
        step = 20; suffix_->setText(parameters.CsvSuffix());
        step = 30; viewer_->setText(parameters.LogViewer());
        annuaire_->setText(parameters.AnnuaireUrl());
        referentiel_->setText(Connection::Shared().ReferenceName());
        // setText leaves the cursor at the end; moving it to 0 shows the beginning of a name
        // longer than the field.
        referentiel_->setCursorPosition(0);
        // A read that throws above leaves loaded_ false on a first load, so that SaveParams can't
        // store half-filled fields.
        step = 40; loaded_ = true;
        // The copies come from the fields, not from the parameters, because a field may alter what
        // it is given. A stored suffix of 25 characters is cut to 20 by the field's maximum
        // length; the copy holds the same 20, so the cut doesn't count as a change by the user.
        loadedXmlFolder_ = xmlFolder_->text();
        loadedSuffix_ = suffix_->text();
        loadedViewer_ = viewer_->text();
        loadedAnnuaire_ = annuaire_->text();
    });
}

void ParametersTab::SaveParams()
{
    Step step("frmAdministration.SaveParams");
    WithTrace(step, [&] {
        step = 10;
        if (!loaded_)
            return;
        Parameters parameters;
        step = 20;
        if (xmlFolder_->text() != loadedXmlFolder_)
            parameters.SetXmlFolder(xmlFolder_->text());
        step = 30;
        if (suffix_->text() != loadedSuffix_)
            parameters.SetCsvSuffix(suffix_->text());
        step = 40;
        if (viewer_->text() != loadedViewer_)
            parameters.SetLogViewer(viewer_->text());
        step = 50;
        if (annuaire_->text() != loadedAnnuaire_)
            parameters.SetAnnuaireUrl(annuaire_->text());
    });
}

// Stops at the first bad value, so the user sees one message at a time. The viewer is not checked.
bool ParametersTab::CheckParams()
{
    if (!loaded_)
        return true;
    UserInterface& ui = UserInterface::Installed();
    // The comparison stands first so that an unchanged folder never reaches PrepareXmlFolder,
    // which may create it.
    if (xmlFolder_->text() != loadedXmlFolder_ && !Parameters::PrepareXmlFolder(xmlFolder_->text())) {
        ui.ShowMessage(QStringLiteral("Le dossier spécifié pour le XML n'existe pas, veuillez en saisir un valide."),
                       UserInterface::Icon::Warning, kCaption);
        return false;
    }
    if (suffix_->text() != loadedSuffix_ && !Parameters::IsValidSuffix(suffix_->text())) {
        ui.ShowMessage(QStringLiteral("Le suffixe des fichiers convertis n'est pas valide.") + kCrLf
                           + QStringLiteral("Un nom de fichier ne peut contenir l'un des caratères suivants : ")
                           + Parameters::ForbiddenSuffixCharacters(),
                       UserInterface::Icon::Critical, kCaption);
        return false;
    }
    // An address changed to an empty text is also passed to the check; the message tells the user
    // that empty is allowed.
    if (annuaire_->text() != loadedAnnuaire_ && !Parameters::IsValidAnnuaireUrl(annuaire_->text())) {
        ui.ShowMessage(QStringLiteral("L'adresse de l'annuaire des entreprises n'est pas valide : elle commence par "
                                      "https:// (ou http://) suivi du nom du serveur. Laissez-la vide pour ne pas "
                                      "utiliser l'annuaire."),
                       UserInterface::Icon::Warning, kCaption);
        annuaire_->setFocus();
        return false;
    }
    return true;
}

} // namespace pivaro
