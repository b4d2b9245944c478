// The kernel32 part of the native stand-in.
#include <gtest/gtest.h>
#include <mmsystem.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <string>

#include "kernel32/modules.h"
#include "testing.h"

namespace {

TEST(Heap, ZeroMemoryAndDestroyGivesBackEveryBlock) {
    HANDLE heap = HeapCreate(0, 4000, 0);
    ASSERT_NE(heap, nullptr);
    for (int i = 0; i < 100; ++i) {
        unsigned char* block = static_cast<unsigned char*>(HeapAlloc(heap, HEAP_ZERO_MEMORY, 100 + i));
        ASSERT_NE(block, nullptr);
        for (int k = 0; k < 100 + i; ++k) ASSERT_EQ(block[k], 0);
        std::memset(block, 0xEE, 100 + i);
    }
    EXPECT_EQ(PlatformHeapBlockCount(heap), 100u);
    EXPECT_TRUE(HeapDestroy(heap));  // the sanitizer build reports any block left behind
}

// Allocation point n fails once, as if memory had run out; the count goes
// on past it, and 0 fails none.
TEST(Heap, AllocationPointFailsOnce) {
    HANDLE heap = HeapCreate(0, 0, 0);
    ASSERT_NE(heap, nullptr);
    // With the failure point at 3, the first and second allocations succeed, the third returns
    // null, and the fourth and fifth succeed again.
    PlatformAllocationFailAt(3);
    void* blocks[5];
    for (void*& block : blocks) block = HeapAlloc(heap, 0, 8);
    // The count includes the failed call, so it is 5 rather than 4.
    EXPECT_EQ(PlatformAllocationCount(), 5u);
    PlatformAllocationFailAt(0);
    for (int i = 0; i < 5; ++i) EXPECT_EQ(blocks[i] == nullptr, i == 2) << i;
    EXPECT_EQ(PlatformHeapBlockCount(heap), 4u);
    // The reallocation is the first allocation point after this setting, so it is the one that
    // fails.
    PlatformAllocationFailAt(1);
    void* grown = HeapReAlloc(heap, 0, blocks[0], 4096);
    EXPECT_EQ(grown, nullptr);
    // The failed reallocation leaves the original 8-byte block in place and still owned by the
    // heap.
    EXPECT_EQ(HeapSize(heap, 0, blocks[0]), 8u) << "the block stays as it was";
    PlatformAllocationFailAt(1);
    // HeapCreate is itself an allocation point, so creating a heap can be made to fail too.
    EXPECT_EQ(HeapCreate(0, 0, 0), nullptr);
    // Setting 0 turns failures off, so nothing after this point fails.
    PlatformAllocationFailAt(0);
    HeapDestroy(heap);
}

TEST(Heap, FreeGivesOneBlockBack) {
    HANDLE heap = HeapCreate(0, 0, 0);
    void* a = HeapAlloc(heap, 0, 10);
    void* b = HeapAlloc(heap, 0, 20);
    // Bytes in use are the requested sizes added together, 10 + 20 = 30.
    EXPECT_EQ(PlatformHeapBytesInUse(heap), 30u);
    EXPECT_TRUE(HeapFree(heap, 0, a));
    EXPECT_EQ(PlatformHeapBlockCount(heap), 1u);
    EXPECT_EQ(HeapSize(heap, 0, b), 20u);
    EXPECT_TRUE(HeapFree(heap, 0, nullptr));
    HeapDestroy(heap);
}

TEST(Heap, ReAllocKeepsContentsAndZeroFillsTheGrowth) {
    HANDLE heap = HeapCreate(0, 0, 0);
    unsigned char* block = static_cast<unsigned char*>(HeapAlloc(heap, 0, 8));
    std::memset(block, 0x5A, 8);
    // Growing from 8 to 4096 bytes with HEAP_ZERO_MEMORY keeps bytes 0 to 7 and zeroes bytes 8 to
    // 4095. The block may move, so the returned pointer replaces the old one.
    block = static_cast<unsigned char*>(HeapReAlloc(heap, HEAP_ZERO_MEMORY, block, 4096));
    ASSERT_NE(block, nullptr);
    for (int i = 0; i < 8; ++i) EXPECT_EQ(block[i], 0x5A);
    for (int i = 8; i < 4096; ++i) ASSERT_EQ(block[i], 0) << i;
    EXPECT_EQ(HeapSize(heap, 0, block), 4096u);
    // Shrinking to 4 bytes keeps the first four, and block[3] is the last of them. The block count
    // stays 1 because a reallocation replaces its block rather than adding one.
    block = static_cast<unsigned char*>(HeapReAlloc(heap, 0, block, 4));
    ASSERT_NE(block, nullptr);
    EXPECT_EQ(block[3], 0x5A);
    EXPECT_EQ(PlatformHeapBlockCount(heap), 1u);
    HeapDestroy(heap);
}

TEST(Heap, BadArgumentsFailCleanly) {
    HANDLE heap = HeapCreate(0, 0, 0);
    HANDLE other = HeapCreate(0, 0, 0);
    void* block = HeapAlloc(heap, 0, 16);
    // Each call below names a heap that does not own the block, or no heap at all. The final count
    // shows that the rejected calls left the block alone.
    EXPECT_FALSE(HeapFree(other, 0, block)) << "a block of another heap";
    EXPECT_FALSE(HeapDestroy(nullptr));
    EXPECT_EQ(HeapAlloc(nullptr, 0, 4), nullptr);
    EXPECT_EQ(HeapReAlloc(other, 0, block, 64), nullptr);
    // HeapSize reports failure as the all-ones SIZE_T value, not as 0.
    EXPECT_EQ(HeapSize(heap, 0, nullptr), static_cast<SIZE_T>(-1));
    EXPECT_EQ(PlatformHeapBlockCount(heap), 1u);
    HeapDestroy(heap);
    HeapDestroy(other);
}

TEST(Heap, FixedMaximumRunsOut) {
    // With a maximum of 1000 bytes, the first 600 fit. The second 600 would make 1200 and fail
    // with ERROR_NOT_ENOUGH_MEMORY. The 400 then brings the total to exactly 1000 and still fits.
    HANDLE heap = HeapCreate(0, 0, 1000);
    EXPECT_NE(HeapAlloc(heap, 0, 600), nullptr);
    EXPECT_EQ(HeapAlloc(heap, 0, 600), nullptr);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_NOT_ENOUGH_MEMORY));
    EXPECT_NE(HeapAlloc(heap, 0, 400), nullptr);
    HeapDestroy(heap);
}

TEST(Clock, VirtualClockMovesOnlyWhenToldAndWraps) {
    // Starting 16 ms below the 32-bit limit means an advance of 0x20 wraps the clock to 0x10. The
    // usleep shows that real time does not move the virtual clock.
    PlatformClockUseVirtual(0xFFFFFFF0u);
    EXPECT_TRUE(PlatformClockIsVirtual());
    EXPECT_EQ(GetTickCount(), 0xFFFFFFF0u);
    EXPECT_EQ(timeGetTime(), 0xFFFFFFF0u);
    usleep(20000);
    EXPECT_EQ(GetTickCount(), 0xFFFFFFF0u);
    PlatformClockAdvance(0x20);
    EXPECT_EQ(GetTickCount(), 0x10u);
    // PlatformClockSet jumps to an absolute value, unlike PlatformClockAdvance, which adds to it.
    PlatformClockSet(7);
    EXPECT_EQ(timeGetTime(), 7u);
    PlatformClockUseReal();
    EXPECT_FALSE(PlatformClockIsVirtual());
}

// The clock counts the milliseconds that the system's monotonic clock counts,
// however long the sleep took on a busy machine.
TEST(Clock, RealClockCountsMilliseconds) {
    const auto before = std::chrono::steady_clock::now();
    const DWORD start = GetTickCount();
    usleep(50000);
    const DWORD elapsed = GetTickCount() - start;
    const auto measured = std::chrono::steady_clock::now() - before;
    const long long ms = std::chrono::duration_cast<std::chrono::milliseconds>(measured).count();
    // Allowing 49 lets a 50 ms sleep lose one millisecond when both readings are cut to whole
    // milliseconds. The upper bound uses the steady_clock span around the readings plus one
    // millisecond for the same rounding.
    EXPECT_GE(elapsed, 49u);
    EXPECT_LE(static_cast<long long>(elapsed), ms + 1);
    // timeGetTime reads the same clock: between two readings of GetTickCount.
    const DWORD first = GetTickCount();
    const DWORD multimedia = timeGetTime();
    const DWORD last = GetTickCount();
    // Unsigned subtraction from the same first reading keeps the comparison right even if the
    // counter wraps between readings.
    EXPECT_LE(multimedia - first, last - first);
}

// Each entry returns its own number, so a call through GetProcAddress shows which export was
// found.
LONG_PTR EntryOne() { return 1; }
LONG_PTR EntryTwo() { return 2; }

class ModuleTable : public ::testing::Test {
protected:
    void SetUp() override {
        // The array is static, so it stays valid for the whole test after SetUp returns.
        static const PlatformExport exports[] = {{"One", EntryOne}, {"Two", EntryTwo}};
        // The module is registered in upper case, and the tests load it under other cases.
        PlatformModuleRegister("TESTLIB.DLL", exports, 2);
    }
    void TearDown() override {
        // Restore undoes withdrawals and copies. FreeLibrary is then called until the load count
        // reaches zero, so loads a test leaves behind do not carry into the next test.
        PlatformModulesRestore();
        while (PlatformModuleLoadCount("testlib.dll") > 0) FreeLibrary(GetModuleHandleA("testlib.dll"));
    }
};

TEST_F(ModuleTable, LoadsByNameRegardlessOfCaseAndFindsEntries) {
    HMODULE module = LoadLibraryA("TestLib.dll");
    ASSERT_NE(module, nullptr);
    EXPECT_EQ(LoadLibraryA("testlib"), module) << "no extension means .dll";
    // Two successful loads of the same module give one handle with a load count of 2, and the
    // count is read under a third spelling.
    EXPECT_EQ(PlatformModuleLoadCount("TESTLIB.dll"), 2);
    EXPECT_EQ(GetModuleHandleA("testlib.dll"), module);
    EXPECT_EQ(GetProcAddress(module, "One")(), 1);
    EXPECT_EQ(GetProcAddress(module, "Two")(), 2);
    EXPECT_EQ(GetProcAddress(module, "one"), nullptr) << "entry names are case-sensitive";
    EXPECT_EQ(GetProcAddress(module, "Three"), nullptr);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_PROC_NOT_FOUND));
    EXPECT_TRUE(FreeLibrary(module));
    EXPECT_TRUE(FreeLibrary(module));
    // The two frees match the two loads; the third finds the count at zero and fails.
    EXPECT_FALSE(FreeLibrary(module));
    EXPECT_EQ(GetProcAddress(module, "One"), nullptr) << "an unloaded library gives no entries";
    EXPECT_EQ(GetModuleHandleA("testlib.dll"), nullptr);
}

TEST_F(ModuleTable, UnknownOrWithdrawnLibraryDoesNotLoad) {
    EXPECT_EQ(LoadLibraryA("nosuch.dll"), nullptr);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_MOD_NOT_FOUND));
    EXPECT_EQ(LoadLibraryA(nullptr), nullptr);
    EXPECT_EQ(LoadLibraryA(""), nullptr);
    // Withdrawing hides a registered module from LoadLibraryA until PlatformModulesRestore brings
    // it back.
    EXPECT_TRUE(PlatformModuleWithdraw("testlib.dll"));
    EXPECT_EQ(LoadLibraryA("testlib.dll"), nullptr);
    PlatformModulesRestore();
    HMODULE module = LoadLibraryA("testlib.dll");
    EXPECT_NE(module, nullptr);
    FreeLibrary(module);
}

TEST_F(ModuleTable, WithdrawnEntryIsNotFound) {
    EXPECT_TRUE(PlatformModuleWithdrawEntry("testlib.dll", "Two"));
    EXPECT_FALSE(PlatformModuleWithdrawEntry("testlib.dll", "Three"));
    HMODULE module = LoadLibraryA("testlib.dll");
    EXPECT_NE(GetProcAddress(module, "One"), nullptr);
    EXPECT_EQ(GetProcAddress(module, "Two"), nullptr);
    PlatformModulesRestore();
    // Restore also reaches a module that is already loaded: the same handle finds the entry again.
    EXPECT_NE(GetProcAddress(module, "Two"), nullptr);
    FreeLibrary(module);
}

TEST_F(ModuleTable, CopyUnderAnotherNameLoadsUntilRestored) {
    EXPECT_EQ(LoadLibraryA("testcopy.dll"), nullptr);
    // The copy gets its own handle, distinct from the original's, yet it serves the original's
    // entries.
    EXPECT_TRUE(PlatformModuleAddCopy("TestCopy.dll", "testlib.dll"));
    HMODULE copy = LoadLibraryA("testcopy.dll");
    ASSERT_NE(copy, nullptr);
    EXPECT_NE(copy, LoadLibraryA("testlib.dll"));
    EXPECT_EQ(GetProcAddress(copy, "Two")(), 2);
    FreeLibrary(copy);
    FreeLibrary(GetModuleHandleA("testlib.dll"));
    PlatformModulesRestore();
    EXPECT_EQ(LoadLibraryA("testcopy.dll"), nullptr);
    EXPECT_TRUE(PlatformModuleAddCopy("TestCopy.dll", "testlib.dll")) << "a copy can be added again";
    // A copy cannot be added under a name that is already registered as a real module.
    EXPECT_FALSE(PlatformModuleAddCopy("testlib.dll", "testcopy.dll")) << "a real library is not replaced";
    PlatformModulesRestore();
}

TEST(Process, IdentityAndCommandLine) {
    // A null name gives the handle of the process itself, the same on every call.
    EXPECT_NE(GetModuleHandleA(nullptr), nullptr);
    EXPECT_EQ(GetModuleHandleA(nullptr), GetModuleHandleA(nullptr));
    EXPECT_EQ(GetCurrentProcessId(), static_cast<DWORD>(getpid()));
    EXPECT_NE(GetCurrentThreadId(), 0u);
    const std::string line = GetCommandLineA();
    // The command line contains the name of the test binary, which is printed if the check fails.
    EXPECT_NE(line.find("platform_kernel32_tests"), std::string::npos) << line;
}

#if GTEST_HAS_DEATH_TEST  // not in the web build, where a test cannot start a process
TEST(Process, ExitProcessEndsWithTheCode) {
    // EXPECT_EXIT runs each ExitProcess in a child process, so the test process goes on. Both the
    // zero and the nonzero codes come through unchanged.
    EXPECT_EXIT(ExitProcess(3), ::testing::ExitedWithCode(3), "");
    EXPECT_EXIT(ExitProcess(0), ::testing::ExitedWithCode(0), "");
}
#endif

}  // namespace
