#include "app/Parameters.h"
#include "base/Platform.h"
#include "common/TemporaryDatabase.h"

#include <QDir>
#include <QFileInfo>
#include <gtest/gtest.h>

using namespace pivaro;
using namespace pivaro::testing;

namespace {

class ParametersTest : public ::testing::Test
{
protected:
    // The fixture's members are built before SetUp runs, so the database folder is already known
    // here.
    void SetUp() override { qputenv("PIVARO_HOME", db.Folder().toLocal8Bit()); }
    void TearDown() override { qunsetenv("PIVARO_HOME"); }
    QString Stored(const char* key) const
    {
        // The fallback is a marker rather than an empty string, so that a key never written
        // differs from one stored empty.
        return Connection::Shared().GetParam(QString::fromUtf8(key), QStringLiteral("<absent>"));
    }

    TemporaryDatabase db;
    Parameters parameters;
};

TEST_F(ParametersTest, AbsentValuesAreTheirDefaults)
{
    EXPECT_EQ(parameters.XmlFolder(), Platform::InProgramFolder(QStringLiteral("Xml")));
    EXPECT_EQ(parameters.CsvSuffix(), QStringLiteral("_conv"));
    EXPECT_EQ(parameters.LogViewer(), Platform::DefaultLogViewer());
    EXPECT_EQ(parameters.LastCsvDir(), QString());
    EXPECT_EQ(parameters.AnnuaireUrl(), QStringLiteral("https://recherche-entreprises.api.gouv.fr"));
}

TEST_F(ParametersTest, WrittenValuesAreReadBackUnderTheirKeys)
{
    const QString sep = Platform::PathSeparator();
    parameters.SetXmlFolder(QStringLiteral("Sorties") + sep + QStringLiteral("PES") + sep);
    parameters.SetCsvSuffix(QStringLiteral("_fait"));
    parameters.SetLogViewer(QStringLiteral("mousepad"));
    parameters.SetLastCsvDir(QStringLiteral("Relevés"));

    EXPECT_EQ(Stored("XmlFolder"), QStringLiteral("Sorties") + sep + QStringLiteral("PES")); // no final separator
    EXPECT_EQ(Stored("CsvSuffix"), QStringLiteral("_fait"));
    EXPECT_EQ(Stored("LogViewer"), QStringLiteral("mousepad"));
    EXPECT_EQ(Stored("LastCsvDir"), QStringLiteral("Relevés"));
    EXPECT_EQ(parameters.CsvSuffix(), QStringLiteral("_fait"));
}

// Another tool may have stored what the parameters tab refuses: such a suffix
// would make every statement look converted, or move it into another folder.
TEST_F(ParametersTest, StoredSuffixThatTheRuleRefusesIsTheDefault)
{
    for (const char* stored : {"", "a/b", "/../x", "*"}) {
        SCOPED_TRACE(stored);
        // Written through the Connection to bypass SetCsvSuffix: only the reading side is under
        // test.
        Connection::Shared().SetParam(QStringLiteral("CsvSuffix"), QString::fromUtf8(stored));
        EXPECT_EQ(parameters.CsvSuffix(), QStringLiteral("_conv"));
    }
}

// The report link then opens the report with the system's own viewer.
TEST_F(ParametersTest, EmptyViewerIsThePlatformDefault)
{
    parameters.SetLogViewer(QString());
    EXPECT_EQ(Stored("LogViewer"), QString());
    EXPECT_EQ(parameters.LogViewer(), Platform::DefaultLogViewer());
}

// Empty turns the directory off; an address the rule refuses, stored by another tool, turns it off too.
TEST_F(ParametersTest, DirectoryAddressAsStoredOrOff)
{
    const struct
    {
        const char* stored;
        const char* read;
    } cases[] = {{"", ""},
                 {" http://127.0.0.1:8080/annuaire ", "http://127.0.0.1:8080/annuaire"},
                 {"https://annuaire.example", "https://annuaire.example"},
                 {"ftp://annuaire.example", ""},
                 {"file:///etc/passwd", ""},
                 {"https://", ""},
                 {"https://moi:secret@annuaire.example", ""},
                 {"https://annuaire.example/?q=x", ""},
                 {"annuaire.example", ""}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.stored);
        parameters.SetAnnuaireUrl(QString::fromUtf8(c.stored));
        EXPECT_EQ(Stored("AnnuaireUrl"), QString::fromUtf8(c.stored).trimmed());
        EXPECT_EQ(parameters.AnnuaireUrl(), QString::fromUtf8(c.read));
        EXPECT_EQ(Parameters::IsValidAnnuaireUrl(QString::fromUtf8(c.stored)), *c.read || !*c.stored);
    }
}

TEST_F(ParametersTest, SuffixRule)
{
    // Each refused character has its own row, so a failure names it. Surrounding blanks and
    // accented letters are accepted, as " ok " and "_été" show.
    const struct
    {
        const char* suffix;
        bool valid;
    } cases[] = {{"_conv", true}, {"", false},    {"a/b", false}, {"a\\b", false}, {":", false},
                 {"*", false},    {"?", false},   {"\"", false},  {"<", false},    {">", false},
                 {"|", false},    {" ok ", true}, {"_été", true}};
    for (const auto& c : cases)
        EXPECT_EQ(Parameters::IsValidSuffix(QString::fromUtf8(c.suffix)), c.valid) << c.suffix;
}

TEST_F(ParametersTest, OutputFolderIsResolvedInTheProgramFolder)
{
    const QString absolute = db.Folder() + QStringLiteral("/ailleurs");
    EXPECT_EQ(Parameters::OutputFolder(QString()), Platform::InProgramFolder(QStringLiteral("Xml")));
    EXPECT_EQ(Parameters::OutputFolder(absolute), absolute);
    EXPECT_EQ(Parameters::OutputFolder(QStringLiteral("Sorties/PES")),
              QDir::toNativeSeparators(db.Folder() + QStringLiteral("/Sorties/PES")));
}

TEST_F(ParametersTest, PreparingTheXmlFolderCreatesWhatItCan)
{
    // Neither level exists yet in the temporary folder, so both "Sorties" and "PES" have to be
    // created.
    EXPECT_TRUE(Parameters::PrepareXmlFolder(QStringLiteral("Sorties/PES")));
    EXPECT_TRUE(QFileInfo(db.Folder() + QStringLiteral("/Sorties/PES")).isDir());
    // An empty setting gives false here, although OutputFolder turns it into the default Xml
    // folder.
    EXPECT_FALSE(Parameters::PrepareXmlFolder(QString()));
}

} // namespace
