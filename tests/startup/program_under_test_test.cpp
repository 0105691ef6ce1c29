// The suite checks the file it means to: in the 32-bit suite, the shipped
// 32-bit program, running under WoW64 as on users' 64-bit Windows; in the
// 64-bit suite, its 64-bit twin.
#include "support/child_process.h"
#include "support/pe_machine.h"
#include "support/test_paths.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace {

TEST(ProgramUnderTest, IsTheBuildOfThisSuitesArchitecture)
{
    const bool suiteIs32Bit = std::strcmp(CS_ARCH, "i686") == 0;
    EXPECT_EQ(PeMachine(ProgramUnderTestPath()), suiteIs32Bit ? IMAGE_FILE_MACHINE_I386 : IMAGE_FILE_MACHINE_AMD64)
        << "suite " << CS_ARCH;
    EXPECT_EQ(sizeof(void*), suiteIs32Bit ? 4u : 8u);
}

// The process runs in a 64-bit prefix, as a 32-bit program under WoW64 does
// on a 64-bit Windows: the system reports it as such.
TEST(ProgramUnderTest, RunsAsOnUsersMachines)
{
    ChildProcess program(Quoted(ProgramUnderTestPath()));  // no names: it ends at once, with 0
    ASSERT_TRUE(program.Started());
    BOOL wow64 = TRUE;
    ASSERT_TRUE(::IsWow64Process(program.Handle(), &wow64));
    EXPECT_EQ(wow64 != FALSE, std::strcmp(CS_ARCH, "i686") == 0);
    DWORD exitCode = 1;
    ASSERT_TRUE(program.Wait(10000, &exitCode));
    EXPECT_EQ(exitCode, 0u);
}

}  // namespace
