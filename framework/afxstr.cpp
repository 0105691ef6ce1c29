/*
 * Implements CString's appends and concatenations over its std::wstring, and number formatters
 * that write digits backwards into a fixed buffer, lowest digit first. CodeString chooses decimal
 * or hexadecimal by the code's top bit, and ErrorCodeText builds on it.
 */
#include "afxstr.h"

// A null pointer gives an empty string, as a null does in the += below.
CString::CString(const wchar_t* text) : m_text(text ? text : L"") {}

CString& CString::operator+=(const CString& other)
{
    m_text += other.m_text;
    return *this;
}

CString& CString::operator+=(const wchar_t* text)
{
    if (text)
        m_text += text;
    return *this;
}

CString& CString::operator+=(wchar_t ch)
{
    m_text += ch;
    return *this;
}

CString operator+(const CString& left, const CString& right)
{
    CString sum(left);
    sum += right;
    return sum;
}

CString operator+(const CString& left, const wchar_t* right)
{
    CString sum(left);
    sum += right;
    return sum;
}

int CString::Replace(wchar_t oldChar, wchar_t newChar)
{
    int count = 0;
    for (wchar_t& ch : m_text) {
        if (ch == oldChar) {
            ch = newChar;
            ++count;
        }
    }
    return count;
}

CString DecimalString(unsigned long long value)
{
    wchar_t digits[24];
    // 24 units hold the 20 digits of the largest 64-bit value plus the terminator.
    int start = 23;
    digits[start] = L'\0';
    // do-while, so that zero still yields "0".
    do {
        digits[--start] = static_cast<wchar_t>(L'0' + value % 10);
        value /= 10;
    } while (value != 0);
    return CString(digits + start);
}

CString SignedDecimalString(long long value)
{
    if (value >= 0)
        return DecimalString(static_cast<unsigned long long>(value));
    // Negated in unsigned arithmetic, where the most negative value has its magnitude.
    return CString(L"-") + DecimalString(0ULL - static_cast<unsigned long long>(value));
}

CString HexString(unsigned long long value, int minDigits, bool upperCase)
{
    const wchar_t* digitSet = upperCase ? L"0123456789ABCDEF" : L"0123456789abcdef";
    wchar_t digits[17];
    int start = 16;
    digits[start] = L'\0';
    do {
        digits[--start] = digitSet[value & 0xF];
        value >>= 4;
    } while (value != 0 || 16 - start < minDigits);
    return CString(digits + start);
}

CString CodeString(unsigned long code)
{
    // With 5 the result is "5"; with 0xC0000005 the top bit is set, giving "0xC0000005".
    if ((code & 0x80000000u) == 0)
        return DecimalString(code);
    return CString(L"0x") + HexString(code, 8, true);
}

CString ErrorCodeText(unsigned long code, const CString& text)
{
    return CString(L"error ") + CodeString(code) + L": " + text;
}
