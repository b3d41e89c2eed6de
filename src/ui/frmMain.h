#pragma once
#include <QWidget>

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

    QToolButton* butConvert;
    QToolButton* butAdmin;
    QToolButton* butHelp;
    QToolButton* butQuit;
    LinkLabel* lblAbout;
    bool terminated_ = false;
};

} // namespace pivaro
