/*
 * Builds a fixed frame once in the constructor and fills it anew for each run. Show clears the old
 * content, keeps the paths that the links open later, creates the party links, then the file rows
 * cut to the width available, and ends in Relayout, which sizes the list and emits Resized.
 * OfferConvertAgain has to come after Show, because Show starts with Clear, which hides that
 * button. Clicks on a party or on a registered statement leave as signals, while folders and the
 * summary page are opened from here through UserInterface.
 */
#include "ui/ConversionResults.h"

#include "base/LibErrors.h"
#include "base/UserInterface.h"
#include "model/Tiers.h"
#include "ui/LinkLabel.h"
#include "ui/UiIcons.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

namespace pivaro {

namespace {

// Rows shown at once before the list scrolls.
constexpr int kVisibleRows = 6;
constexpr int kIconSize = 16;

// takeAt only detaches an item, and the widget still belongs to its parent, so both are deleted.
// Deleting a row takes its labels, links and inner layouts with it, at once: no pointer to them
// may be kept across Clear.
void ClearLayout(QVBoxLayout* layout)
{
    while (QLayoutItem* item = layout->takeAt(0)) {
        delete item->widget();
        delete item;
    }
}

QLabel* IconLabel(const QIcon& icon, const QString& meaning, QWidget* parent)
{
    auto* label = new QLabel(parent);
    label->setPixmap(icon.pixmap(kIconSize, kIconSize));
    label->setFixedSize(kIconSize, kIconSize);
    // The label has only a picture, so the accessible name is what tells a screen reader whether
    // the file was converted.
    label->setAccessibleName(meaning);
    return label;
}

} // namespace

ConversionResults::ConversionResults(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("boxResultats"));
    setAccessibleName(QStringLiteral("Résultat de la conversion"));

    // Created without a parent: setWidget below hands it to the scroll area, which then owns it.
    rowsBox_ = new QWidget;
    rowsBox_->setObjectName(QStringLiteral("boxFichiers"));
    rowsBox_->setAccessibleName(QStringLiteral("Fichiers de la conversion"));
    rowsLayout_ = new QVBoxLayout(rowsBox_);
    rowsLayout_->setContentsMargins(0, 0, 0, 0);
    rowsLayout_->setSpacing(2);
    rows_ = new QScrollArea(this);
    rows_->setObjectName(QStringLiteral("lstFichiers"));
    rows_->setAccessibleName(rowsBox_->accessibleName());
    rows_->setFrameShape(QFrame::NoFrame);
    rows_->setWidgetResizable(true);
    rows_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    rows_->setWidget(rowsBox_);
    // The rows are shortened to the window's width: they do not widen it.
    rows_->setSizePolicy(QSizePolicy::Ignored, rows_->sizePolicy().verticalPolicy());

    partiesBox_ = new QWidget(this);
    partiesBox_->setObjectName(QStringLiteral("boxACompleter"));
    partiesBox_->setAccessibleName(QStringLiteral("Informations à compléter"));
    partiesLayout_ = new QVBoxLayout(partiesBox_);
    partiesLayout_->setContentsMargins(0, 0, 0, 0);
    partiesLayout_->setSpacing(2);

    lblOpenXmlFolder_ = new LinkLabel(QStringLiteral("Ouvrir le dossier des fichiers PES"), this);
    lblOpenXmlFolder_->setObjectName(QStringLiteral("lblOpenXmlFolder"));
    lblOpenLogFolder_ = new LinkLabel(QStringLiteral("Ouvrir le dossier des rapports"), this);
    lblOpenLogFolder_->setObjectName(QStringLiteral("lblOpenLogFolder"));
    butConvertAgain_ = new QPushButton(QStringLiteral("Convertir à nouveau"), this);
    butConvertAgain_->setObjectName(QStringLiteral("butConvertAgain"));
    butConvertAgain_->setAccessibleName(butConvertAgain_->text());
    // Keeps Enter, pressed elsewhere in a dialog, from starting a new conversion through this
    // button.
    butConvertAgain_->setAutoDefault(false);
    butConvertAgain_->hide();

    auto* folders = new QHBoxLayout;
    folders->setSpacing(16);
    folders->addWidget(lblOpenXmlFolder_);
    folders->addWidget(lblOpenLogFolder_);
    folders->addStretch();
    folders->addWidget(butConvertAgain_);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(6);
    layout->addWidget(rows_);
    layout->addWidget(partiesBox_);
    layout->addLayout(folders);

    // Connected once for the widget's life: the lambdas read the folder members at the time of the
    // click, so they follow the latest Show.
    connect(lblOpenXmlFolder_, &LinkLabel::Clicked, this,
            [this] { OpenFolder(QStringLiteral("frmConversion.lblOpenXmlFolder_Click"), pesFolder_); });
    connect(lblOpenLogFolder_, &LinkLabel::Clicked, this,
            [this] { OpenFolder(QStringLiteral("frmConversion.lblOpenLogFolder_Click"), reportsFolder_); });
    connect(butConvertAgain_, &QPushButton::clicked, this, &ConversionResults::ConvertAgain);
    Clear();
}

// Any type without a case of its own is worded as a supplier. A CFI named " Nord " gives
// "Compléter le CFI Nord…", and a blank name leaves no double space before the ellipsis.
QString ConversionResults::CompleteText(const PartyToComplete& party)
{
    QString kind;
    switch (party.typTiers) {
        case TypTiersEmetteur: kind = QStringLiteral("l'émetteur"); break;
        case TypTiersCollectivite: kind = QStringLiteral("la collectivité"); break;
        case TypTiersCFI: kind = QStringLiteral("le CFI"); break;
        default: kind = QStringLiteral("le fournisseur"); break;
    }
    const QString name = party.Nom.trimmed().isEmpty() ? QString() : QLatin1Char(' ') + party.Nom.trimmed();
    return QStringLiteral("Compléter ") + kind + name + QChar(0x2026);
}

// The plural starts at 2, as French has it: 0 and 1 both give "facture".
QString ConversionResults::TotalsText(const FileOutcome& file)
{
    return QString::number(file.Factures)
           + (file.Factures > 1 ? QStringLiteral(" factures, ") : QStringLiteral(" facture, ")) + file.TotalTTC.French()
           + QStringLiteral(" TTC");
}

QString ConversionResults::RowText(const FileOutcome& file)
{
    if (file.Converted)
        return file.Name + QStringLiteral(" : converti");
    return file.Name + QStringLiteral(" : non converti")
           + (file.Reason.isEmpty() ? QString() : QStringLiteral(". ") + file.Reason);
}

// Leaves the stored paths as they are, since the links that use them are hidden and Show sets them
// again. Resized is not emitted here.
void ConversionResults::Clear()
{
    ClearLayout(rowsLayout_);
    ClearLayout(partiesLayout_);
    butConvertAgain_->hide();
    hide();
}

void ConversionResults::Show(const ConversionOutcome& outcome, const QString& pesFolder, const QString& reportsFolder)
{
    Clear();
    pesFolder_ = pesFolder;
    reportsFolder_ = reportsFolder;
    summaryFile_ = outcome.SummaryFile;
    for (const PartyToComplete& party : outcome.Parties) {
        auto* link = new LinkLabel(CompleteText(party), partiesBox_);
        link->setObjectName(QStringLiteral("lblCompleter"));
        // The party is captured by copy, because the click comes long after Show has returned and
        // `outcome` may be gone by then.
        connect(link, &LinkLabel::Clicked, this, [this, party] { emit CompleteParty(party); });
        partiesLayout_->addWidget(link);
    }
    // Decided before the width is measured below: a layout leaves hidden widgets out of its size
    // hint, so an empty box must not count and a filled one must.
    partiesBox_->setVisible(!outcome.Parties.isEmpty());
    // The rows are shortened to the width the box will have: its own, or what its links need.
    layout()->invalidate();
    const int available = qMax(width(), layout()->sizeHint().width());
    for (const FileOutcome& file : outcome.Files) {
        auto* row = new QWidget(rowsBox_);
        row->setObjectName(QStringLiteral("rowFichier"));
        auto* lines = new QVBoxLayout(row);
        lines->setContentsMargins(0, 0, 0, 0);
        lines->setSpacing(0);
        auto* line = new QHBoxLayout;
        line->setSpacing(6);
        lines->addLayout(line);
        line->addWidget(IconLabel(file.Converted ? UiIcons::Succeeded() : UiIcons::Failed(),
                                  file.Converted ? QStringLiteral("Converti") : QStringLiteral("Non converti"), row));
        // The summary's link keeps its room on the line; the file's text takes what is left,
        // and the totals of a converted file go on a line of their own beneath.
        int textWidth = available - kIconSize - 24;
        // These stay null unless the file calls for them. They are created before the text,
        // although placed after it, because their widths decide how much of the text can be shown.
        QLabel* totals = nullptr;
        LinkLabel* summary = nullptr;
        if (file.Converted) {
            totals = new QLabel(TotalsText(file), row);
            totals->setObjectName(QStringLiteral("lblTotaux"));
            totals->setTextFormat(Qt::PlainText);
            totals->setAccessibleName(totals->text());
            // Indented by the icon and the gap after it, 16 + 6 = 22 pixels, so that the totals
            // start under the file's text.
            totals->setContentsMargins(kIconSize + line->spacing(), 0, 0, 0);
            if (!summaryFile_.isEmpty()) {
                summary = new LinkLabel(QStringLiteral("Récapitulatif"), row);
                summary->setObjectName(QStringLiteral("lblRecapitulatif"));
                summary->setAccessibleName(QStringLiteral("Récapitulatif de ") + file.Name);
                summary->setToolTip(QStringLiteral("Ouvre dans le navigateur les factures et les totaux des fichiers "
                                                   "PES de cette conversion"));
                connect(summary, &LinkLabel::Clicked, this, [this] { lblRecapitulatif_Click(); });
                // With 400 pixels available the text starts from 400 - 16 - 24 = 360. A link 80
                // pixels wide and the gap of 6 leave it 274.
                textWidth -= summary->sizeHint().width() + line->spacing();
            }
        }
        LinkLabel* registered = nullptr;
        // An id of -1 means that no earlier statement was found. Only a file that was not
        // converted gets this link, so a row never holds both links.
        if (!file.Converted && file.AlreadyConvertedId != -1) {
            registered = new LinkLabel(QStringLiteral("Voir le relevé déjà converti"), row);
            registered->setObjectName(QStringLiteral("lblVoirReleve"));
            registered->setAccessibleName(QStringLiteral("Voir le relevé déjà converti dont ") + file.Name
                                          + QStringLiteral(" est une copie"));
            registered->setToolTip(QStringLiteral("Ouvre le registre des relevés convertis sur ce relevé"));
            connect(registered, &LinkLabel::Clicked, this,
                    [this, id = file.AlreadyConvertedId] { emit ShowRegistered(id); });
            textWidth -= registered->sizeHint().width() + line->spacing();
        }
        const QString full = RowText(file);
        auto* text = new QLabel(row);
        text->setObjectName(QStringLiteral("lblFichier"));
        // File names and reasons are shown as they are: with automatic detection, a text that
        // looks like markup would be rendered as rich text.
        text->setTextFormat(Qt::PlainText);
        // One line each: a long reason keeps its start, and is told whole on demand.
        const QString shown = text->fontMetrics().elidedText(full, Qt::ElideRight, textWidth);
        text->setText(shown);
        // The tooltip is there only when something was cut, while the accessible name has the
        // whole text in either case.
        text->setToolTip(shown == full ? QString() : full);
        text->setAccessibleName(full);
        // The stretch gives the text all the spare room, which pushes the links to the right edge
        // of the row.
        line->addWidget(text, 1);
        if (summary)
            line->addWidget(summary);
        if (registered)
            line->addWidget(registered);
        if (totals)
            lines->addWidget(totals);
        rowsLayout_->addWidget(row);
    }
    rows_->setVisible(!outcome.Files.isEmpty());
    show();
    Relayout();
}

void ConversionResults::OfferConvertAgain()
{
    butConvertAgain_->show();
    Relayout();
}

// Called whenever the content changes height. The list gets a fixed height, the layout is
// recomputed with it, and only then is the widget's own size hint read. The width is kept, and
// Resized lets the owner adapt.
void ConversionResults::Relayout()
{
    // The first rows whole; a converted file's row holds a second line, its totals.
    int height = 0;
    // Adds up the real height of up to six rows, each with the spacing of 2 below it: three rows
    // of 20 pixels give 66. From the seventh row on, the list scrolls.
    for (int i = 0; i < qMin(rowsLayout_->count(), kVisibleRows); ++i)
        height += rowsLayout_->itemAt(i)->sizeHint().height() + rowsLayout_->spacing();
    rows_->setFixedHeight(height);
    // Without this the size hint read on the next line could still be the one from before the new
    // list height.
    layout()->activate();
    resize(width(), sizeHint().height());
    emit Resized();
}

void ConversionResults::lblRecapitulatif_Click()
{
    Step step("frmConversion.lblRecapitulatif_Click");
    ShowingError(step, [&] {
        step = 10; UserInterface::Installed().OpenDocument(summaryFile_);
    });
}

// Shared by both folder links; `routine` is the name given to Step, so that an error shown by
// ShowingError can be told apart by link.
void ConversionResults::OpenFolder(const QString& routine, const QString& folder)
{
    Step step(routine);
    ShowingError(step, [&] {
        step = 10; UserInterface::Installed().OpenFolder(folder);
    });
}

} // namespace pivaro
