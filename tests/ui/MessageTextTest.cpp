/*
 * Checks that Wrappable puts breaks into the long words of a message and that Plain gives the
 * exact text back.
 */
#include "ui/MessageText.h"

#include <gtest/gtest.h>

using namespace pivaro;

namespace {

// Breaks go after the separators of long words only, and come off again.
TEST(MessageText, LongWordsGetBreaksAfterTheirSeparators)
{
    // The zero-width space: a line may break there, and nothing shows.
    const QString zws(QChar(0x200B));
    // The path of 13 characters stays as it is; the one of 38 gets a break after each backslash,
    // underscore and inner dot. The dot that ends "html." gets none, and neither does the line
    // feed after "pivaro".
    const struct
    {
        const char* text;
        QString wrappable;
    } cases[] = {
        {"Disque plein (61)", QStringLiteral("Disque plein (61)")},
        {"le fichier C:\\Logs\\a.LOG", QStringLiteral("le fichier C:\\Logs\\a.LOG")},
        {"dans C:\\users\\compta\\Logs\\RAPPORT_001.html.",
         QStringLiteral("dans C:\\") + zws + QStringLiteral("users\\") + zws + QStringLiteral("compta\\") + zws
             + QStringLiteral("Logs\\") + zws + QStringLiteral("RAPPORT_") + zws + QStringLiteral("001.") + zws
             + QStringLiteral("html.")},
        {"/home/compta/.local/share/pivaro\n", QStringLiteral("/") + zws + QStringLiteral("home/") + zws
                                                   + QStringLiteral("compta/") + zws + QStringLiteral(".") + zws
                                                   + QStringLiteral("local/") + zws + QStringLiteral("share/") + zws
                                                   + QStringLiteral("pivaro\n")},
    };
    for (const auto& c : cases) {
        const QString text = QString::fromUtf8(c.text);
        SCOPED_TRACE(c.text);
        EXPECT_EQ(MessageText::Wrappable(text), c.wrappable);
        EXPECT_EQ(MessageText::Plain(MessageText::Wrappable(text)), text);
    }
}

} // namespace
