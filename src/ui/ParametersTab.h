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
    // Stores the four values; the folder without its final separator. Does
    // nothing when they were never loaded: empty fields are no values.
    void SaveParams();
    // Creates the XML folder when it can, then checks the folder and the suffix,
    // telling the user what is wrong; true when both are good.
    bool CheckParams();

private:
    FolderBrowser* xmlFolder_;
    QLineEdit* suffix_;
    QLineEdit* viewer_;
    QLineEdit* referentiel_;
    QLineEdit* annuaire_;
    bool loaded_ = false;
};

} // namespace pivaro
