#pragma once

// The one message the window shows: "going back to the old version, please
// wait". It is painted, and it is what assistive technology reads as the
// window's name, so both take it from here.
constexpr wchar_t kStatusMessage[] = L"\u6B63\u5728\u9000\u56DE\u8001\u7248\u672C\uFF0C\u8BF7\u7A0D\u540E\u2026";
constexpr int kStatusMessageLength = 12;
