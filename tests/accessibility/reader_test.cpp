// The program as a screen reader in another process hears it, read by a
// reader of this suite's architecture and by a 64-bit one (the 32-bit suite
// so reads the shipped 32-bit program the way assistive technology on 64-bit
// Windows does).
#include "reader_scene.h"

#include "support/pe_machine.h"

#include "status_message.h"

#include <oleacc.h>
#include <tlhelp32.h>

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <cwchar>
#include <string>
#include <vector>

namespace {

// "80%" as a number; -1 for anything else.
long Percent(const std::wstring& value)
{
    wchar_t* end = nullptr;
    const long number = std::wcstol(value.c_str(), &end, 10);
    return end && end != value.c_str() && std::wstring(end) == L"%" ? number : -1;
}

// A reading of the progress window's client object: every call succeeded,
// the name is the painted message, the role a progress bar, the state
// read-only, the location the client area on the screen, the value a
// percentage of the animation's range, and the display's bar filled as far
// as that value says.
void ExpectReadingOfTheWindow(const ReaderLine& reading)
{
    // One copy: begin() and end() of two returned copies would span two strings.
    const std::wstring value = reading.Get(L"value");
    SCOPED_TRACE(testing::Message() << "value " << std::string(value.begin(), value.end()));
    for (const wchar_t* result : {L"nameResult", L"roleResult", L"valueResult", L"stateResult", L"locationResult"})
        EXPECT_EQ(reading.Get(result), L"0x00000000") << std::wstring(result).c_str();
    EXPECT_EQ(reading.Get(L"name"), std::wstring(kStatusMessage, kStatusMessageLength));
    EXPECT_EQ(reading.Number(L"role"), ROLE_SYSTEM_PROGRESSBAR);
    EXPECT_EQ(reading.Number(L"state"), STATE_SYSTEM_READONLY);
    EXPECT_EQ(reading.Get(L"location"), reading.Get(L"client"));

    const long percent = Percent(reading.Get(L"value"));
    EXPECT_GE(percent, 60);
    EXPECT_LE(percent, 95);
    const long bar = reading.Number(L"bar");
    ASSERT_GT(bar, 300) << "no bar on the display";
    // The fill's ends are anti-aliased: within a pixel and a half either way.
    // The reader takes the value and then the display while the bar moves on,
    // and Wine hands a paint to the display a moment late: the display may
    // show the step before or after the value read: one percent of the bar
    // more either way, and no more.
    EXPECT_NEAR(reading.Number(L"fill"), percent * bar / 100.0, 1.5 + bar / 100.0) << "bar " << bar;
}

// The suite reads with what it means to: its own architecture's reader and a
// 64-bit one, which the 32-bit suite takes from the 64-bit build.
TEST(ScreenReaders, AreOfTheirArchitectures)
{
    const std::vector<Reader> readers = Readers();
    ASSERT_EQ(readers.size(), std::strcmp(CS_ARCH, "i686") == 0 ? 2u : 1u);
    for (const Reader& reader : readers) {
        SCOPED_TRACE(reader.label);
        EXPECT_EQ(PeMachine(reader.path), reader.label == "i686" ? IMAGE_FILE_MACHINE_I386 : IMAGE_FILE_MACHINE_AMD64)
            << "missing or foreign; the 32-bit suite needs the x86_64 preset built first";
    }
}

class ScreenReader : public testing::TestWithParam<Reader> {};

TEST_P(ScreenReader, HearsTheMessageAndAValueThatGrowsWithThePaintedBar)
{
    BusySwitch busy(L"read");
    ASSERT_TRUE(busy.Ready());
    ReaderRun run(GetParam(), L"read", busy.Program().Id(), L"2 1200");
    DWORD exitCode = 1;
    ASSERT_TRUE(run.Finish(60000, &exitCode)) << run.Listing();
    EXPECT_EQ(exitCode, 0u) << run.Listing();
    const std::vector<ReaderLine> readings = run.LinesOfKind(L"reading");
    ASSERT_EQ(readings.size(), 2u) << run.Listing();
    for (const ReaderLine& reading : readings)
        ExpectReadingOfTheWindow(reading);
    EXPECT_GT(Percent(readings[1].Get(L"value")), Percent(readings[0].Get(L"value"))) << run.Listing();
    EXPECT_TRUE(busy.CloseAndExpectExitCodeZero());
}

// The reader hooks the events before the program runs, so that it hears the
// whole animation: one event for each value from 61 to 95, none for the
// ticks that only repaint, and after each one the object shows at least the
// value that the event announced.
TEST_P(ScreenReader, HearsOneValueChangeForEachStepOfTheAnimation)
{
    BusySwitch busy(L"watch", BusySwitch::Start::Held);
    ASSERT_TRUE(busy.Program().Started());
    ReaderRun run(GetParam(), L"watch", busy.Program().Id(), L"9000");
    ASSERT_TRUE(run.WaitForLine(L"watching", 20000)) << run.Listing();
    busy.Resume();
    ASSERT_TRUE(busy.Ready());
    DWORD exitCode = 1;
    ASSERT_TRUE(run.Finish(60000, &exitCode)) << run.Listing();
    EXPECT_EQ(exitCode, 0u) << run.Listing();

    const std::vector<ReaderLine> events = run.LinesOfKind(L"event");
    ASSERT_EQ(events.size(), 35u) << run.Listing();
    long previous = 60;
    for (size_t i = 0; i < events.size(); ++i) {
        SCOPED_TRACE(testing::Message() << "event " << i + 1);
        const ReaderLine& event = events[i];
        EXPECT_EQ(event.Get(L"fromEvent"), L"0x00000000");
        ExpectReadingOfTheWindow(event);
        const long value = Percent(event.Get(L"value"));
        EXPECT_GE(value, 61 + static_cast<long>(i));
        EXPECT_GE(value, previous);
        previous = value;
    }
    EXPECT_EQ(Percent(events.back().Get(L"value")), 95);
    EXPECT_TRUE(busy.CloseAndExpectExitCodeZero());
}

// A close request destroys the window while the program runs on to its end;
// a reader that still holds the object gets errors, not a crash, and the
// program still ends with exit code 0.
TEST_P(ScreenReader, AnObjectHeldAcrossACloseRequestOnlyFails)
{
    BusySwitch busy(L"hold");
    ASSERT_TRUE(busy.Ready());
    ReaderRun run(GetParam(), L"hold", busy.Program().Id());
    ASSERT_TRUE(run.WaitForLine(L"holding", 30000)) << run.Listing();
    EXPECT_TRUE(busy.CloseAndExpectExitCodeZero());
    DWORD exitCode = 1;
    ASSERT_TRUE(run.Finish(60000, &exitCode)) << run.Listing();
    EXPECT_EQ(exitCode, 0u) << run.Listing();

    const std::vector<ReaderLine> readings = run.LinesOfKind(L"reading");
    ASSERT_EQ(readings.size(), 1u) << run.Listing();
    ExpectReadingOfTheWindow(readings[0]);
    const std::vector<ReaderLine> calls = run.LinesOfKind(L"after");
    EXPECT_EQ(calls.size(), 12u) << run.Listing();
    for (const ReaderLine& call : calls) {
        const auto result = static_cast<HRESULT>(std::wcstoul(call.Get(L"result").c_str(), nullptr, 16));
        EXPECT_TRUE(FAILED(result)) << run.Listing();
    }
}

// Whether a module of that file name is loaded in the process.
bool HasModule(DWORD processId, const wchar_t* name)
{
    HANDLE snapshot = ::CreateToolhelp32Snapshot(TH32CS_SNAPMODULE | TH32CS_SNAPMODULE32, processId);
    if (snapshot == INVALID_HANDLE_VALUE)
        return false;
    MODULEENTRY32W entry{};
    entry.dwSize = sizeof(entry);
    bool found = false;
    for (BOOL more = ::Module32FirstW(snapshot, &entry); more && !found; more = ::Module32NextW(snapshot, &entry))
        found = ::lstrcmpiW(entry.szModule, name) == 0;
    ::CloseHandle(snapshot);
    return found;
}

// Nobody asked, nothing loaded: the accessibility library comes in with the
// first reader's request.
TEST(ScreenReaderCost, TheAccessibilityLibraryIsLoadedOnlyWhenAReaderAsks)
{
    BusySwitch busy(L"cost");
    ASSERT_TRUE(busy.Ready());
    const DWORD program = busy.Program().Id();
    ASSERT_TRUE(HasModule(program, L"user32.dll")) << "the module list cannot be read";
    ::Sleep(500);  // ticks of every timer have run
    EXPECT_FALSE(HasModule(program, L"oleacc.dll"));

    ReaderRun run(Readers().front(), L"read", program, L"1 0");
    DWORD exitCode = 1;
    ASSERT_TRUE(run.Finish(60000, &exitCode)) << run.Listing();
    ASSERT_EQ(run.LinesOfKind(L"reading").size(), 1u) << run.Listing();
    EXPECT_TRUE(HasModule(program, L"oleacc.dll"));
    EXPECT_TRUE(busy.CloseAndExpectExitCodeZero());
}

std::string ReaderName(const testing::TestParamInfo<Reader>& info)
{
    return info.param.label == "x86_64" ? "Reader64" : "Reader32";
}

INSTANTIATE_TEST_SUITE_P(Readers, ScreenReader, testing::ValuesIn(Readers()), ReaderName);

}  // namespace
