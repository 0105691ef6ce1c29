#pragma once
#include "win32_base.h"

// The COM and accessibility declarations that lean Windows headers leave out.
#include <objbase.h>
#include <oleauto.h>
#include <oleacc.h>

// What answering assistive technology takes from COM (ole32, oleaut32) and
// from the accessibility library (oleacc). Nothing of it is linked: the
// table is loaded from the system folder the first time a screen reader
// asks, so a run that nobody reads loads none of these DLLs. oleacc.dll is
// no KnownDLL; a copy planted beside the program is never picked up.
struct OleaccApi {
    decltype(&::CoInitializeEx) CoInitializeEx;
    decltype(&::CoDisconnectObject) CoDisconnectObject;
    decltype(&::SysAllocString) SysAllocString;
    decltype(&::LresultFromObject) LresultFromObject;
    decltype(&::CreateStdAccessibleObject) CreateStdAccessibleObject;
};

// The table; every entry is callable. A function that cannot be loaded
// fails: E_NOTIMPL, or no string.
const OleaccApi& Oleacc();

// Joins the calling thread to a single-threaded COM apartment, once; true
// when the thread is in one. Objects handed to other processes are then
// called on this thread only, between its messages.
bool JoinComApartment();
