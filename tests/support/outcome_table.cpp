/*
 * Reads the rows of the "Every outcome" table from a Markdown file and matches a log's last lines
 * against the lines a row quotes. ReadOutcomeTable splits each table line with Cells and takes the
 * quoted lines with CodeSpans. MatchesQuotedLine turns a quoted line into literal pieces and
 * wildcards with Pieces, then MatchFrom tries each wildcard length in turn. CompareWithRow applies
 * this to a log's last lines and builds a failure message.
 */
#include "outcome_table.h"

#include "test_paths.h"
#include "text_files.h"

namespace {

std::wstring Trimmed(const std::wstring& text)
{
    // Only spaces are trimmed; a cell of spaces alone becomes empty.
    const size_t first = text.find_first_not_of(L' ');
    if (first == std::wstring::npos)
        return L"";
    return text.substr(first, text.find_last_not_of(L' ') - first + 1);
}

// The cells of a table line "| a | b |"; a "|" inside a code span is text.
std::vector<std::wstring> Cells(const std::wstring& line)
{
    std::vector<std::wstring> cells;
    std::wstring cell;
    bool inCode = false;
    // Starting at 1 skips the opening '|'. Text after the last '|' makes no cell, so "| **A** | b
    // |" gives "**A**" and "b".
    for (size_t i = 1; i < line.size(); ++i) {
        const wchar_t ch = line[i];
        // The backticks stay in the cell text, where CodeSpans finds them.
        if (ch == L'`')
            inCode = !inCode;
        if (ch == L'|' && !inCode) {
            cells.push_back(Trimmed(cell));
            cell.clear();
        } else {
            cell += ch;
        }
    }
    return cells;
}

std::vector<std::wstring> CodeSpans(const std::wstring& cell)
{
    std::vector<std::wstring> spans;
    for (size_t open = cell.find(L'`'); open != std::wstring::npos; open = cell.find(L'`', open)) {
        const size_t close = cell.find(L'`', open + 1);
        // An unmatched last backtick ends the search, so "`x` and `y" gives only x.
        if (close == std::wstring::npos)
            break;
        spans.push_back(cell.substr(open + 1, close - open - 1));
        open = close + 1;
    }
    return spans;
}

// A pattern in pieces: literal text at even indexes, and between each two a
// wildcard (an empty piece at an odd index).
std::vector<std::wstring> Pieces(const std::wstring& pattern, const OutcomeValues& values)
{
    std::vector<std::wstring> pieces;
    std::wstring text;
    auto wildcard = [&] {
        pieces.push_back(text);
        pieces.emplace_back();
        text.clear();
    };
    // With values {AppName: S.exe}, "run <AppName> ... ok" becomes the pieces "run S.exe ",
    // wildcard, " ok". Without AppName it becomes "run ", wildcard, " ", wildcard, " ok".
    for (size_t i = 0; i < pattern.size();) {
        if (pattern.compare(i, 3, L"...") == 0) {
            wildcard();
            i += 3;
            continue;
        }
        const size_t close = pattern[i] == L'<' ? pattern.find(L'>', i) : std::wstring::npos;
        // "<Name>": a word in angle brackets, no space or quote inside.
        if (close != std::wstring::npos && close > i + 1 && pattern.find_first_of(L" <\"", i + 1) > close) {
            const auto value = values.find(pattern.substr(i + 1, close - i - 1));
            if (value != values.end())
                text += value->second;
            else
                wildcard();
            i = close + 1;
            continue;
        }
        text += pattern[i++];
    }
    pieces.push_back(text);
    return pieces;
}

bool MatchFrom(const std::vector<std::wstring>& pieces, size_t piece, const std::wstring& line, size_t at)
{
    // The last piece must match the rest of the line exactly, so nothing may follow it.
    if (piece + 1 == pieces.size())
        return line.compare(at, std::wstring::npos, pieces[piece]) == 0;
    if (line.compare(at, pieces[piece].size(), pieces[piece]) != 0)
        return false;
    at += pieces[piece].size();
    // A wildcard stands for at least one character.
    for (size_t end = at + 1; end <= line.size(); ++end) {
        // Tries each wildcard length, from one character up. With the pieces "a", wildcard, "c",
        // the line "abc" matches but "ac" does not.
        if (MatchFrom(pieces, piece + 2, line, end))
            return true;
    }
    return false;
}

}  // namespace

std::vector<OutcomeRow> ReadOutcomeTable(const std::wstring& markdownPath)
{
    std::vector<OutcomeRow> rows;
    bool inSection = false;
    bool inTable = false;
    for (const std::wstring& line : ReadTextLines(markdownPath)) {
        // A "## " heading opens the section when it is the wanted one; the next heading after it
        // ends the reading.
        if (line.rfind(L"## ", 0) == 0) {
            if (inSection)
                break;
            inSection = line == L"## Every outcome";
            continue;
        }
        if (!inSection)
            continue;
        // Once the table has begun, the first line not starting with '|' ends it.
        if (line.rfind(L"|", 0) != 0) {
            if (inTable)
                break;
            continue;
        }
        inTable = true;
        const std::vector<std::wstring> cells = Cells(line);
        if (cells.size() < 4 || cells[0].rfind(L"**", 0) != 0)
            continue;  // the head and its rule
        // The name is the text between the first two "**". A first cell without a closing "**" is
        // skipped.
        const size_t nameEnd = cells[0].find(L"**", 2);
        if (nameEnd == std::wstring::npos)
            continue;
        rows.push_back({cells[0].substr(2, nameEnd - 2), CodeSpans(cells[3])});
    }
    return rows;
}

std::wstring IntegratingGuidePath()
{
    return WindowsPathFromUnix(CS_SOURCE_DIR) + L"\\docs\\integrating.md";
}

bool MatchesQuotedLine(const std::wstring& pattern, const std::wstring& line, const OutcomeValues& values)
{
    return MatchFrom(Pieces(pattern, values), 0, line, 0);
}

std::string CompareWithRow(const OutcomeRow& row, const std::vector<std::wstring>& lines, const OutcomeValues& values)
{
    std::string differences;
    const size_t count = row.lastLines.size();
    if (count == 0)
        differences = "the row quotes no line\n";
    else if (lines.size() < count)
        differences = "fewer lines than the row quotes\n";
    else {
        for (size_t i = 0; i < count; ++i) {
            // Only the log's last count lines are compared, in order: with 2 quoted lines and 10
            // log lines, these are lines[8] and lines[9].
            const std::wstring& seen = lines[lines.size() - count + i];
            if (!MatchesQuotedLine(row.lastLines[i], seen, values))
                differences += "row: " + Utf8FromWide(row.lastLines[i]) + "\nlog: " + Utf8FromWide(seen) + "\n";
        }
    }
    if (differences.empty())
        return differences;
    differences = "\"" + Utf8FromWide(row.name) + "\":\n" + differences + "the log's last lines:\n";
    // The listing shows up to four lines before the compared ones. In that example it starts at
    // index 4 of 10, and it starts at 0 when the log is shorter.
    for (size_t i = lines.size() > count + 4 ? lines.size() - count - 4 : 0; i < lines.size(); ++i)
        differences += "  " + Utf8FromWide(lines[i]) + "\n";
    return differences;
}
