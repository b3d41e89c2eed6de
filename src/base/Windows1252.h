#pragma once
#include <QByteArray>
#include <QByteArrayView>
#include <QString>

namespace pivaro::Windows1252 {

// Bytes of Windows-1252 to text; the five bytes Windows leaves undefined
// (0x81, 0x8D, 0x8F, 0x90, 0x9D) become the C1 control of the same value.
QString Decode(QByteArrayView bytes);
// The same into `text`, whose buffer is kept when it is not shared (a reader's line).
void Decode(QByteArrayView bytes, QString& text);
// Text to Windows-1252; a character outside it becomes "?".
QByteArray Encode(const QString& text);

} // namespace pivaro::Windows1252
