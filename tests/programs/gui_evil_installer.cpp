// What an attacker would put in the installer's place: when it runs, it
// leaves evil_ran.txt beside itself with its command line, and ends.
#include "stand_in_support.h"

int WINAPI wWinMain(HINSTANCE, HINSTANCE, PWSTR, int)
{
    stand_in::AppendLine(stand_in::OwnFolder() + L"\\evil_ran.txt", ::GetCommandLineW());
    return 0;
}
