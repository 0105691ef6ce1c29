#pragma once
#include "win32_base.h"

#include <string>

// The machine field of a PE file's header (IMAGE_FILE_MACHINE_I386 or
// _AMD64), or 0 when the file is no PE.
WORD PeMachine(const std::wstring& path);
