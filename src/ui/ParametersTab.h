#pragma once
#include <QString>
#include <QWidget>

class QLineEdit;

namespace pivaro {

class FolderBrowser;

// The tab of the parameters: XML folder, suffix of converted files, report
// viewer, the company directory's address; and, read only, the reference
// database in use.
class ParametersTab : public QWidget
{
public:
    explicit ParametersTab(QWidget* parent = nullptr);

    void LoadParams();
    // Stores each of the four values that the user changed since LoadParams,
    // the folder without its final separator: a value left as it was is not
    // written, so that a default stays a default (the output folder of a
    // desk, which another desk's path would replace). Does nothing when they
    // were never loaded: empty fields are no values.
    void SaveParams();
    // Creates the XML folder when it can, then checks the folder, the suffix and
    // the directory's address, telling the user what is wrong; true when all
    // are good. A value left as it was is not checked.
    bool CheckParams();

private:
    FolderBrowser* xmlFolder_;
    QLineEdit* suffix_;
    QLineEdit* viewer_;
    QLineEdit* referentiel_;
    QLineEdit* annuaire_;
    bool loaded_ = false;
    // The texts as LoadParams put them in the fields.
    QString loadedXmlFolder_;
    QString loadedSuffix_;
    QString loadedViewer_;
    QString loadedAnnuaire_;
};

} // namespace pivaro
