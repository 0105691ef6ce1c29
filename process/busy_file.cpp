#include "busy_file.h"

bool IsBusyError(DWORD error)
{
    return error == ERROR_SHARING_VIOLATION || error == ERROR_LOCK_VIOLATION;
}

BusyStep NextBusyStep(DWORD error, unsigned long long waitedMs)
{
    if (!IsBusyError(error) || waitedMs >= kBusyGiveUpMs)
        return {};
    // The last try falls on the limit itself, not a step beyond it.
    const unsigned long long left = kBusyGiveUpMs - waitedMs;
    return {true, static_cast<unsigned long>(left < kBusyRetryMs ? left : kBusyRetryMs)};
}
