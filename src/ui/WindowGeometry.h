#pragma once
#include <QString>

class QWidget;

namespace pivaro::WindowGeometry {

// Where a resizable window was left (size, place, maximised), kept for its next
// opening in the user's own settings (Platform::WindowSettings): the reference database may serve several
// desks, each with its own screens.
void Save(const QWidget* window, const QString& key);
// Gives `window` what Save kept under `key`, brought back onto a screen when
// none holds it any more; false when nothing is kept, the window unchanged.
bool Restore(QWidget* window, const QString& key);

} // namespace pivaro::WindowGeometry
