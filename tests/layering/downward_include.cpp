// The same place as upward_include.cpp, reaching down instead: the process
// folder's library sees its own headers and the framework's.
#include "afxstr.h"
#include "process_utils.h"

int LayeringProbe()
{
    return DecimalString(42).GetLength() + IsProcessRunning(nullptr);
}
