/*
 * Turns debugger-output messages into the program's trace lines and searches them. SwitchTrace
 * keeps messages that come from one process and start with the trace prefix. From each it takes
 * the millisecond count right after the prefix and the text after " ms: ". The other functions
 * work on that list: they match lines by their leading text, give a line's position, format the
 * list for failure output, or poll the monitor until a line appears.
 */
#include "switch_trace.h"

#include <cstdlib>

std::vector<TraceLine> SwitchTrace(const std::vector<DebugOutputMonitor::Message>& messages, DWORD processId)
{
    const std::string prefix = "ClassicSwitch +";
    const std::string unit = " ms: ";
    std::vector<TraceLine> lines;
    for (const DebugOutputMonitor::Message& message : messages) {
        if (message.processId != processId || message.text.compare(0, prefix.size(), prefix) != 0)
            continue;
        const size_t textStart = message.text.find(unit);
        if (textStart == std::string::npos)
            continue;
        std::string text = message.text.substr(textStart + unit.size());
        while (!text.empty() && (text.back() == '\n' || text.back() == '\r'))
            text.pop_back();
        // atoll reads the digits after "+" and stops at the space before "ms", so "ClassicSwitch
        // +2100 ms: quit" gives 2100 and the text "quit".
        lines.push_back(TraceLine{std::atoll(message.text.c_str() + prefix.size()), text});
    }
    return lines;
}

const TraceLine* FindTraceLine(const std::vector<TraceLine>& trace, const std::string& start)
{
    for (const TraceLine& line : trace) {
        if (line.text.compare(0, start.size(), start) == 0)
            return &line;
    }
    return nullptr;
}

int CountTraceLines(const std::vector<TraceLine>& trace, const std::string& start)
{
    int count = 0;
    for (const TraceLine& line : trace)
        count += line.text.compare(0, start.size(), start) == 0 ? 1 : 0;
    return count;
}

long long TraceIndex(const std::vector<TraceLine>& trace, const TraceLine* line)
{
    // The pointer difference is meaningful only for a pointer into this same vector, such as one
    // FindTraceLine returned from it. Null gives -1.
    return line ? line - trace.data() : -1;
}

std::string TraceListing(const std::vector<TraceLine>& trace)
{
    std::string listing;
    for (const TraceLine& line : trace)
        listing += "+" + std::to_string(line.ms) + " " + line.text + "\n";
    return listing;
}

bool WaitForTraceLine(const DebugOutputMonitor& monitor, DWORD processId, const std::string& start, DWORD timeoutMs)
{
    // Each attempt parses every message received so far again. A timeout of 1000 allows 20 checks,
    // one of 1 to 50 allows one, and a timeout of 0 allows none and returns false.
    for (DWORD waited = 0; waited < timeoutMs; waited += 50) {
        if (FindTraceLine(SwitchTrace(monitor.Messages(), processId), start))
            return true;
        ::Sleep(50);
    }
    return false;
}
