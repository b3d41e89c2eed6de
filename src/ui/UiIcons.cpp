#include "ui/UiIcons.h"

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
    QIcon icon;
    icon.addFile(Path("pivaro-32.png"));
    icon.addFile(Path("pivaro-256.png"));
    return icon;
}

QIcon Convert() { return QIcon(Path("convert.png")); }
QIcon Administration() { return QIcon(Path("admin.png")); }
QIcon Help() { return QIcon(Path("help.png")); }
QIcon Quit() { return QIcon(Path("quit.png")); }
QIcon Browse() { return QIcon(Path("folder.png")); }
QPixmap Logo() { return QPixmap(Path("logo.png")); }

} // namespace pivaro::UiIcons
