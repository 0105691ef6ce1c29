/*
 * Makes and removes Linux symbolic links from inside Wine. It looks up Wine's own exports at run
 * time, translates each Windows path to its Linux name, and spawns ln or rm with those names. Each
 * result is then checked through the Windows view of the link.
 */
#include "unix_link.h"

#include "win32_base.h"

#include <cstring>
#include <vector>

namespace {

using UnixFileNameFn = char*(CDECL*)(const wchar_t*);
using UnixSpawnFn = LONG(CDECL*)(char* const argv[], int wait);

template <class Fn>
Fn WineExport(const wchar_t* module, const char* name)
{
    // Outside Wine the export is missing and GetProcAddress returns null, which RunOnUnixNames
    // treats as failure.
    return reinterpret_cast<Fn>(reinterpret_cast<void*>(::GetProcAddress(::GetModuleHandleW(module), name)));
}

// Runs a Linux command on the Linux names of the paths, and waits for it.
bool RunOnUnixNames(const char* command, const char* option, const std::vector<std::wstring>& paths)
{
    const auto unixName = WineExport<UnixFileNameFn>(L"kernel32.dll", "wine_get_unix_file_name");
    const auto spawn = WineExport<UnixSpawnFn>(L"ntdll.dll", "__wine_unix_spawnvp");
    if (!unixName || !spawn)
        return false;
    // Each word keeps its terminating null, so its data() can go straight into argv as a C string.
    std::vector<std::vector<char>> words{std::vector<char>(command, command + std::strlen(command) + 1),
                                         std::vector<char>(option, option + std::strlen(option) + 1)};
    bool named = true;
    for (const std::wstring& path : paths) {
        char* name = unixName(path.c_str());
        // One path without a Linux name fails the whole call, but the loop still runs on to free
        // every name it got.
        named = named && name;
        if (name)
            words.emplace_back(name, name + std::strlen(name) + 1);
        ::HeapFree(::GetProcessHeap(), 0, name);
    }
    std::vector<char*> argv;
    for (std::vector<char>& word : words)
        argv.push_back(word.data());
    argv.push_back(nullptr);
    // argv ends with a null entry, as a spawnvp-style call needs. Success requires every path to
    // have been named and the command to return 0.
    return named && spawn(argv.data(), TRUE) == 0;
}

}  // namespace

bool MakeUnixSymlink(const std::wstring& target, const std::wstring& link)
{
    return RunOnUnixNames("ln", "-s", {target, link}) && ::GetFileAttributesW(link.c_str()) != INVALID_FILE_ATTRIBUTES;
}

bool RemoveUnixSymlink(const std::wstring& link)
{
    // rm -f also succeeds when the link is already missing, so success further requires that the
    // link no longer be visible.
    return RunOnUnixNames("rm", "-f", {link}) && ::GetFileAttributesW(link.c_str()) == INVALID_FILE_ATTRIBUTES;
}
