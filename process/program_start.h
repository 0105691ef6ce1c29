#pragma once
#include "win32_base.h"

// What a program start answered, as ShellExecuteW gives it: a value above 32
// when the program was started, else an error value (2: file not found);
// error is then the system's error code for the failure (0 when it gave none).
struct StartResult {
    INT_PTR code = 0;
    DWORD error = 0;
    bool Started() const { return code > 32; }
};
