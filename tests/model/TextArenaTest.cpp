/*
 * Checks that the strings TextArena::Copy hands out behave like any other QString: equal to their
 * source, ended by a zero, and independent of each other when changed. Because texts can share a
 * block of memory, the tests vary the order in which the arena, a text and its neighbours go away.
 * The last test also drops texts on a second thread while the arena is making new ones.
 */
#include "model/TextArena.h"

#include <QThread>
#include <gtest/gtest.h>
#include <memory>
#include <vector>

namespace pivaro {
namespace {

QString Repeated(QChar c, qsizetype n) { return QString(n, c); }

struct CopyCase
{
    const char* name;
    QString value;
};

TEST(TextArena, CopiesEqualTheirValueAndEndWithAZero)
{
    const std::vector<CopyCase> cases = {
        {"null", QString()},
        {"empty", QString(QStringLiteral(""))},
        {"short", QStringLiteral("F2024-0000001")},
        {"accents", QStringLiteral("Cartouche d'encre n° 23 – Hôpital")},
        {"long enough for a block", Repeated(u'a', 256)},
        {"longer than any in a block", Repeated(u'b', 5000)},
    };
    TextArena arena;
    for (const CopyCase& c : cases) {
        SCOPED_TRACE(c.name);
        const QString text = arena.Copy(c.value);
        EXPECT_EQ(text, c.value);
        // QString compares null and empty as equal, so the line above would not notice a null that
        // came back empty.
        EXPECT_EQ(text.isNull(), c.value.isNull());
        if (!text.isNull()) {
            EXPECT_EQ(text.utf16()[text.size()], u'\0');
        }
    }
}

// The texts of a statement's invoices go in any order, on any thread, after
// the arena itself: each keeps what it reads.
TEST(TextArena, TextsOutliveTheArenaAndOneAnother)
{
    std::vector<QString> expected;
    std::vector<QString> texts;
    {
        TextArena arena;
        for (int i = 0; i < 5000; ++i) {
            expected.push_back(QStringLiteral("LIBELLE-%1-").arg(i) + Repeated(u'x', i % 40));
            texts.push_back(arena.Copy(expected.back()));
        }
    }
    // Half of the texts go first; the odd ones between them must still read the same.
    for (std::size_t i = 0; i < texts.size(); i += 2)
        texts[i] = QString();
    for (std::size_t i = 1; i < texts.size(); i += 2)
        ASSERT_EQ(texts[i], expected[i]) << i;
}

TEST(TextArena, AChangedTextLeavesTheOthersAsTheyWere)
{
    TextArena arena;
    QString first = arena.Copy(u"abc");
    const QString second = arena.Copy(u"def");
    QString third = arena.Copy(u"ghi");
    // Growing the first text must not run into "def", which was copied right after it.
    first.append(QStringLiteral("XYZ"));
    first[0] = u'A';
    EXPECT_EQ(first, QStringLiteral("AbcXYZ"));
    EXPECT_EQ(second, QStringLiteral("def"));
    EXPECT_EQ(third, QStringLiteral("ghi"));

    // Grown while other texts of its block live: copied out.
    arena = TextArena();
    first = QString();
    third.append(Repeated(u'z', 30));
    EXPECT_EQ(third, QStringLiteral("ghi") + Repeated(u'z', 30));
    EXPECT_EQ(second, QStringLiteral("def"));
}

TEST(TextArena, TheLastTextOfABlockGrowsAsAnyText)
{
    QString only;
    {
        TextArena arena;
        only = arena.Copy(u"abc");
    }
    // The arena is gone and no other text was made, so this one is the last user of its memory
    // when it grows.
    only.append(Repeated(u'z', 5000));
    only.prepend(QStringLiteral(">"));
    EXPECT_EQ(only, QStringLiteral(">abc") + Repeated(u'z', 5000));
}

TEST(TextArena, TextsDroppedOnAnotherThreadWhileMoreAreMade)
{
    TextArena arena;
    for (int round = 0; round < 20; ++round) {
        // The batch has two owners, this test and the thread's lambda. Whichever lets go last
        // destroys the 2000 strings, so that may happen on either thread while the copies below
        // are made.
        auto batch = std::make_shared<std::vector<QString>>();
        for (int i = 0; i < 2000; ++i)
            batch->push_back(arena.Copy(QStringLiteral("F%1-%2").arg(round).arg(i)));
        // The lambda must be mutable, since it resets its own captured pointer.
        std::unique_ptr<QThread> dropper(QThread::create([batch]() mutable { batch.reset(); }));
        dropper->start();
        batch.reset();
        std::vector<QString> next;
        for (int i = 0; i < 2000; ++i)
            next.push_back(arena.Copy(QStringLiteral("G%1-%2").arg(round).arg(i)));
        // The wait comes before the ASSERT, which may leave the test early: destroying a QThread
        // that still runs aborts the program.
        dropper->wait();
        for (int i = 0; i < 2000; ++i)
            ASSERT_EQ(next[static_cast<std::size_t>(i)], QStringLiteral("G%1-%2").arg(round).arg(i));
    }
}

} // namespace
} // namespace pivaro
