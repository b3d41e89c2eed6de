// The values that a statement's lines share.
#include "builders/SharedValues.h"
#include "base/LibDates.h"
#include "common/ErrorExpectations.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace pivaro {
namespace {

using testing::CatchError;

TEST(SharedValues, EqualTextsAreOneText)
{
    SharedValues shared;
    const QString first = shared.Text(u"Ramette papier A4");
    const QString again = shared.Text(QStringLiteral("Ramette papier A4"));
    EXPECT_EQ(again, QStringLiteral("Ramette papier A4"));
    // Equal constData pointers mean that both strings share one buffer; comparing the texts alone
    // would also succeed for two separate copies.
    EXPECT_EQ(again.constData(), first.constData());
    EXPECT_NE(shared.Text(u"Ramette papier A3"), first);
    EXPECT_TRUE(shared.Text(u"").isEmpty());
}

// More texts than the table keeps: each one still comes back as it was given.
TEST(SharedValues, ManyDifferentTextsComeBackAsGiven)
{
    SharedValues shared;
    for (int round = 0; round < 2; ++round) {
        // The second round steps by 2 and asks again for the even numbers, 0 to 99998, once 100000
        // different texts have gone through the same object.
        for (int i = 0; i < 100000; i += 1 + round) {
            const QString text = QStringLiteral("Libellé n° %1").arg(i);
            ASSERT_EQ(shared.Text(text), text);
        }
    }
}

TEST(SharedValues, DatesAreReadOnceAndATextThatIsNoDateStillFails)
{
    SharedValues shared;
    const QList<QDateTime> dates = shared.Dates(u"05/03/2024", LibDates::CDate);
    // An ASSERT, because first() below needs a list that is not empty.
    ASSERT_EQ(dates.size(), 1);
    EXPECT_EQ(dates.first().date(), QDate(2024, 3, 5));
    EXPECT_EQ(shared.Dates(u"05/03/2024", LibDates::CDate).constData(), dates.constData());
    EXPECT_EQ(shared.Date(u"06/03/2024", LibDates::CDate).date(), QDate(2024, 3, 6));
    // 31 February does not exist, so the conversion raises error 13. The second pass checks that a
    // text that failed once fails again.
    for (int i = 0; i < 2; ++i)
        EXPECT_EQ(CatchError([&] { shared.Date(u"31/02/2024", LibDates::CDate); }).Number, 13);
}

// Texts that share a slot of the cache of recent dates ("01/01/2024" and
// "23/01/2024" do) each give their own date, whatever came before.
TEST(SharedValues, DatesSharingASlotEachGiveTheirOwn)
{
    SharedValues shared;
    EXPECT_EQ(shared.Date(u"01/01/2024", LibDates::CDate).date(), QDate(2024, 1, 1));
    EXPECT_EQ(shared.Date(u"23/01/2024", LibDates::CDate).date(), QDate(2024, 1, 23));
    EXPECT_EQ(shared.Dates(u"01/01/2024", LibDates::CDate).value(0).date(), QDate(2024, 1, 1));
    // Every day of a year, forwards then backwards: each against its own reading.
    QStringList days;
    for (QDate d(2024, 1, 1); d.year() == 2024; d = d.addDays(1))
        days.append(d.toString(QStringLiteral("dd/MM/yyyy")));
    for (int pass = 0; pass < 2; ++pass) {
        for (const QString& day : days)
            ASSERT_EQ(shared.Date(day, LibDates::CDate), LibDates::CDate(day)) << day.toStdString();
        std::reverse(days.begin(), days.end());
    }
}

TEST(SharedValues, APartyNamedOnSeveralLinesIsOneObject)
{
    SharedValues shared;
    const TiersPtr holder = shared.LineParty(TypTiersLigne, u"P0012", u"DURAND", u"Claire");
    EXPECT_EQ(holder->typTiers, TypTiersLigne);
    EXPECT_EQ(holder->IdTiers, QStringLiteral("P0012"));
    EXPECT_EQ(holder->Nom, QStringLiteral("DURAND"));
    EXPECT_EQ(holder->Prenom, QStringLiteral("Claire"));
    EXPECT_EQ(shared.LineParty(TypTiersLigne, u"P0012", u"DURAND", u"Claire"), holder);
    // The first name and the type each count: changing only Claire to Anne, or only the type,
    // gives another object although P0012 stays the same.
    EXPECT_NE(shared.LineParty(TypTiersLigne, u"P0012", u"DURAND", u"Anne"), holder);
    EXPECT_NE(shared.LineParty(TypTiersBnp, u"P0012", u"DURAND", u"Claire"), holder);
}

} // namespace
} // namespace pivaro
