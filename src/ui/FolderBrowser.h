#pragma once
#include <QString>
#include <QWidget>
#include <functional>

class QLineEdit;
class QToolButton;

namespace pivaro {

// A one-line folder field with a small button that opens the system's folder
// dialog. The text box's own Qt properties (enabled, read-only, font,
// colours, selection) stand for the control's.
class FolderBrowser : public QWidget
{
    Q_OBJECT
public:
    // Asks the user for a folder; an empty text when cancelled.
    using FolderDialog = std::function<QString(QWidget* owner, const QString& title)>;

    explicit FolderBrowser(QWidget* parent = nullptr);

    QString text() const;
    void setText(const QString& text);
    QLineEdit* TextBox() const { return txtFolder; }
    // Replaces the system's dialog (tests answer it themselves).
    void SetFolderDialog(FolderDialog dialog) { folderDialog_ = std::move(dialog); }
    // The browse button's click: the dialog, then its folder in the text box.
    void Browse();
    void Refresh();

    // The system's folder dialog: folders only, starting at the desktop.
    static QString SystemFolderDialog(QWidget* owner, const QString& title);

signals:
    // The text changed: typed, chosen in the dialog or set.
    void Change();

protected:
    void resizeEvent(QResizeEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void LayoutParts();

    QLineEdit* txtFolder;
    QToolButton* cmdBrowse;
    FolderDialog folderDialog_ = &SystemFolderDialog;
};

} // namespace pivaro
