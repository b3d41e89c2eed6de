#pragma once
#include <QWidget>

class QLabel;
class QToolButton;

namespace pivaro {

class LinkLabel;

// The main menu: convert, administer, help, quit, and the About box. Opened
// as the program's window (ProgramWindow), its end closes the database.
class frmMain : public QWidget
{
    Q_OBJECT
public:
    explicit frmMain(QWidget* parent = nullptr);
    ~frmMain() override;

    // The user guide in the program folder: "pivaro.chm" on Windows when it
    // is there, else "pivaro.html"; an installed program's guide otherwise.
    static QString HelpFile();

signals:
    // Once, when the window is closed or destroyed.
    void Terminated();

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void butConvert_Click();
    void butAdmin_Click();
    void butHelp_Click();
    void butQuit_Click();
    void lblAbout_Click();
    void Form_Terminate();
    // The notice under the buttons while the database lacks its issuer or its public body.
    void RefreshFirstStart();
    void OpenAdministrationOn(qint32 typTiers);

    QToolButton* butConvert;
    QToolButton* butAdmin;
    QToolButton* butHelp;
    QToolButton* butQuit;
    LinkLabel* lblAbout;
    QLabel* lblPremierLancement;
    LinkLabel* lblParamEmetteur;
    LinkLabel* lblParamCollectivite;
    bool terminated_ = false;
};

} // namespace pivaro
