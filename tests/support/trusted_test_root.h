#pragma once
#include "noncopyable.h"

// The installer check's test root, trusted for every program of the prefix
// (the machine's "Root" store) while the object lives. Another program
// (trust_root.exe) adds and removes it: Wine's chain engine reads the roots
// once per process, so a process that has looked at the store already would
// not see a root it added itself. Make one before this process or the
// programs it starts build any chain.
class TrustedTestRoot : private CNoCopy {
public:
    TrustedTestRoot();
    ~TrustedTestRoot();
    bool IsTrusted() const { return m_trusted; }

private:
    bool m_trusted = false;
};
