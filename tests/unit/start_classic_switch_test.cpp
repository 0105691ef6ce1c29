// The integrators' example (docs/examples/start_classic_switch.h): the
// command line it writes is read back by the program's own reader as the
// request it was made from, and a request that the program could not carry
// out is refused before anything starts.
#include "../../docs/examples/start_classic_switch.h"

#include "command_line.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <limits>
#include <string>
#include <vector>

namespace {

// The path contains a space, so it must be quoted; ReadBack checks that element 0 comes back as
// exactly this path.
const std::wstring kExe = L"C:\\Program Files\\Korvane\\ClassicSwitch.exe";

// Baseline values with spaces and trailing backslashes, plus non-ASCII characters and embedded
// quotes in installFolder, so the round trip exercises quoting and escaping. The scale is left at
// its default, which is written as --Scale auto.
ClassicSwitchRequest Request()
{
    ClassicSwitchRequest request;
    request.installerFolder = L"C:\\Users\\me\\Down loads\\";
    request.installerName = L"Korvane Setup.exe";
    request.miniExeName = L"KorvaneMini.exe";
    request.galleryExeName = L"KorvaneGallery.exe";
    request.installFolder = L"C:\\Program Files\\\u7ECF\u5178 \"1\"\\";
    return request;
}

// What the program reads from the command line.
CommandLineOptions ReadBack(const std::wstring& commandLine)
{
    // Splits the text with the program's own splitter and then applies the arguments, so a passing
    // comparison means the program would receive the request's values unchanged.
    std::vector<std::wstring> arguments;
    EXPECT_TRUE(SplitCommandLine(commandLine.c_str(), arguments));
    EXPECT_FALSE(arguments.empty());
    if (!arguments.empty()) {
        EXPECT_EQ(arguments[0], kExe);
    }
    CommandLineOptions options;
    ApplyArguments(arguments, options);
    return options;
}

// Numeric scales are written with two decimals, so 99.996 reads back as 100.0 and 1.004 as 1.0. A
// scale equal to the default, including -0.0, is written as auto, and then only the flag is
// compared.
TEST(StartClassicSwitchExample, TheProgramReadsBackEveryValueAndTheScale)
{
    const struct {
        double scale;
        bool automatic;
        double read;  // what the program reads when not automatic
    } cases[] = {
        {kClassicSwitchAutoScale, true, 0},
        {-0.0, true, 0},  // equal to the default
        {1.0, false, 1.0},
        {1.5, false, 1.5},
        {1.25, false, 1.25},
        {1.13, false, 1.13},
        {0.01, false, 0.01},
        {100.0, false, 100.0},
        {99.996, false, 100.0},  // two decimals, rounded
        {1.004, false, 1.0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.scale);
        ClassicSwitchRequest request = Request();
        request.scale = c.scale;
        std::wstring commandLine;
        // ASSERT ends the whole test at the first row whose command line cannot be built.
        ASSERT_TRUE(ClassicSwitchCommandLine(kExe, request, commandLine));
        const CommandLineOptions got = ReadBack(commandLine);
        EXPECT_EQ(got.tempDir, request.installerFolder);
        EXPECT_EQ(got.appName, request.installerName);
        EXPECT_EQ(got.miniName, request.miniExeName);
        EXPECT_EQ(got.galleryName, request.galleryExeName);
        EXPECT_EQ(got.localPath, request.installFolder);
        EXPECT_EQ(got.scaleAuto, c.automatic);
        if (!c.automatic) {
            EXPECT_DOUBLE_EQ(got.scale, c.read);
        }
    }
}

// Each row is a value that would read back as an option or as nothing (a leading dash, an empty
// value, an embedded NUL), or a scale that is not finite or lies outside 0.01 to 100. Each must be
// refused by both functions.
TEST(StartClassicSwitchExample, RefusesWhatTheProgramCouldNotCarryOut)
{
    const double inf = std::numeric_limits<double>::infinity();
    const struct {
        const char* what;
        std::wstring ClassicSwitchRequest::*field;  // null: the value below is the scale
        std::wstring value;
        double scale;
    } cases[] = {
        {"an installer folder that starts with a dash", &ClassicSwitchRequest::installerFolder, L"-C:\\x", 1.0},
        {"an installer name that is a dash", &ClassicSwitchRequest::installerName, L"-", 1.0},
        {"a mini edition name like an option", &ClassicSwitchRequest::miniExeName, L"--Scale", 1.0},
        {"a gallery name that starts with a dash", &ClassicSwitchRequest::galleryExeName, L"-Gallery.exe", 1.0},
        {"an installation folder that starts with a dash", &ClassicSwitchRequest::installFolder, L"-x", 1.0},
        {"an empty installer folder", &ClassicSwitchRequest::installerFolder, L"", 1.0},
        {"an empty gallery name", &ClassicSwitchRequest::galleryExeName, L"", 1.0},
        {"a NUL in a name", &ClassicSwitchRequest::installerName, std::wstring(L"Setup\0.exe", 10), 1.0},
        {"a negative scale", nullptr, L"", -1.5},
        {"a scale below 0.01", nullptr, L"", 0.009},
        {"the smallest positive scale", nullptr, L"", DBL_MIN},
        {"a scale above 100", nullptr, L"", 100.01},
        {"a huge scale", nullptr, L"", 1e300},
        {"the largest scale", nullptr, L"", DBL_MAX},
        {"an infinite scale", nullptr, L"", inf},
        {"a negative infinite scale", nullptr, L"", -inf},
        {"a scale that is not a number", nullptr, L"", std::numeric_limits<double>::quiet_NaN()},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ClassicSwitchRequest request = Request();
        // A non-null member pointer overwrites that one field of the baseline; the other rows
        // change only the scale.
        if (c.field)
            request.*c.field = c.value;
        request.scale = c.scale;
        // Preset text shows that a refused request leaves the output string unchanged.
        std::wstring commandLine = L"untouched";
        EXPECT_FALSE(ClassicSwitchCommandLine(kExe, request, commandLine));
        EXPECT_EQ(commandLine, L"untouched");
        // Refused before anything is started: the path names no program, so
        // an attempt would fail with another error.
        ::SetLastError(0);
        EXPECT_FALSE(StartClassicSwitch(L"C:\\no such folder\\ClassicSwitch.exe", request));
        // The thread's last error tells this refusal apart from a failed launch.
        EXPECT_EQ(::GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
    }

    // Values that only look dangerous are passed as they are.
    ClassicSwitchRequest request = Request();
    request.installerName = L" -Setup.exe";  // the blank comes first
    request.galleryExeName = L"Gallery-.exe";
    std::wstring commandLine;
    // Only a dash at the very start of a value is refused; a leading blank or an inner dash reads
    // back as given, because the quoted value stays one word.
    ASSERT_TRUE(ClassicSwitchCommandLine(kExe, request, commandLine));
    EXPECT_EQ(ReadBack(commandLine).appName, L" -Setup.exe");
    EXPECT_EQ(ReadBack(commandLine).galleryName, L"Gallery-.exe");

    // A program path that cannot be quoted is refused as well.
    for (const std::wstring& exe : {std::wstring(), std::wstring(L"C:\\a\"b.exe"), std::wstring(L"C:\\a\0b", 6)}) {
        // The refused paths are an empty path, a path containing a double quote, and a path with
        // an embedded NUL, built by giving the length 6 explicitly.
        EXPECT_FALSE(ClassicSwitchCommandLine(exe, Request(), commandLine));
    }
}

// Pins the exact text. Every value is quoted, a trailing backslash is doubled so the closing quote
// stays a delimiter, the default scale writes auto, and 1.5 is written as 1.50.
TEST(StartClassicSwitchExample, WritesTheCommandLineThatTheDocumentShows)
{
    ClassicSwitchRequest request = Request();
    request.installFolder = L"C:\\Program Files\\Korvane\\";
    std::wstring commandLine;
    ASSERT_TRUE(ClassicSwitchCommandLine(kExe, request, commandLine));
    EXPECT_EQ(commandLine, L"\"C:\\Program Files\\Korvane\\ClassicSwitch.exe\" --TempDir \"C:\\Users\\me\\Down "
                           L"loads\\\\\" --AppName \"Korvane Setup.exe\" --MiniName \"KorvaneMini.exe\" "
                           L"--GalleryName \"KorvaneGallery.exe\" --LocalPath \"C:\\Program Files\\Korvane\\\\\" "
                           L"--Scale auto");
    request.scale = 1.5;
    ASSERT_TRUE(ClassicSwitchCommandLine(kExe, request, commandLine));
    // Only the tail from the last " --Scale" is compared, because the rest of the request is
    // unchanged.
    EXPECT_EQ(commandLine.substr(commandLine.rfind(L" --Scale")), L" --Scale 1.50");
}

}  // namespace
