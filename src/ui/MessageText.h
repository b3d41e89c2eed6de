#pragma once
#include <QString>

namespace pivaro::MessageText {

// `text` with an invisible break opportunity (a zero-width space) after each
// backslash, slash, underscore and full stop of a long word: a box that
// wraps its message then shows a long path whole, on several lines, where
// the system's line breaking would find no place to break it and cut it.
QString Wrappable(const QString& text);
// `text` without those break opportunities: what the user copies.
QString Plain(const QString& text);

} // namespace pivaro::MessageText
