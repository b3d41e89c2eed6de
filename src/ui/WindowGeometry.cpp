#include "ui/WindowGeometry.h"

#include <QByteArray>
#include <QSettings>
#include <QWidget>

namespace pivaro::WindowGeometry {

namespace {

// An INI file wherever the system keeps the user's settings, on every platform alike.
constexpr QSettings::Format kFormat = QSettings::IniFormat;
const QString kOwner = QStringLiteral("pivaro");

QString GeometryKey(const QString& key) { return key + QStringLiteral("/geometry"); }

} // namespace

void Save(const QWidget* window, const QString& key)
{
    QSettings settings(kFormat, QSettings::UserScope, kOwner, kOwner);
    settings.setValue(GeometryKey(key), window->saveGeometry());
}

bool Restore(QWidget* window, const QString& key)
{
    const QSettings settings(kFormat, QSettings::UserScope, kOwner, kOwner);
    const QByteArray saved = settings.value(GeometryKey(key)).toByteArray();
    // Qt brings a window left off every screen back onto one.
    return !saved.isEmpty() && window->restoreGeometry(saved);
}

} // namespace pivaro::WindowGeometry
