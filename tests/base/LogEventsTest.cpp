/*
 * Checks how LogEvents passes log messages on to its listeners. A recording listener writes each
 * call as one entry into a journal owned by the test, so listeners that share a journal show the
 * order of delivery as well as the content. The tests keep the Subscription that Attach returns
 * and detach a listener through its Cancel.
 */
#include "base/LogEvents.h"
#include "common/ErrorExpectations.h"

#include <gtest/gtest.h>

namespace pivaro {
namespace {

// Holds the journal by reference, so the list must outlive the recorder; the tests declare it
// first for that reason.
class Recorder : public LogListener
{
public:
    explicit Recorder(QString name, QStringList& journal) : name_(std::move(name)), journal_(journal) {}
    void LogDebug(const QString& s, const QString& m) override { Note("Debug", s, m); }
    void LogInfo(const QString& s, const QString& m) override { Note("Info", s, m); }
    void LogWarning(const QString& s, const QString& m) override { Note("Warning", s, m); }
    void LogError(const QString& s, const QString& m) override { Note("Error", s, m); }
    void LogFatal(const QString& s, const QString& m) override { Note("Fatal", s, m); }

private:
    void Note(const char* level, const QString& s, const QString& m)
    {
        // An entry reads "name Level|source|message". With an empty source the two bars meet, as
        // in "a Info||1".
        journal_.append(name_ + QLatin1Char(' ') + QLatin1String(level) + QLatin1Char('|') + s + QLatin1Char('|') + m);
    }
    QString name_;
    QStringList& journal_;
};

TEST(LogEvents, EachRaiseReachesTheHandlerOfItsLevelUnchanged)
{
    LogEvents evts;
    QStringList journal;
    Recorder r(QStringLiteral("r"), journal);
    const Subscription listening = evts.Attach(&r);
    // The trace and the error message contain line breaks, so the comparison also shows that they
    // arrive whole and are not split into several events.
    const QString trace = QStringLiteral("A.B (line 10)\r\nPivaro");
    evts.raise_LogDebug(QString(), QStringLiteral("d"));
    evts.raise_LogInfo(QString(), QStringLiteral("Fichier a.csv converti."));
    evts.raise_LogWarning(QString(), QStringLiteral("w"));
    evts.raise_LogError(trace, QStringLiteral("ligne 1\r\nligne 2"));
    evts.raise_LogFatal(trace, QStringLiteral("f"));
    EXPECT_EQ(journal, QStringList({"r Debug||d", "r Info||Fichier a.csv converti.", "r Warning||w",
                                    "r Error|" + trace + "|ligne 1\r\nligne 2", "r Fatal|" + trace + "|f"}));
}

TEST(LogEvents, EveryListenerReceivesEachEventInTurn)
{
    LogEvents evts;
    QStringList journal;
    Recorder a(QStringLiteral("a"), journal), b(QStringLiteral("b"), journal);
    Subscription aListens = evts.Attach(&a);
    const Subscription bListens = evts.Attach(&b);
    const Subscription again = evts.Attach(&a); // attached once only
    evts.raise_LogInfo(QString(), QStringLiteral("1"));
    evts.raise_LogError(QString(), QStringLiteral("2"));
    EXPECT_EQ(journal, QStringList({"a Info||1", "b Info||1", "a Error||2", "b Error||2"}));

    journal.clear();
    // Ends delivery to a for good, although the Subscription from its second Attach is still held:
    // the repeated Attach does not count as another listener.
    aListens.Cancel();
    evts.raise_LogInfo(QString(), QStringLiteral("3"));
    EXPECT_EQ(journal, QStringList({"b Info||3"}));
}

TEST(LogEvents, WithoutListenersItIsASilentSink)
{
    LogEvents evts;
    // Code that logs needs no check for listeners first, even at the two gravest levels.
    EXPECT_NO_THROW(evts.raise_LogError(QStringLiteral("s"), QStringLiteral("m")));
    EXPECT_NO_THROW(evts.raise_LogFatal(QString(), QString()));
}

TEST(LogEvents, AListenerMayDetachItselfWhileAnEventIsRaised)
{
    // Overrides LogInfo alone, which compiles because LogListener gives the other levels a body.
    struct SelfDetaching : LogListener
    {
        Subscription listening;
        int calls = 0;
        void LogInfo(const QString&, const QString&) override
        {
            ++calls;
            // Cancels while evts is still delivering the event. The second listener must get event
            // 1 all the same; a removal that moved the list up under a running loop could skip it.
            listening.Cancel();
        }
    } first;
    LogEvents evts;
    QStringList journal;
    Recorder second(QStringLiteral("second"), journal);
    // Attached ahead of second, so that the removal happens while another listener is still
    // waiting for its turn. In the other order a skipped listener would go unnoticed.
    first.listening = evts.Attach(&first);
    const Subscription secondListens = evts.Attach(&second);
    evts.raise_LogInfo(QString(), QStringLiteral("1"));
    evts.raise_LogInfo(QString(), QStringLiteral("2"));
    EXPECT_EQ(first.calls, 1);
    EXPECT_EQ(journal, QStringList({"second Info||1", "second Info||2"}));
}

} // namespace
} // namespace pivaro
