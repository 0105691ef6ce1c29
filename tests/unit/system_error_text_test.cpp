/*
 * Checks that OneLineText turns each run of control characters into one space and trims the end,
 * and that SystemErrorText returns non-empty text that is already on one line.
 */
#include "system_error_text.h"

#include <gtest/gtest.h>

TEST(OneLineText, MakesEachRunOfControlsOneSpaceAndTrimsTheEnd)
{
    const struct {
        const wchar_t* text;
        const wchar_t* line;
    } cases[] = {
        {L"Access denied.\r\n", L"Access denied."},
        {L"First line.\r\nSecond line.\r\n", L"First line. Second line."},
        {L"a\tb\n\nc", L"a b c"},
        {L"trailing   ", L"trailing"},
        {L"", L""},
        {nullptr, L""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(OneLineText(c.text), c.line);
}

TEST(SystemErrorText, IsTheSystemsOwnTextOnOneLine)
{
    for (DWORD error : {2u, 5u, 32u, 112u, 193u}) {
        const CString text = SystemErrorText(error);
        EXPECT_FALSE(text.IsEmpty()) << error;
        // Running OneLineText again must change nothing, and a code with no system text must give
        // the fixed fallback.
        EXPECT_EQ(text, OneLineText(text)) << error;
    }
    EXPECT_EQ(SystemErrorText(0x2345678), L"no text for this error");
}
