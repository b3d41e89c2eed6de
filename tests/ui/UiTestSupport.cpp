/*
 * Implements the recorder that takes over a URL scheme for its lifetime, and the collection of the
 * Alt letters a shown window answers to, with the check that none is used twice. The check runs
 * the collection and returns the owners, so a test can also look for a given control among them.
 */
#include "ui/UiTestSupport.h"

#include <QAbstractButton>
#include <QDesktopServices>
#include <QKeySequence>
#include <QLabel>
#include <QSet>
#include <QTabBar>
#include <gtest/gtest.h>

namespace pivaro::testing {

UrlRecorder::UrlRecorder(const QString& scheme) : scheme_(scheme)
{
    QDesktopServices::setUrlHandler(scheme, this, "Open");
}

// From here on a URL of this scheme goes to the system again, so the recorder's scope decides
// which clicks it sees.
UrlRecorder::~UrlRecorder() { QDesktopServices::unsetUrlHandler(scheme_); }

QStringList ExpectEachAltLetterOnce(const QWidget& window)
{
    QStringList owners;
    QSet<QString> letters;
    for (const AltLetter& a : VisibleAltLetters(window)) {
        owners.append(a.owner);
        EXPECT_FALSE(letters.contains(a.letter)) << a.letter.toStdString() << " of " << a.owner.toStdString();
        letters.insert(a.letter);
    }
    return owners;
}

QList<AltLetter> VisibleAltLetters(const QWidget& window)
{
    QList<AltLetter> letters;
    const auto add = [&](const QString& caption, const QString& owner) {
        const QKeySequence key = QKeySequence::mnemonic(caption);
        // A caption without a mnemonic gives an empty sequence and adds nothing; "&Fermer" gives
        // "Alt+F", kept as "F".
        if (!key.isEmpty())
            letters.append({key.toString().remove(QStringLiteral("Alt+")).toUpper(), owner});
    };
    for (const QAbstractButton* button : window.findChildren<QAbstractButton*>())
        if (button->isVisible())
            add(button->text(), button->accessibleName());
    for (const QLabel* label : window.findChildren<QLabel*>())
        if (label->isVisible() && label->buddy())
            add(label->text(), label->accessibleName());
    for (const QTabBar* bar : window.findChildren<QTabBar*>())
        if (bar->isVisible())
            for (int i = 0; i < bar->count(); ++i)
                add(bar->tabText(i), bar->tabText(i));
    return letters;
}

} // namespace pivaro::testing
