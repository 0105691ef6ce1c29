/*
 * Builds the settings file's path under the user's Documents folder and creates the file holding
 * only a [Settings] section, making its folder first.
 */
#include "settings_file.h"

#include "text_files.h"

#include "win32_base.h"

#include <shlobj.h>

std::wstring SettingsFilePath()
{
    wchar_t documents[MAX_PATH];
    if (::SHGetFolderPathW(nullptr, CSIDL_PERSONAL, nullptr, SHGFP_TYPE_CURRENT, documents) != S_OK)
        return std::wstring();
    return std::wstring(documents) + L"\\Ovrillo\\TempFile_S.ini";
}

bool CreateSettingsFile()
{
    const std::wstring path = SettingsFilePath();
    // The folder is everything before the last backslash. Each step short-circuits, and the
    // closing existence check makes sure the write left a file.
    return !path.empty() && CreateFolders(path.substr(0, path.find_last_of(L'\\'))) &&
           WriteTextFile(path, "[Settings]\n") && PathExists(path);
}
