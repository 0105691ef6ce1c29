/*
 * Table tests for ExeNameMatches, with each query lowered by AsciiLowerCase first, as the matcher
 * expects. They show that only the ASCII letters A to Z are folded and that names must otherwise
 * match exactly, plus AsciiLowerCase's handling of null.
 */
#include "exe_name_match.h"

#include <gtest/gtest.h>

namespace {

struct MatchCase {
    const wchar_t* name;
    const wchar_t* exeFile;
    bool matches;
};

TEST(ExeNameMatch, FoldsAsciiCaseOnly)
{
    // The last three rows use the characters just outside A to Z and a to z ('@', '[', '`', '{'),
    // so a case fold whose letter range were one off would make them match.
    const MatchCase cases[] = {
        {L"Mini.exe", L"Mini.exe", true},
        {L"MINI.EXE", L"mini.exe", true},
        {L"mInI.ExE", L"MiNi.eXe", true},
        {L"\u00C9t\u00E9.exe", L"\u00C9T\u00E9.EXE", true},   // only t/exe folded
        {L"\u00C9t\u00E9.exe", L"\u00E9t\u00E9.exe", false},  // É is not é
        {L"\u0130.exe", L"i.exe", false},                     // no Turkish dotted I
        {L"Mini", L"Mini.exe", false},                        // no default extension
        {L"Mini.exe", L"Mini", false},
        {L"Mini.exe", L"Mini.exe ", false},           // no trimming
        {L"C:\\Apps\\Mini.exe", L"Mini.exe", false},  // no folder handling
        {L"Mini*.exe", L"Mini2.exe", false},          // no wildcards
        {L"", L"", true},
        {L"", L"Mini.exe", false},
        {L"Mini.exe", L"", false},
        {L"@[`{.exe", L"@[`{.exe", true},  // neighbours of A-Z and a-z
        {L"@.exe", L"`.exe", false},
        {L"[.exe", L"{.exe", false},
    };
    for (const MatchCase& c : cases) {
        // The row's index, from its distance to the start of the table.
        SCOPED_TRACE(testing::Message() << "case " << (&c - cases));
        EXPECT_EQ(ExeNameMatches(AsciiLowerCase(c.name), c.exeFile), c.matches);
    }
}

TEST(ExeNameMatch, LowerCaseOfNullIsEmpty)
{
    EXPECT_EQ(AsciiLowerCase(nullptr), L"");
    EXPECT_EQ(AsciiLowerCase(L"AZaz09\u00C0"), L"azaz09\u00C0");
}

}  // namespace
