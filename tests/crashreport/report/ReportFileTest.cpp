/*
 * Tests how SaveBugReport keeps reports in one capped file, as the expectations show: each saved
 * report is followed by "\r\n\r\n", and a file that would pass its cap loses its oldest reports
 * whole until it is below three quarters of the cap. A newest report too large for that is cut at
 * a line end and closed with a note saying so. The tests also cover a file locked by another
 * descriptor, a folder given as the path, and writes that fail partway. Report and FileSettings
 * build the inputs every test feeds to SaveBugReport.
 */
#include "KroReportFile.h"

#include "MailPeersTestSupport.h"

#include <gtest/gtest.h>

#include <csignal>
#include <sys/file.h>
#include <sys/resource.h>

using mailpeers::ReadWholeFile;
using mailpeers::TTempFolder;

namespace {

// A report as the composer writes one: its header starts with the "date/time" label.
std::string Report(int Number, std::size_t Size) {
    // Builds a header line, then 12-byte lines of one repeated letter; the "+ 12" test stops
    // before a line would pass Size, and resize pads with dots or truncates to exactly Size. For
    // example, Size 120 gets the header, whole lines up to 120 bytes, then dots.
    std::string Text =
        "date/time          : 2024-05-0" + std::to_string(Number % 10) + ", report " + std::to_string(Number) + "\r\n";
    while (Text.size() + 12 < Size)
        Text += "line " + std::string(5, static_cast<char>('a' + Number % 26)) + "\r\n";
    Text.resize(Size, '.');
    return Text;
}

TExceptSettings FileSettings(const std::filesystem::path& Path, std::int32_t MaxSize) {
    // Copies the built-in settings and changes only the file path and its cap.
    TExceptSettings Settings = BuiltInSettings;
    Settings.BugReportFile.Assign(Path.string());
    Settings.BugReportFileMaxSize = MaxSize;
    return Settings;
}

} // namespace

TEST(ReportFileTest, ACapOfZeroLeavesOnlyTheNewestReport) {
    TTempFolder Folder;
    const TExceptSettings Settings = FileSettings(Folder.Path / "bugreport.txt", 0);
    ASSERT_TRUE(SaveBugReport(Report(1, 3000), true, Settings));
    ASSERT_TRUE(SaveBugReport(Report(2, 700), false, Settings));
    // A cap of 0 still keeps the newest report whole, with its separator; the 3000-byte report
    // before it is gone.
    EXPECT_EQ(ReadWholeFile(Folder.Path / "bugreport.txt"), Report(2, 700) + "\r\n\r\n");
}

TEST(ReportFileTest, TheFileStaysUnderItsCapDroppingTheOldestReportsWhole) {
    TTempFolder Folder;
    const auto Path = Folder.Path / "bugreport.txt";
    const TExceptSettings Settings = FileSettings(Path, 50000);
    // Three quarters of the cap, 37500: trimming cuts the file below this, not just below 50000.
    const std::size_t Keep = 50000 - 50000 / 4;
    // What the file should hold, report by report.
    std::vector<std::string> InFile;
    auto Total = [&] {
        std::size_t Sum = 0;
        for (const std::string& Entry : InFile)
            Sum += Entry.size();
        return Sum;
    };
    // Reports of all sizes, some alone above three quarters of the cap and some above the whole cap.
    const std::size_t Sizes[] = {9000, 14000, 30000, 5000, 5000, 41000, 2000, 80000, 120, 36000, 37600, 51000, 700};
    int Number = 0;
    for (const std::size_t Size : Sizes) {
        const std::string Text = Report(++Number, Size);
        ASSERT_TRUE(SaveBugReport(Text, true, Settings));
        const std::string File = ReadWholeFile(Path);
        ASSERT_LE(File.size(), 50000u) << "after report " << Number;
        InFile.push_back(Text + "\r\n\r\n");
        // Trimming starts only once the total passes the cap. After reports 1 to 3 the total is
        // 9004 + 14004 + 30004 = 53012, so 9004 goes (44008, still at least 37500), then 14004
        // goes, leaving 30004.
        if (Total() > 50000) {
            while (InFile.size() > 1 && Total() >= Keep)
                InFile.erase(InFile.begin());
            // The newest report alone is still at least Keep, so the file holds only its cut copy.
            // That copy ends within 40 bytes below Keep, and the model takes the file as that
            // entry.
            if (Total() >= Keep) {
                // Alone too large: its beginning up to a line end, the line that says so, and the separator.
                const std::string Note = "[...] report cut at the report file's size limit of 50000 bytes; the whole "
                                         "report was " +
                                         std::to_string(Size) + " bytes long\r\n\r\n";
                ASSERT_LT(File.size(), Keep);
                ASSERT_GT(File.size(), Keep - 40);
                ASSERT_EQ(File.substr(File.size() - Note.size()), Note);
                const std::size_t Head = File.size() - Note.size();
                EXPECT_EQ(File.substr(0, Head), Text.substr(0, Head));
                EXPECT_EQ(File.substr(Head - 2, 2), "\r\n");
                InFile.back() = File;
            }
        }
        std::string Expected;
        for (const std::string& Entry : InFile)
            Expected += Entry;
        EXPECT_EQ(File, Expected) << "after report " << Number;
    }
    // A cap too small to hold the note as well keeps the report's beginning alone.
    const auto Small = Folder.Path / "small.txt";
    ASSERT_TRUE(SaveBugReport(Report(1, 5000), true, FileSettings(Small, 100)));
    const std::string File = ReadWholeFile(Small);
    // 75 is three quarters of the cap of 100; the last 4 bytes are left out of the comparison with
    // the report's beginning.
    ASSERT_LE(File.size(), 75u);
    EXPECT_EQ(File.substr(0, File.size() - 4), Report(1, 5000).substr(0, File.size() - 4));
    EXPECT_EQ(File.find("report cut"), std::string::npos);
}

TEST(ReportFileTest, ReportsWithoutTheHeaderLabelAreCappedToo) {
    TTempFolder Folder;
    const auto Path = Folder.Path / "bugreport.txt";
    const TExceptSettings Settings = FileSettings(Path, 1000);
    for (int I = 0; I < 20; ++I) {
        const std::string Entry = std::string(300, static_cast<char>('a' + I)) + "\r\n\r\n";
        ASSERT_TRUE(SaveBugReport(Entry.substr(0, 300), true, Settings));
        const std::string File = ReadWholeFile(Path);
        ASSERT_LE(File.size(), 1000u);
        // Without labels only the newest report can be told apart: a trimmed file holds it alone.
        const std::size_t Held = I % 3 == 0 ? 1 : I % 3 == 1 ? 2 : 3;
        ASSERT_EQ(File.size(), (I < 3 ? static_cast<std::size_t>(I + 1) : Held) * Entry.size()) << I;
        EXPECT_EQ(File.substr(File.size() - Entry.size()), Entry);
    }
}

TEST(ReportFileTest, AFileHeldByAnotherSaveIsRefusedAndLeftAlone) {
    TTempFolder Folder;
    const auto Path = Folder.Path / "bugreport.txt";
    const TExceptSettings Settings = FileSettings(Path, 50000);
    ASSERT_TRUE(SaveBugReport(Report(1, 100), true, Settings));
    const int Other = open(Path.c_str(), O_RDWR | O_CLOEXEC);
    ASSERT_GE(Other, 0);
    // An exclusive flock held through a second descriptor must make the save fail and leave the
    // 104-byte file as it was.
    ASSERT_EQ(flock(Other, LOCK_EX), 0);
    EXPECT_FALSE(SaveBugReport(Report(2, 100), true, Settings));
    close(Other);
    EXPECT_EQ(ReadWholeFile(Path), Report(1, 100) + "\r\n\r\n");
    // A folder cannot be the report file.
    EXPECT_FALSE(SaveBugReport(Report(3, 100), true, FileSettings(Folder.Path, 50000)));
}

TEST(ReportFileTest, AWriteThatFailsLeavesNoHalfReportBehind) {
    TTempFolder Folder;
    const auto Path = Folder.Path / "bugreport.txt";
    const TExceptSettings Settings = FileSettings(Path, 50000);
    ASSERT_TRUE(SaveBugReport(Report(1, 100), true, Settings));
    // A disk that fills up halfway through the next report: files may not grow past 1000 bytes for a moment.
    rlimit Old{};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &Old), 0);
    // With SIGXFSZ ignored, a write past the size limit fails instead of ending the process.
    const auto OldHandler = std::signal(SIGXFSZ, SIG_IGN);
    rlimit Small = Old;
    Small.rlim_cur = 1000;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &Small), 0);
    const bool Saved = SaveBugReport(Report(2, 5000), true, Settings);
    const bool SavedNew = SaveBugReport(Report(3, 5000), true, FileSettings(Folder.Path / "new.txt", 50000));
    // The limit and the handler are put back before any expectation runs, so a failing check
    // cannot leave them in place for later tests.
    setrlimit(RLIMIT_FSIZE, &Old);
    std::signal(SIGXFSZ, OldHandler);
    EXPECT_FALSE(Saved);
    EXPECT_FALSE(SavedNew);
    EXPECT_EQ(ReadWholeFile(Path), Report(1, 100) + "\r\n\r\n");
    EXPECT_FALSE(std::filesystem::exists(Folder.Path / "new.txt"));
}
