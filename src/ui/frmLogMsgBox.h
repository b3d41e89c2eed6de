#pragma once
#include "base/UserInterface.h"

#include <QDialog>

class QLabel;
class QPlainTextEdit;
class QPushButton;

namespace pivaro {

// The log message box: a message with the icon of its level and, on demand,
// the error's trace.
class frmLogMsgBox : public QDialog
{
    Q_OBJECT
public:
    using Level = UserInterface::Level;

    explicit frmLogMsgBox(QWidget* parent = nullptr);

    // Shows the box modally; returns when it is closed.
    static void ShowMessage(const QString& message, const QString& trace, Level level, QWidget* parent = nullptr);

    // Fills the box and lays it out collapsed, without showing it.
    void Prepare(const QString& message, const QString& trace, Level level);
    bool TraceExpanded() const { return traceExpanded_; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // The selected part of the message, or all of it, to the clipboard.
    void CopyMessage();
    void butTrace_Click();
    void SetTraceExpanded(bool expanded);

    QLabel* imgLevel;
    QLabel* lblMessage;
    QPushButton* butOk;
    QPushButton* butTrace;
    QPlainTextEdit* fldTrace;
    bool traceExpanded_ = false;
};

} // namespace pivaro
