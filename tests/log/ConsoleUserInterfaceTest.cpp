/*
 * Checks what a ConsoleUserInterface writes to the two streams it is given: messages and questions
 * on the first, the report path on the second. A test calls the interface, then reads a stream
 * back from its start and compares the text. The streams are plain files, so the expected output
 * is that of a run without a terminal.
 */
#include "log/ConsoleUserInterface.h"
#include "base/ProgressEvent.h"
#include "common/ErrorExpectations.h"

#include <gtest/gtest.h>

#include <cstdio>

namespace pivaro {
namespace {

// A console writing to two temporary files (not terminals) read back as UTF-8.
class ConsoleUserInterfaceTest : public ::testing::Test
{
protected:
    // ui_ receives both streams, so err_ and out_ must stay declared before it: members are
    // initialised in the order of their declaration.
    ConsoleUserInterfaceTest() : err_(std::tmpfile()), out_(std::tmpfile()), ui_(err_, out_) {}
    // The streams close while ui_ still exists, as members go only after this body; nothing may be
    // written through ui_ from then on.
    ~ConsoleUserInterfaceTest() override
    {
        std::fclose(err_);
        std::fclose(out_);
    }

    static QString Read(std::FILE* f)
    {
        // Brings buffered text into the file; C requires a flush or a seek between writing and
        // reading the same stream.
        std::fflush(f);
        std::rewind(f);
        QByteArray bytes;
        char buffer[4096];
        // The bytes are gathered first and decoded once, so a UTF-8 character cut at a 4096-byte
        // boundary stays whole.
        for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, f)) > 0;)
            bytes.append(buffer, static_cast<qsizetype>(n));
        return QString::fromUtf8(bytes);
    }

    std::FILE* err_;
    std::FILE* out_;
    ConsoleUserInterface ui_;
};

TEST_F(ConsoleUserInterfaceTest, ShowsTheMessageWithEachTraceLineIndentedUnderIt)
{
    // The CR LF between trace lines comes out as a plain LF, with four blanks before the next
    // line.
    ui_.ShowLogMessage(QStringLiteral("Fichier introuvable (53)"),
                       QStringLiteral("Program.Main (line 40)\r\nCsvParser.Parse (line 60)\r\nPivaro"),
                       UserInterface::Level::Error);
    EXPECT_EQ(Read(err_), QStringLiteral("pivaro: ERREUR : Fichier introuvable (53)\n"
                                         "    Program.Main (line 40)\n"
                                         "    CsvParser.Parse (line 60)\n"
                                         "    Pivaro\n"));
    EXPECT_TRUE(Read(out_).isEmpty());
}

TEST_F(ConsoleUserInterfaceTest, AMessageWithoutTraceIsOneLine)
{
    ui_.ShowLogMessage(QStringLiteral("Le CFI existe déjà."), QString(), UserInterface::Level::Error);
    ui_.ShowMessage(QStringLiteral("Attention"), UserInterface::Icon::Warning, QStringLiteral("pivaro"));
    EXPECT_EQ(Read(err_), QStringLiteral("pivaro: ERREUR : Le CFI existe déjà.\npivaro: ATTENTION : Attention\n"));
}

TEST_F(ConsoleUserInterfaceTest, AnswersNoWithoutWaiting)
{
    EXPECT_FALSE(ui_.AskYesNo(QStringLiteral("Continuer ?"), UserInterface::Icon::Question, QStringLiteral("pivaro")));
    EXPECT_TRUE(Read(err_).contains(QStringLiteral("Continuer ?")));
}

TEST_F(ConsoleUserInterfaceTest, PrintsTheReportPathInsteadOfAViewer)
{
    ui_.StartViewer(QStringLiteral("xdg-open"), QStringLiteral("/opt/pivaro/Logs/Log_20240102_1.txt"));
    EXPECT_EQ(Read(out_), QStringLiteral("/opt/pivaro/Logs/Log_20240102_1.txt\n"));
}

TEST_F(ConsoleUserInterfaceTest, ShowsNoProgressOutsideATerminalAndStopsListening)
{
    ProgressEvent progress;
    ui_.BeginProgress(progress);
    progress.ReportProgress(QStringLiteral("Analyse fichier CSV"), 37.5);
    ui_.EndProgress();
    progress.ReportProgress(QStringLiteral("after"), 50);
    EXPECT_TRUE(Read(err_).isEmpty());
}

} // namespace
} // namespace pivaro
