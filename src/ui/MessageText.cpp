/*
 * Puts zero-width spaces into long words so that a message can wrap inside them, and takes them
 * out again; both ways share kBreak.
 */
#include "ui/MessageText.h"

namespace pivaro::MessageText {

namespace {

constexpr QChar kBreak(0x200B);
// A shorter word fits the narrowest box.
constexpr qsizetype kLongWord = 24;

bool IsBreakAfter(QChar c)
{
    return c == QLatin1Char('\\') || c == QLatin1Char('/') || c == QLatin1Char('_') || c == QLatin1Char('.');
}

} // namespace

QString Wrappable(const QString& text)
{
    QString result;
    result.reserve(text.size() + text.size() / 8);
    qsizetype wordStart = 0;
    // The extra pass at i == size ends the last word, which no blank follows.
    for (qsizetype i = 0; i <= text.size(); ++i) {
        if (i < text.size() && !text.at(i).isSpace())
            continue;
        const QStringView word = QStringView(text).mid(wordStart, i - wordStart);
        // A word of 23 characters is copied as it is, one of 24 gets breaks.
        if (word.size() < kLongWord) {
            result += word;
        } else {
            for (qsizetype j = 0; j < word.size(); ++j) {
                result += word.at(j);
                // None at the word's end, where the line can already wrap.
                if (IsBreakAfter(word.at(j)) && j + 1 < word.size())
                    result += kBreak;
            }
        }
        if (i < text.size())
            result += text.at(i);
        wordStart = i + 1;
    }
    return result;
}

QString Plain(const QString& text) { return QString(text).remove(kBreak); }

} // namespace pivaro::MessageText
