#pragma once
#include <QString>
#include <QStringList>
#include <QWidget>
#include <functional>

class QCompleter;
class QLineEdit;
class QMimeData;
class QStringListModel;
class QToolButton;

namespace pivaro {

// A one-line folder field with a small button that opens the system's folder
// dialog. The text box's own Qt properties (enabled, read-only, font,
// colours, selection) stand for the control's. Folder names are completed as
// they are typed; a folder dropped on the field replaces its text.
class FolderBrowser : public QWidget
{
    Q_OBJECT
public:
    // Asks the user for a folder, starting at `start`; an empty text when cancelled.
    using FolderDialog = std::function<QString(QWidget* owner, const QString& title, const QString& start)>;

    explicit FolderBrowser(QWidget* parent = nullptr);

    QString text() const;
    void setText(const QString& text);
    QLineEdit* TextBox() const { return txtFolder; }
    // Replaces the system's dialog (tests answer it themselves).
    void SetFolderDialog(FolderDialog dialog) { folderDialog_ = std::move(dialog); }
    // The browse button's click: the dialog, then its folder in the text box.
    void Browse();
    void Refresh();

    // Folders offered in a list (the Down key, or the field's list button), latest first.
    void SetRecentFolders(const QStringList& folders);
    QStringList RecentFolders() const;
    // Shows the list of recent folders under the field; nothing when there is none.
    void ShowRecentFolders();
    QCompleter* RecentFoldersList() const { return recent_; }
    QCompleter* FolderCompletion() const { return completion_; }

    // A folder dropped on `area` (the field itself, or the window around it) replaces the text.
    void AcceptDropsOn(QWidget* area);
    // The folder that dropped data names: a folder, or the folder of a file; empty for anything else.
    static QString DroppedFolder(const QMimeData* data);

    // The system's folder dialog: folders only, starting at `start` when it
    // is a folder, else at the desktop.
    static QString SystemFolderDialog(QWidget* owner, const QString& title, const QString& start);

    // The text box's, with the button beside it: a layout gives it room for its font.
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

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
    int ButtonWidth() const;
    // The whole control's size around a size of the text box.
    QSize PartsAround(const QSize& text) const;
    bool HandleDrop(QEvent* event);
    // The completion's list: the subfolders of the folder that `typed` ends in.
    void ListSubfolders(const QString& typed);

    QLineEdit* txtFolder;
    QToolButton* cmdBrowse;
    QCompleter* completion_;
    QStringListModel* foldersModel_;
    QString listedFolder_;
    QCompleter* recent_;
    QStringListModel* recentModel_;
    QAction* recentAction_ = nullptr;
    QList<const QObject*> dropAreas_; // compared only
    FolderDialog folderDialog_ = &SystemFolderDialog;
};

} // namespace pivaro
