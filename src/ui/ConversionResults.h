#pragma once
#include "app/ConversionOutcome.h"

#include <QList>
#include <QString>
#include <QWidget>

class QLabel;
class QPushButton;
class QScrollArea;
class QVBoxLayout;

namespace pivaro {

class LinkLabel;

// Under the summary of a run: one row per statement (an icon and its text,
// the reason of a failure; for a converted one its invoices, their total and
// a link to the run's summary page), a link to complete each party that made a
// statement fail, the links to the PES and report folders, and "Convertir à
// nouveau" once the parties were completed.
class ConversionResults : public QWidget
{
    Q_OBJECT
public:
    explicit ConversionResults(QWidget* parent = nullptr);

    // Shows what the run did; `pesFolder` and `reportsFolder` open from their links.
    void Show(const ConversionOutcome& outcome, const QString& pesFolder, const QString& reportsFolder);
    // Nothing shown.
    void Clear();
    // Offers "Convertir à nouveau" (after the parties were completed).
    void OfferConvertAgain();

    // "Compléter le fournisseur X…" and its kin.
    static QString CompleteText(const PartyToComplete& party);
    // One statement's row: "releve.csv : converti", "releve.csv : non converti. <reason>".
    static QString RowText(const FileOutcome& file);
    // What a converted statement's PES file holds: "4 factures, 1 623,61 € TTC".
    static QString TotalsText(const FileOutcome& file);

signals:
    void CompleteParty(const PartyToComplete& party);
    // The register's row that refused a file, to be shown.
    void ShowRegistered(qint64 id);
    void ConvertAgain();
    // The shown content changed its height.
    void Resized();

private:
    void OpenFolder(const QString& routine, const QString& folder);
    void lblRecapitulatif_Click();
    void Relayout();

    QScrollArea* rows_;
    QWidget* rowsBox_;
    QVBoxLayout* rowsLayout_;
    QWidget* partiesBox_;
    QVBoxLayout* partiesLayout_;
    LinkLabel* lblOpenXmlFolder_;
    LinkLabel* lblOpenLogFolder_;
    QPushButton* butConvertAgain_;
    QString pesFolder_;
    QString reportsFolder_;
    QString summaryFile_;
};

} // namespace pivaro
