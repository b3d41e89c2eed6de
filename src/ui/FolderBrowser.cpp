/*
 * Joins a text box and a browse button into one folder field, with the text box as the only holder
 * of the path. Typing, the recent list, the folder dialog and drops all end in that text, whose
 * textChanged signal is passed on as Change. Two completers share the box: one proposes subfolders
 * while the user types, the other shows the recent folders on request. The event filter catches
 * keys and drops before the child widgets see them, and the parts are placed by hand in
 * LayoutParts instead of by a layout.
 */
#include "ui/FolderBrowser.h"

#include "ui/FormLayout.h"
#include "ui/UiIcons.h"

#include <QAbstractItemView>
#include <QAction>
#include <QCompleter>
#include <QDir>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileDialog>
#include <QFileInfo>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMimeData>
#include <QPainter>
#include <QStandardPaths>
#include <QStringListModel>
#include <QStyle>
#include <QToolButton>
#include <algorithm>

namespace pivaro {

namespace {

// 270 twips are 3/16 of an inch, or 18 pixels at 96 dots per inch.
constexpr int kButtonWidthTwips = 270;

// The nearest folder at or above `path` that exists; empty when none does.
QString ExistingFolderAtOrAbove(const QString& path)
{
    // A blank path gives an empty result, which SystemFolderDialog turns into the desktop.
    if (path.trimmed().isEmpty())
        return QString();
    QFileInfo info(QDir::fromNativeSeparators(path));
    // Climbs one level per turn: for "C:/a/b/c" where only "C:/a" exists, it tries c, then b, and
    // returns "C:/a". The root is its own parent, which ends the climb when even the drive is
    // missing; the limit of 256 bounds it in any case.
    for (int depth = 0; depth < 256; ++depth) {
        if (info.isDir())
            return info.absoluteFilePath();
        const QString parent = info.absolutePath();
        if (parent == info.absoluteFilePath())
            break;
        info = QFileInfo(parent);
    }
    return QString();
}

} // namespace

FolderBrowser::FolderBrowser(QWidget* parent) : QWidget(parent)
{
    txtFolder = new QLineEdit(this);
    txtFolder->setObjectName(QStringLiteral("txtFolder"));
    cmdBrowse = new QToolButton(this);
    cmdBrowse->setObjectName(QStringLiteral("cmdBrowse"));
    cmdBrowse->setIcon(UiIcons::Browse());
    cmdBrowse->setIconSize(QSize(16, 16));
    // Shown as its icon alone; the caption carries the Alt letter, free in both windows that hold the field.
    cmdBrowse->setText(QStringLiteral("Parcour&ir"));
    cmdBrowse->setAccessibleName(QStringLiteral("Parcourir"));
    cmdBrowse->setToolTip(QStringLiteral("Choisir un dossier (Alt+I, ou Alt+Bas dans le champ)"));
    // Reached with Tab but not by a click, so the mouse leaves the focus where it was.
    cmdBrowse->setFocusPolicy(Qt::TabFocus);
    setFocusProxy(txtFolder);
    txtFolder->installEventFilter(this);
    cmdBrowse->installEventFilter(this);

    // Folder names as they are typed: the subfolders of the folder written so far.
    foldersModel_ = new QStringListModel(this);
    completion_ = new QCompleter(foldersModel_, this);
    completion_->setObjectName(QStringLiteral("cmpFolder"));
    completion_->setCaseSensitivity(Qt::CaseInsensitive);
    completion_->popup()->setAccessibleName(QStringLiteral("Dossiers proposés"));
    txtFolder->setCompleter(completion_);
    // textEdited fires for the user's typing only, so setText does not read the disk for
    // subfolders. Change, connected to textChanged further down, is emitted in both cases.
    connect(txtFolder, &QLineEdit::textEdited, this, [this](const QString& typed) { ListSubfolders(typed); });

    // The recent folders: a list of their own, not filtered by what is typed.
    recentModel_ = new QStringListModel(this);
    recent_ = new QCompleter(recentModel_, this);
    recent_->setObjectName(QStringLiteral("cmpRecentFolders"));
    recent_->setCompletionMode(QCompleter::UnfilteredPopupCompletion);
    // Attached with setWidget because a line edit holds a single completer, already set above. The
    // line edit does not handle this one's choice, hence the connection that copies the chosen
    // folder into the text.
    recent_->setWidget(txtFolder);
    recent_->popup()->setAccessibleName(QStringLiteral("Derniers dossiers convertis"));
    connect(recent_, qOverload<const QString&>(&QCompleter::activated), this,
            [this](const QString& folder) { txtFolder->setText(folder); });

    connect(txtFolder, &QLineEdit::textChanged, this, [this] { emit Change(); });
    connect(cmdBrowse, &QToolButton::clicked, this, [this] { Browse(); });
    AcceptDropsOn(txtFolder);
    setSizePolicy(txtFolder->sizePolicy());
    LayoutParts();
}

void FolderBrowser::ListSubfolders(const QString& typed)
{
    // Listed again only when the user moves to another folder, not at every letter.
    const int cut =
        static_cast<int>(std::max(typed.lastIndexOf(QLatin1Char('/')), typed.lastIndexOf(QDir::separator())));
    // "C:\Data\Re" gives "C:\Data\", and the letters typed after it keep the same parent, so the
    // disk is not read again. Without a separator the parent is empty and nothing is proposed.
    const QString parent = cut < 0 ? QString() : typed.left(cut + 1);
    if (parent == listedFolder_)
        return;
    listedFolder_ = parent;
    QStringList folders;
    if (!parent.isEmpty()) {
        const QDir dir(QDir::fromNativeSeparators(parent));
        // Each entry is the typed parent plus the name, with the user's own separators, because
        // the completer matches against the whole text of the field.
        for (const QString& name : dir.entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name | QDir::IgnoreCase))
            folders.append(parent + name);
    }
    foldersModel_->setStringList(folders);
}

QString FolderBrowser::text() const { return txtFolder->text(); }

void FolderBrowser::setText(const QString& text) { txtFolder->setText(text); }

void FolderBrowser::Refresh() { txtFolder->update(); }

void FolderBrowser::SetRecentFolders(const QStringList& folders)
{
    // The list is replaced at every call, but the arrow in the field exists only while there are
    // folders: it is removed with the last one, and kept if already there so that no second arrow
    // is added.
    recentModel_->setStringList(folders);
    if (folders.isEmpty()) {
        delete recentAction_;
        // Reset so that a later call with folders creates the action again.
        recentAction_ = nullptr;
        return;
    }
    if (recentAction_)
        return;
    recentAction_ = txtFolder->addAction(style()->standardIcon(QStyle::SP_ArrowDown), QLineEdit::TrailingPosition);
    recentAction_->setObjectName(QStringLiteral("actRecentFolders"));
    recentAction_->setText(QStringLiteral("Derniers dossiers convertis"));
    recentAction_->setToolTip(QStringLiteral("Derniers dossiers convertis (Bas)"));
    connect(recentAction_, &QAction::triggered, this, [this] { ShowRecentFolders(); });
}

QStringList FolderBrowser::RecentFolders() const { return recentModel_->stringList(); }

void FolderBrowser::ShowRecentFolders()
{
    if (recentModel_->rowCount() == 0)
        return;
    // Closes the subfolder proposals first, so that the two lists do not lie over each other under
    // the field.
    completion_->popup()->hide();
    recent_->setCompletionPrefix(QString());
    recent_->complete(txtFolder->rect());
}

QString FolderBrowser::SystemFolderDialog(QWidget* owner, const QString& title, const QString& start)
{
    const QString folder = start.isEmpty() ? QStandardPaths::writableLocation(QStandardPaths::DesktopLocation) : start;
    return QFileDialog::getExistingDirectory(owner, title, folder, QFileDialog::ShowDirsOnly);
}

// Starts at the nearest existing folder, so a mistyped or deleted end of path still opens close
// by. Cancelling returns an empty string and leaves the text alone. The focus is in the text box
// before and after the dialog.
void FolderBrowser::Browse()
{
    txtFolder->setFocus();
    const QString chosen = folderDialog_(window(), QStringLiteral("Veuillez sélectionner un dossier."),
                                         ExistingFolderAtOrAbove(txtFolder->text()));
    if (!chosen.isEmpty())
        txtFolder->setText(QDir::toNativeSeparators(chosen));
    txtFolder->setFocus();
}

void FolderBrowser::AcceptDropsOn(QWidget* area)
{
    if (dropAreas_.contains(area))
        return;
    dropAreas_.append(area);
    area->setAcceptDrops(true);
    // The constructor has already put the filter on the text box, where it serves the keys as
    // well.
    if (area != txtFolder)
        area->installEventFilter(this);
}

// Takes exactly one local item: a folder stands for itself, and a file for the folder that holds
// it, so "/data/in/releve.csv" gives "/data/in". Anything else gives an empty string, which
// HandleDrop refuses.
QString FolderBrowser::DroppedFolder(const QMimeData* data)
{
    if (!data || !data->hasUrls() || data->urls().size() != 1 || !data->urls().first().isLocalFile())
        return QString();
    const QFileInfo info(data->urls().first().toLocalFile());
    if (info.isDir())
        return QDir::toNativeSeparators(QDir::cleanPath(info.absoluteFilePath()));
    if (info.isFile())
        return QDir::toNativeSeparators(info.absolutePath());
    return QString();
}

// Serves the enter, move and drop events alike, since Qt derives the first two from QDropEvent. It
// returns true even on refusal, so that the watched widget never applies its own handling.
bool FolderBrowser::HandleDrop(QEvent* event)
{
    // Only a folder is taken, and it replaces the text (the text box alone would append the URL).
    auto* drop = static_cast<QDropEvent*>(event);
    const QString folder = DroppedFolder(drop->mimeData());
    if (folder.isEmpty() || !txtFolder->isEnabled() || txtFolder->isReadOnly()) {
        drop->ignore();
        return true;
    }
    // Forces a copy, so that the program the folder is dragged from does not take the drop for a
    // move.
    drop->setDropAction(Qt::CopyAction);
    drop->accept();
    // Entering and moving only show that the drop would be accepted; the text changes on the drop
    // itself.
    if (event->type() == QEvent::Drop) {
        txtFolder->setText(folder);
        txtFolder->setFocus();
    }
    return true;
}

bool FolderBrowser::eventFilter(QObject* watched, QEvent* event)
{
    switch (event->type()) {
        case QEvent::DragEnter:
        case QEvent::DragMove:
        case QEvent::Drop:
            if (watched == txtFolder || dropAreas_.contains(watched))
                return HandleDrop(event);
            break;
        case QEvent::KeyPress: {
            // Other drop areas go through this filter too, but their keys must pass untouched.
            if (watched != txtFolder && watched != cmdBrowse)
                break;
            const auto* key = static_cast<QKeyEvent*>(event);
            // Alt+Down opens the dialog from either part. Plain Down opens the recent folders from
            // the text box alone, and goes on to the box's normal handling when there are none.
            if (key->key() == Qt::Key_Down && (key->modifiers() & Qt::AltModifier)) {
                Browse();
                return true;
            }
            if (watched == txtFolder && key->key() == Qt::Key_Down && key->modifiers() == Qt::NoModifier
                && recentModel_->rowCount() > 0) {
                ShowRecentFolders();
                return true;
            }
            break;
        }
        default: break;
    }
    return QWidget::eventFilter(watched, event);
}

int FolderBrowser::ButtonWidth() const
{
    // As designed, unless the style needs more around the icon.
    return std::max(FormLayout::Pixels(kButtonWidthTwips, this), cmdBrowse->sizeHint().width());
}

// Must match LayoutParts: the 3 pixels of width are the left margin, a free pixel and the
// separator, and the 2 of height are one above and one below the text.
QSize FolderBrowser::PartsAround(const QSize& text) const
{
    return {text.width() + ButtonWidth() + 3, text.height() + 2};
}

QSize FolderBrowser::sizeHint() const { return PartsAround(txtFolder->sizeHint()); }

QSize FolderBrowser::minimumSizeHint() const { return PartsAround(txtFolder->minimumSizeHint()); }

// At a width of 200 with a button of 18, the button starts at 182, the text covers 1 to 179, and
// paintEvent draws the separator at 181. The qMax calls keep the text's size from going negative
// when the widget is narrower than its parts.
void FolderBrowser::LayoutParts()
{
    const int buttonWidth = ButtonWidth();
    cmdBrowse->setGeometry(width() - buttonWidth, 0, buttonWidth, height());
    txtFolder->setGeometry(1, 1, qMax(0, width() - buttonWidth - 3), qMax(0, height() - 2));
}

void FolderBrowser::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    LayoutParts();
}

void FolderBrowser::paintEvent(QPaintEvent*)
{
    // The separator between text and button.
    QPainter painter(this);
    // Fills the background first, then finds the separator from the button's position, so the line
    // follows whatever LayoutParts has set.
    painter.fillRect(rect(), palette().window());
    const int x = cmdBrowse->x() - 1;
    painter.setPen(palette().color(QPalette::Light));
    painter.drawLine(x, 0, x, height() - 1);
}

void FolderBrowser::showEvent(QShowEvent* event)
{
    // The owner sets tooltip and accessible name on this widget, but the mouse and the focus are
    // on the text box, so they are copied there. This happens at each showing: a change made while
    // visible waits for the next one.
    txtFolder->setToolTip(toolTip());
    txtFolder->setAccessibleName(accessibleName());
    QWidget::showEvent(event);
}

} // namespace pivaro
