#pragma once
#include <map>
#include <string>
#include <vector>

// The table "Every outcome" of docs/integrating.md, read by the tests that
// play its rows, so that what integrators read is what the program logs.
//
// A row's first cell starts with its name in bold; its fourth cell, "the
// run's log ends with", quotes the last lines of the run's log in code
// spans, in order; text outside the spans is commentary. In a quoted line,
// "<Name>" stands for a value of the command line when the test gives one
// for it (TempDir, AppName, LocalPath, ...), else, like "...", for any text.
struct OutcomeRow {
    std::wstring name;
    std::vector<std::wstring> lastLines;
};

// The rows, in the table's order; none when the file or the table is not there.
std::vector<OutcomeRow> ReadOutcomeTable(const std::wstring& markdownPath);
// docs/integrating.md of the source tree under test.
std::wstring IntegratingGuidePath();

using OutcomeValues = std::map<std::wstring, std::wstring>;

// Whether line is what pattern quotes, with values for the named parts.
bool MatchesQuotedLine(const std::wstring& pattern, const std::wstring& line, const OutcomeValues& values);
// Empty when lines end with the row's lines, one for one; else what differs,
// with the lines, for a failure message.
std::string CompareWithRow(const OutcomeRow& row, const std::vector<std::wstring>& lines, const OutcomeValues& values);
