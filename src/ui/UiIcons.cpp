#include "ui/UiIcons.h"

#include <QApplication>
#include <QStyle>

// The resources of a static library are registered by hand (outside any namespace).
static int RegisterResources()
{
    Q_INIT_RESOURCE(pivaro);
    return 0;
}

namespace pivaro::UiIcons {

namespace {

QString Path(const char* name)
{
    static const int registered = RegisterResources();
    (void)registered;
    return QStringLiteral(":/icons/") + QLatin1String(name);
}

} // namespace

QIcon Application()
{
    // The icon of the menu entry (data/icons).
    QIcon icon;
    for (const char* name : {"pivaro-16.png", "pivaro-32.png", "pivaro-48.png", "pivaro-256.png"})
        icon.addFile(Path(name));
    return icon;
}

QIcon Convert() { return QIcon(Path("convert.png")); }
QIcon Administration() { return QIcon(Path("admin.png")); }
QIcon Help() { return QIcon(Path("help.png")); }
QIcon Quit() { return QIcon(Path("quit.png")); }
QIcon Browse() { return QIcon(Path("folder.png")); }
QPixmap Logo() { return QPixmap(Path("logo.png")); }
QIcon Succeeded() { return QApplication::style()->standardIcon(QStyle::SP_DialogApplyButton); }
QIcon Failed() { return QApplication::style()->standardIcon(QStyle::SP_MessageBoxCritical); }

} // namespace pivaro::UiIcons
