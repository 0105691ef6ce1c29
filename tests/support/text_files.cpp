/*
 * File and text helpers for tests. ReadTextLines reads a file's bytes whole, decodes them as
 * UTF-16LE after a byte order mark or else as UTF-8, and splits them on line feeds. The ANSI and
 * UTF-8 conversions share one helper that takes the code page. DeleteTree walks a folder depth
 * first and removes the folder itself last.
 */
#include "text_files.h"

#include "win32_base.h"

#include <shlobj.h>

namespace {

std::string ReadWholeFile(const std::wstring& path)
{
    std::string content;
    // Sharing both read and write lets a file be read while the program under test still holds it
    // open. A missing or unopenable file gives empty content, and so no lines.
    HANDLE file = ::CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                                FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return content;
    char buffer[4096];
    DWORD read = 0;
    // The loop ends on a read error, or when ReadFile reports zero bytes at the end of the file.
    while (::ReadFile(file, buffer, sizeof(buffer), &read, nullptr) && read > 0)
        content.append(buffer, read);
    ::CloseHandle(file);
    return content;
}

std::wstring DecodeText(const std::string& content)
{
    if (content.size() >= 2 && static_cast<unsigned char>(content[0]) == 0xFF &&
        static_cast<unsigned char>(content[1]) == 0xFE) {
        std::wstring text;
        // Bytes are paired low then high, and an odd trailing byte is dropped: FF FE 41 00 42
        // decodes to "A".
        for (size_t i = 2; i + 1 < content.size(); i += 2)
            text += static_cast<wchar_t>(static_cast<unsigned char>(content[i]) |
                                         static_cast<unsigned char>(content[i + 1]) << 8);
        return text;
    }
    return WideFromUtf8(content);
}

}  // namespace

std::wstring WideFromUtf8(const std::string& text)
{
    // Passing the explicit size instead of -1 means no terminator is counted and embedded nulls
    // are kept. Empty input yields 0 and an empty string.
    const int size = ::MultiByteToWideChar(CP_UTF8, 0, text.c_str(), static_cast<int>(text.size()), nullptr, 0);
    std::wstring wide(static_cast<size_t>(size), L'\0');
    if (size > 0)
        ::MultiByteToWideChar(CP_UTF8, 0, text.c_str(), static_cast<int>(text.size()), &wide[0], size);
    return wide;
}

namespace {
std::string NarrowFromWide(UINT codePage, const std::wstring& text)
{
    const int size =
        ::WideCharToMultiByte(codePage, 0, text.c_str(), static_cast<int>(text.size()), nullptr, 0, nullptr, nullptr);
    // A failed conversion returns 0, which gives an empty string rather than a negative size.
    std::string narrow(static_cast<size_t>(size > 0 ? size : 0), '\0');
    if (size > 0)
        ::WideCharToMultiByte(codePage, 0, text.c_str(), static_cast<int>(text.size()), &narrow[0], size, nullptr,
                              nullptr);
    return narrow;
}
}  // namespace

std::string AnsiFromWide(const std::wstring& text)
{
    return NarrowFromWide(CP_ACP, text);
}

std::string Utf8FromWide(const std::wstring& text)
{
    return NarrowFromWide(CP_UTF8, text);
}

std::vector<std::wstring> ReadTextLines(const std::wstring& path)
{
    const std::wstring text = DecodeText(ReadWholeFile(path));
    std::vector<std::wstring> lines;
    size_t start = 0;
    // A final line feed ends the loop without adding an empty line. "a\r\nb\n" gives "a" and "b",
    // while "a\n\nb" keeps the empty middle line.
    while (start < text.size()) {
        size_t end = text.find(L'\n', start);
        if (end == std::wstring::npos)
            end = text.size();
        std::wstring line = text.substr(start, end - start);
        if (!line.empty() && line.back() == L'\r')
            line.pop_back();
        lines.push_back(line);
        start = end + 1;
    }
    return lines;
}

bool WriteTextFile(const std::wstring& path, const std::string& text)
{
    // CREATE_ALWAYS truncates an existing file. With no sharing, the open fails while another
    // handle holds the file.
    HANDLE file = ::CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return false;
    DWORD written = 0;
    const bool ok =
        ::WriteFile(file, text.data(), static_cast<DWORD>(text.size()), &written, nullptr) && written == text.size();
    ::CloseHandle(file);
    return ok;
}

bool PathExists(const std::wstring& path)
{
    return ::GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES;
}

bool CreateFolders(const std::wstring& folder)
{
    const int result = ::SHCreateDirectoryExW(nullptr, folder.c_str(), nullptr);
    // A folder that already exists counts as success, so setting up the same folder twice still
    // passes.
    return result == ERROR_SUCCESS || result == ERROR_ALREADY_EXISTS;
}

void DeleteTree(const std::wstring& folder)
{
    WIN32_FIND_DATAW found;
    // The search lists every entry, including "." and "..", which are skipped so the walk never
    // climbs back up.
    HANDLE search = ::FindFirstFileW((folder + L"\\*").c_str(), &found);
    if (search != INVALID_HANDLE_VALUE) {
        do {
            const std::wstring name = found.cFileName;
            if (name == L"." || name == L"..")
                continue;
            const std::wstring path = folder + L"\\" + name;
            // A link or junction is removed as itself, never followed.
            if (found.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) {
                // Trying RemoveDirectoryW first removes a directory link. If that fails,
                // DeleteFileW removes a file link.
                if (!::RemoveDirectoryW(path.c_str()))
                    ::DeleteFileW(path.c_str());
            } else if (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)
                DeleteTree(path);
            else
                ::DeleteFileW(path.c_str());
        } while (::FindNextFileW(search, &found));
        ::FindClose(search);
    }
    ::RemoveDirectoryW(folder.c_str());
}
