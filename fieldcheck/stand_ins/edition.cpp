// Stands in for the mini edition, the gallery program and the classic
// edition (Korvane.exe): the field check places it under each name. Each
// start appends "<local time>\t<its own path>" to "<its file name>.starts"
// beside it; then it runs for a minute, or until the switch ends it.
#include "stand_in_record.h"

int WINAPI wWinMain(HINSTANCE, HINSTANCE, PWSTR, int)
{
    const std::wstring self = field_stand_in::OwnPath();
    field_stand_in::AppendLine(self + L".starts", field_stand_in::LocalTimeText() + L"\t" + self);
    ::Sleep(60000);
    return 7;
}
