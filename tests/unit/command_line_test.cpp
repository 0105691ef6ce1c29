/*
 * Checks how command-line words become a CommandLineOptions record. Parse puts a program path at
 * element 0, because ApplyArguments never reads that element, then compares each resulting field
 * with a record built by Options. The table cases pin down the grammar: option names match without
 * regard to ASCII case, the words after an option are joined with single spaces, the last
 * occurrence wins, and only LocalPath has its slashes turned. ParseScaleValue is checked on its
 * own for the auto word against a number. The CCustomWindow tests pass a whole command-line string
 * through system-style splitting into the window's members.
 */
#include "command_line.h"
#include "custom_window.h"
#include "scaling.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// One table row: what labels failures through SCOPED_TRACE, and expected gives every field,
// including the defaults of options the row never names.
struct GrammarCase {
    const char* what;
    std::vector<std::wstring> arguments;  // after the program path
    CommandLineOptions expected;
};

// Without the path at element 0, the first option name would be skipped as the program path, and
// its value would be read as a stray word before any option.
CommandLineOptions Parse(const std::vector<std::wstring>& arguments)
{
    std::vector<std::wstring> all{L"C:\\ClassicSwitch.exe"};
    all.insert(all.end(), arguments.begin(), arguments.end());
    // A default-constructed record keeps defaults for options that are not given; the tables
    // expect empty strings and a scale of 1.0 for those.
    CommandLineOptions options;
    ApplyArguments(all, options);
    return options;
}

// Fills the six fields in declaration order; the scale of 1.0 matches what ApplyArguments leaves
// when no --Scale appears.
CommandLineOptions Options(std::wstring tempDir, std::wstring appName, std::wstring miniName, std::wstring galleryName,
                           std::wstring localPath, double scale = 1.0)
{
    return CommandLineOptions{tempDir, appName, miniName, galleryName, localPath, scale};
}

TEST(CommandLineGrammar, ArgumentVectors)
{
    // Example, the negative-number row: -1 starts with a dash, so it ends the values of --Scale,
    // which leaves an empty value that reads as 0.0, and then --AppName S applies. The three-dash
    // and lone double dash rows name the options "-TempDir" and "", which are unknown, so their
    // words are dropped.
    const GrammarCase cases[] = {
        {"all six options",
         {L"--TempDir", L"C:\\Temp\\Up", L"--AppName", L"Setup.exe", L"--MiniName", L"Mini.exe", L"--GalleryName",
          L"Gallery.exe", L"--LocalPath", L"D:/Apps/Classic", L"--Scale", L"1.5"},
         Options(L"C:\\Temp\\Up", L"Setup.exe", L"Mini.exe", L"Gallery.exe", L"D:\\Apps\\Classic", 1.5)},
        {"unquoted path with a space is joined with one space",
         {L"--LocalPath", L"C:/Program", L"Files/App"},
         Options(L"", L"", L"", L"", L"C:\\Program Files\\App")},
        {"only LocalPath has its slashes turned",
         {L"--TempDir", L"C:/Temp/Up", L"--AppName", L"sub/Setup.exe"},
         Options(L"C:/Temp/Up", L"sub/Setup.exe", L"", L"", L"")},
        {"option names ignore the case of ASCII letters",
         {L"--tempdir", L"a", L"--APPNAME", L"b", L"--mInInAmE", L"c", L"--GALLERYname", L"d", L"--localpath", L"e",
          L"--SCALE", L"2"},
         Options(L"a", L"b", L"c", L"d", L"e", 2.0)},
        {"an option directly followed by another takes the empty value",
         {L"--AppName", L"--TempDir", L"X"},
         Options(L"X", L"", L"", L"", L"")},
        {"the last occurrence wins", {L"--TempDir", L"A", L"--TempDir", L"B"}, Options(L"B", L"", L"", L"", L"")},
        {"the last occurrence wins also when empty",
         {L"--TempDir", L"A", L"--TempDir"},
         Options(L"", L"", L"", L"", L"")},
        {"a negative number ends the values and is passed over",
         {L"--Scale", L"-1", L"--AppName", L"S"},
         Options(L"", L"S", L"", L"", L"", 0.0)},
        {"a lone dash ends the values", {L"--AppName", L"a", L"-", L"b"}, Options(L"", L"a", L"", L"", L"")},
        {"an equals-sign form names no option",
         {L"--TempDir=C:\\x", L"--AppName", L"S"},
         Options(L"", L"S", L"", L"", L"")},
        {"single-dash names are passed over with their words",
         {L"-TempDir", L"C:\\x"},
         Options(L"", L"", L"", L"", L"")},
        {"three dashes name an option with a leading dash", {L"---TempDir", L"X"}, Options(L"", L"", L"", L"", L"")},
        {"a lone double dash swallows its values",
         {L"--", L"a", L"b", L"--AppName", L"Setup.exe"},
         Options(L"", L"Setup.exe", L"", L"", L"")},
        {"words before the first option are passed over",
         {L"stray", L"words", L"--MiniName", L"m.exe"},
         Options(L"", L"", L"m.exe", L"", L"")},
        {"an empty argument is a value that adds nothing before the first word",
         {L"--AppName", L"", L"Setup.exe"},
         Options(L"", L"Setup.exe", L"", L"", L"")},
        {"an empty argument after a word adds one space",
         {L"--AppName", L"Setup.exe", L""},
         Options(L"", L"Setup.exe ", L"", L"", L"")},
        {"names match only ASCII letters without case: a dotless i differs",
         {L"--TempD\u0131r", L"X"},
         Options(L"", L"", L"", L"", L"")},
        {"unknown options discard their values",
         {L"--Other", L"v", L"--GalleryName", L"g.exe"},
         Options(L"", L"", L"", L"g.exe", L"")},
    };
    for (const GrammarCase& c : cases) {
        // Adds the row's description to any failure reported in this iteration.
        SCOPED_TRACE(c.what);
        const CommandLineOptions got = Parse(c.arguments);
        EXPECT_EQ(got.tempDir, c.expected.tempDir);
        EXPECT_EQ(got.appName, c.expected.appName);
        EXPECT_EQ(got.miniName, c.expected.miniName);
        EXPECT_EQ(got.galleryName, c.expected.galleryName);
        EXPECT_EQ(got.localPath, c.expected.localPath);
        // EXPECT_DOUBLE_EQ allows a few units of last-place difference, so a scale parsed from
        // text still compares equal to its literal.
        EXPECT_DOUBLE_EQ(got.scale, c.expected.scale);
    }
}

// The words after --Scale are joined with spaces, and the conversion stops at the first character
// that cannot continue a number. So "1,5" gives 1.0, "abc" and no value give 0.0, and an
// overflowing "1e309" is clamped to kMaxScale instead of becoming infinity.
TEST(CommandLineGrammar, ScaleTexts)
{
    const struct {
        std::vector<std::wstring> values;
        double expected;
    } cases[] = {
        {{L"1.5", L"2"}, 1.5},  // the joined "1.5 2" converts up to the space
        {{L"1,5"}, 1.0},        // a comma is no decimal point
        {{L"abc"}, 0.0},       {{}, 0.0},
        {{L"1.25"}, 1.25},     {{L" 2"}, 2.0},           // leading white space is skipped
        {{L"1e1"}, 10.0},      {{L"1e309"}, kMaxScale},  // out of every display's range: clamped
    };
    for (const auto& c : cases) {
        std::vector<std::wstring> arguments{L"--Scale"};
        arguments.insert(arguments.end(), c.values.begin(), c.values.end());
        // The failure message carries only the length of the first value.
        EXPECT_DOUBLE_EQ(Parse(arguments).scale, c.expected) << (c.values.empty() ? L"" : c.values[0]).size();
    }
}

// "auto" is a word of its own, folded as option names are; every other text
// reads as a number exactly as before.
TEST(CommandLineGrammar, ScaleValueIsAutoOrANumber)
{
    // automatic is true only when the entire text equals auto after ASCII case folding. For any
    // other text, factor is the leading number read so far, so "2auto" gives 2.0 and " -3" gives
    // -3.0, which is within the clamp.
    const struct {
        const wchar_t* text;
        bool automatic;
        double factor;
    } cases[] = {
        {L"auto", true, 0.0},
        {L"AUTO", true, 0.0},
        {L"Auto", true, 0.0},
        {L"aUtO", true, 0.0},
        {L"auto ", false, 0.0},   // the whole value, nothing beside it
        {L" auto", false, 0.0},   // leading blanks skip for numbers only
        {L"auto 2", false, 0.0},  // two values joined
        {L"autos", false, 0.0},
        {L"aut", false, 0.0},
        {L"\u0430uto", false, 0.0},  // a Cyrillic a
        {L"\uFF41uto", false, 0.0},  // a full-width a
        {L"", false, 0.0},
        {L"1.5", false, 1.5},
        {L"2auto", false, 2.0},  // a number ends where the word would start
        {L"1e309", false, kMaxScale},
        {L" -3", false, -3.0},
    };
    for (const auto& c : cases) {
        // The trace reports the text by its length in wide characters, together with the expected
        // factor.
        SCOPED_TRACE(testing::Message() << "text of " << std::wstring(c.text).size() << " units, " << c.factor);
        const ScaleValue got = ParseScaleValue(c.text);
        EXPECT_EQ(got.automatic, c.automatic);
        EXPECT_DOUBLE_EQ(got.factor, c.factor);
    }
}

// scaleAuto follows only the last --Scale. Auto leaves scale at whatever it already held, so
// "--Scale 2 --Scale auto" keeps 2.0, while a later numeric value clears the flag. An --AppName
// value of auto does not touch either field.
TEST(CommandLineGrammar, TheLastScaleGivenDecidesBetweenAutoAndANumber)
{
    const struct {
        std::vector<std::wstring> arguments;
        bool automatic;
        double scale;  // kept from before when automatic
    } cases[] = {
        {{L"--Scale", L"auto"}, true, 1.0},
        {{L"--SCALE", L"AUTO"}, true, 1.0},
        {{L"--Scale", L"2", L"--Scale", L"auto"}, true, 2.0},
        {{L"--Scale", L"auto", L"--Scale", L"2"}, false, 2.0},
        {{L"--Scale", L"auto", L"--Scale"}, false, 0.0},  // an empty last value is a number, 0
        {{L"--Scale", L"", L"auto"}, true, 1.0},          // an empty argument adds nothing before the word
        {{L"--Scale", L"auto", L"x"}, false, 0.0},        // "auto x"
        {{L"--Scale", L"auto", L"--AppName", L"auto"}, true, 1.0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.arguments.size() << " arguments, last " << c.arguments.back().size()
                                        << " units");
        const CommandLineOptions got = Parse(c.arguments);
        EXPECT_EQ(got.scaleAuto, c.automatic);
        EXPECT_DOUBLE_EQ(got.scale, c.scale);
    }
}

// ApplyArguments changes only the fields whose option appears, so it can be layered over values
// set earlier.
TEST(CommandLineGrammar, OptionsNotGivenKeepTheirValues)
{
    CommandLineOptions options = Options(L"t", L"a", L"m", L"g", L"l", 2.0);
    ApplyArguments({L"prog.exe", L"--AppName", L"new"}, options);
    EXPECT_EQ(options.tempDir, L"t");
    EXPECT_EQ(options.appName, L"new");
    EXPECT_EQ(options.localPath, L"l");
    EXPECT_DOUBLE_EQ(options.scale, 2.0);

    // Here --AppName sits at element 0 and is taken as the program path, so "ignored" becomes a
    // stray word before any option.
    ApplyArguments({L"--AppName", L"ignored"}, options);  // element 0 is the program path, never read
    EXPECT_EQ(options.appName, L"new");
}

// In the actual text, the two backslashes before the closing quote of TempDir become one, and that
// quote ends the word. Unquoted "extra" is joined onto LocalPath. The double blank between b and c
// only separates words, so MiniName becomes "a b c". The empty quoted pair gives an empty
// GalleryName.
TEST(CommandLineText, QuotesAndBackslashesFollowTheSystemSplitting)
{
    CCustomWindow* window = new CCustomWindow();
    window->ParseCommandLine(
        L"\"C:\\Program Files\\ClassicSwitch.exe\" --TempDir \"C:\\Temp Dir\\\\\" --AppName Setup.exe "
        L"--LocalPath \"D:/My Apps/Classic\" extra --MiniName a b  c --GalleryName \"\" --Scale 1.25");
    EXPECT_EQ(window->m_strTempDir, L"C:\\Temp Dir\\");
    EXPECT_EQ(window->m_strAppName, L"Setup.exe");
    EXPECT_EQ(window->m_strLocalPath, L"D:\\My Apps\\Classic extra");
    EXPECT_EQ(window->m_strMiniName, L"a b c");
    EXPECT_EQ(window->m_strGalleryName, L"");
    EXPECT_DOUBLE_EQ(window->m_dScale, 1.25);
    delete window;
}

// The window turns "auto" into the system's DPI over 96 as this process reads
// it; under Wine every process reads the prefix's DPI, aware or not.
TEST(CommandLineText, AutoScaleIsTheSystemDpiOver96)
{
    // The DPI is read here the same way the window reads it, so the expectation holds at any
    // display setting. The DC is released before the window is parsed.
    HDC screen = ::GetDC(nullptr);
    ASSERT_NE(screen, nullptr);
    const int dpi = ::GetDeviceCaps(screen, LOGPIXELSY);
    ::ReleaseDC(nullptr, screen);
    CCustomWindow* window = new CCustomWindow();
    window->ParseCommandLine(L"ClassicSwitch.exe --Scale Auto");
    EXPECT_TRUE(window->m_bScaleAuto);
    EXPECT_DOUBLE_EQ(window->m_dScale, dpi / 96.0);
    // Parsing again on the same window with a number clears m_bScaleAuto, so an earlier auto does
    // not linger.
    window->ParseCommandLine(L"ClassicSwitch.exe --Scale 1.75");
    EXPECT_FALSE(window->m_bScaleAuto);
    EXPECT_DOUBLE_EQ(window->m_dScale, 1.75);
    delete window;
}

// With no options, every string stays empty and the scale stays 1.0.
TEST(CommandLineText, OnlyTheProgramPathLeavesTheDefaults)
{
    CCustomWindow* window = new CCustomWindow();
    window->ParseCommandLine(L"ClassicSwitch.exe");
    EXPECT_TRUE(window->m_strTempDir.IsEmpty());
    EXPECT_TRUE(window->m_strLocalPath.IsEmpty());
    EXPECT_DOUBLE_EQ(window->m_dScale, 1.0);
    delete window;
}

}  // namespace
