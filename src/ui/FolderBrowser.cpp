#include "ui/FolderBrowser.h"

#include "ui/FormLayout.h"
#include "ui/UiIcons.h"

#include <QDir>
#include <QFileDialog>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPainter>
#include <QStandardPaths>
#include <QToolButton>

namespace pivaro {

namespace {

constexpr int kButtonWidthTwips = 270;

} // namespace

FolderBrowser::FolderBrowser(QWidget* parent) : QWidget(parent)
{
    txtFolder = new QLineEdit(this);
    txtFolder->setObjectName(QStringLiteral("txtFolder"));
    cmdBrowse = new QToolButton(this);
    cmdBrowse->setObjectName(QStringLiteral("cmdBrowse"));
    cmdBrowse->setIcon(UiIcons::Browse());
    cmdBrowse->setIconSize(QSize(16, 16));
    cmdBrowse->setAccessibleName(QStringLiteral("Parcourir"));
    cmdBrowse->setToolTip(QStringLiteral("Choisir un dossier (Alt+Bas)"));
    cmdBrowse->setFocusPolicy(Qt::TabFocus);
    setFocusProxy(txtFolder);
    txtFolder->installEventFilter(this);
    cmdBrowse->installEventFilter(this);

    connect(txtFolder, &QLineEdit::textChanged, this, [this] { emit Change(); });
    connect(cmdBrowse, &QToolButton::clicked, this, [this] { Browse(); });
    LayoutParts();
}

QString FolderBrowser::text() const { return txtFolder->text(); }

void FolderBrowser::setText(const QString& text) { txtFolder->setText(text); }

void FolderBrowser::Refresh() { txtFolder->update(); }

QString FolderBrowser::SystemFolderDialog(QWidget* owner, const QString& title)
{
    return QFileDialog::getExistingDirectory(
        owner, title, QStandardPaths::writableLocation(QStandardPaths::DesktopLocation), QFileDialog::ShowDirsOnly);
}

void FolderBrowser::Browse()
{
    txtFolder->setFocus();
    const QString chosen = folderDialog_(window(), QStringLiteral("Veuillez sélectionner un dossier."));
    if (!chosen.isEmpty())
        txtFolder->setText(QDir::toNativeSeparators(chosen));
    txtFolder->setFocus();
}

bool FolderBrowser::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        if (key->key() == Qt::Key_Down && (key->modifiers() & Qt::AltModifier)) {
            Browse();
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

void FolderBrowser::LayoutParts()
{
    const int buttonWidth = FormLayout::Pixels(kButtonWidthTwips, this);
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
    painter.fillRect(rect(), palette().window());
    const int x = cmdBrowse->x() - 1;
    painter.setPen(palette().color(QPalette::Light));
    painter.drawLine(x, 0, x, height() - 1);
}

void FolderBrowser::showEvent(QShowEvent* event)
{
    txtFolder->setToolTip(toolTip());
    txtFolder->setAccessibleName(accessibleName());
    QWidget::showEvent(event);
}

} // namespace pivaro
