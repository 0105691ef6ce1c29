/*
 * Folds names to lower case for ASCII letters only, and matches a folded name against a
 * process-list name that must end exactly where it ends.
 */
#include "exe_name_match.h"

#include "afxstr.h"

std::wstring AsciiLowerCase(const wchar_t* text)
{
    std::wstring lowered(text ? text : L"");
    for (wchar_t& ch : lowered)
        ch = AsciiLower(ch);
    return lowered;
}

bool ExeNameMatches(const std::wstring& loweredName, const wchar_t* exeFile)
{
    size_t i = 0;
    for (; i < loweredName.size(); ++i) {
        if (exeFile[i] == L'\0' || AsciiLower(exeFile[i]) != loweredName[i])
            return false;
    }
    // A longer exeFile still fails here: "app.exe" does not match "app.exe.bak".
    return exeFile[i] == L'\0';
}
