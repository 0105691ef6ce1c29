#pragma once
#include <string>

// Paths of the programs under test. The build passes Linux paths; under Wine
// they are reached through drive Z:, which maps the Linux root.
std::wstring WindowsPathFromUnix(const char* unixPath);
std::wstring ProgramUnderTestPath();                // ClassicSwitch.exe
std::wstring TestProgramPath(const wchar_t* name);  // a helper program from tests/programs
// A file of the installer check's signed test files (tests/scripts/make_trust_fixtures.sh).
std::wstring TrustFixturePath(const wchar_t* name);
