#include "ui/ParametersTab.h"

#include "app/Parameters.h"
#include "base/LibErrors.h"
#include "base/LibUtils.h"
#include "base/UserInterface.h"
#include "store/Connection.h"
#include "ui/FolderBrowser.h"
#include "ui/FormLayout.h"

#include <QLabel>
#include <QLineEdit>

namespace pivaro {

namespace {

const QString kCaption = QStringLiteral("Mauvais paramétrage");

} // namespace

ParametersTab::ParametersTab(QWidget* parent) : QWidget(parent)
{
    const char* texts[] = {"Dossier cible où produire le XML :", "Suffixer les fichiers convertis par :",
                           "Visualiser les rapports de conversion avec : ", "Référentiel utilisé :"};
    const char* names[] = {"Dossier cible du XML", "Suffixe des fichiers convertis",
                           "Visualiseur des rapports de conversion", "Référentiel utilisé"};
    for (int i = 0; i < 4; ++i) {
        labels_[i] = new QLabel(QString::fromUtf8(texts[i]), this);
        labels_[i]->setObjectName(QStringLiteral("lbl_param(%1)").arg(i));
        labels_[i]->setAccessibleName(labels_[i]->text().trimmed());
    }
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
    QWidget* fields[] = {xmlFolder_, suffix_, viewer_, referentiel_};
    for (int i = 0; i < 4; ++i) {
        fields[i]->setAccessibleName(QString::fromUtf8(names[i]));
        labels_[i]->setBuddy(fields[i]);
    }
    xmlFolder_->TextBox()->setAccessibleName(xmlFolder_->accessibleName());
}

void ParametersTab::PlaceControls(const FormLayout& layout, const QPoint& pageOrigin)
{
    xmlFolder_->setGeometry(layout.Rect(3900, 1200, 5055, 375).translated(-pageOrigin));
    suffix_->setGeometry(layout.Rect(3900, 2160, 1695, 375).translated(-pageOrigin));
    viewer_->setGeometry(layout.Rect(3900, 3000, 5055, 375).translated(-pageOrigin));
    referentiel_->setGeometry(layout.Rect(3900, 3840, 5055, 375).translated(-pageOrigin));
    // Each label runs from its place to the field on its right.
    const int tops[] = {1320, 2280, 3120, 3960};
    for (int i = 0; i < 4; ++i)
        layout.PlaceWrapped(labels_[i], layout.Rect(660, tops[i], 3900 - 660 - 90, 255).translated(-pageOrigin));
}

void ParametersTab::LoadParams()
{
    Step step("frmAdministration.LoadParams");
    WithTrace(step, [&] {
        const Parameters parameters;
        step = 10; xmlFolder_->setText(parameters.XmlFolder());
        step = 20; suffix_->setText(parameters.CsvSuffix());
        step = 30; viewer_->setText(parameters.LogViewer());
        referentiel_->setText(Connection::Shared().ReferenceName());
        referentiel_->setCursorPosition(0);
        step = 40; loaded_ = true;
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
        step = 20; parameters.SetXmlFolder(xmlFolder_->text());
        step = 30; parameters.SetCsvSuffix(suffix_->text());
        step = 40; parameters.SetLogViewer(viewer_->text());
    });
}

bool ParametersTab::CheckParams()
{
    if (!loaded_)
        return true;
    UserInterface& ui = UserInterface::Installed();
    if (!Parameters::PrepareXmlFolder(xmlFolder_->text())) {
        ui.ShowMessage(QStringLiteral("Le dossier spécifié pour le XML n'existe pas, veuillez en saisir un valide."),
                       UserInterface::Icon::Warning, kCaption);
        return false;
    }
    if (!Parameters::IsValidSuffix(suffix_->text())) {
        ui.ShowMessage(QStringLiteral("Le suffixe des fichiers convertis n'est pas valide.") + kCrLf
                           + QStringLiteral("Un nom de fichier ne peut contenir l'un des caratères suivants : ")
                           + Parameters::ForbiddenSuffixCharacters(),
                       UserInterface::Icon::Critical, kCaption);
        return false;
    }
    return true;
}

} // namespace pivaro
