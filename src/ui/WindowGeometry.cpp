#include "ui/WindowGeometry.h"

#include "base/Platform.h"

#include <QByteArray>
#include <QSettings>
#include <QWidget>

namespace pivaro::WindowGeometry {

namespace {

QString GeometryKey(const QString& key) { return key + QStringLiteral("/geometry"); }

} // namespace

void Save(const QWidget* window, const QString& key)
{
    Platform::WindowSettings()->setValue(GeometryKey(key), window->saveGeometry());
}

bool Restore(QWidget* window, const QString& key)
{
    const QByteArray saved = Platform::WindowSettings()->value(GeometryKey(key)).toByteArray();
    // Qt brings a window left off every screen back onto one.
    return !saved.isEmpty() && window->restoreGeometry(saved);
}

} // namespace pivaro::WindowGeometry
