#pragma once
#include <QDialog>
#include <QString>

class QLabel;
class QPushButton;

namespace pivaro {

class LinkLabel;

// The About box: the program's name and version, its maker, a mail link, a
// link to the licences of the program and of what it ships.
class frmAbout : public QDialog
{
    Q_OBJECT
public:
    // What the box shows; by default the build's version and maker's texts.
    struct Info
    {
        QString productName;
        int major = 0;
        int minor = 0;
        int revision = 0;
        QString makerName, makerStreet, makerTown, makerPhone, makerFax, makerMail, makerMailLink;

        static Info OfThisBuild();
    };

    explicit frmAbout(QWidget* parent = nullptr, const Info& info = Info::OfThisBuild());

    // Product name, a blank, then major.minor.revision as plain integers.
    static QString VersionLine(const Info& info);

private:
    void Form_Load();
    void lblMail_Click();
    void lblLicences_Click();

    Info info_;
    QLabel* lbl_NomApp;
    QLabel* lbl_company;
    QLabel* Label3;
    QLabel* Label4;
    QLabel* Label5;
    QLabel* Label6;
    LinkLabel* lblMail;
    LinkLabel* lblLicences;
    QLabel* Image1;
    QPushButton* cmdOK;
};

} // namespace pivaro
