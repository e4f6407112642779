// The loop kroheapbench times: COUNT small allocations and frees, through malloc and free or through the C++
// operators new and delete, in the pattern of a program that keeps a few hundred small blocks alive and replaces
// them one after the other (each free and each allocation meets the allocator's per-thread cache). The same source
// is built twice: once as a plain program and once with the crash reporter put in (kroexcept + kroexcept_install),
// whose allocator functions then take every call first.
//
//   kroheaploop malloc|new COUNT [--after-report]
//
// --after-report (the build with the reporter): the report heap is used once before the loop, as a report uses it,
// after which the reporter's allocator functions ask on every call whether the calling thread makes a report.
//
// Prints the loop's thread processor time and wall-clock time in nanoseconds: "CPU WALL".

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>

#if defined(KROHEAPLOOP_WITH_REPORTER)
#include "KroReportHeap.h"
#endif

namespace {

constexpr unsigned SlotCount = 256;
// Global, so that the compiler can neither drop an allocation nor pair it with its free.
void* Slots[SlotCount];

// 16 to 256 bytes, as the small strings and nodes of a program are.
inline std::size_t SizeOf(unsigned long Round) {
    return 16 + (Round * 7 % 16) * 16;
}

__attribute__((noinline)) void MallocLoop(unsigned long Count) {
    for (unsigned long Round = 0; Round < Count; ++Round) {
        void*& Slot = Slots[Round % SlotCount];
        std::free(Slot);
        Slot = std::malloc(SizeOf(Round));
        static_cast<char*>(Slot)[0] = 1;
    }
}

__attribute__((noinline)) void NewLoop(unsigned long Count) {
    for (unsigned long Round = 0; Round < Count; ++Round) {
        void*& Slot = Slots[Round % SlotCount];
        delete[] static_cast<char*>(Slot);
        Slot = new char[SizeOf(Round)];
        static_cast<char*>(Slot)[0] = 1;
    }
}

long long Nanoseconds(clockid_t Clock) {
    timespec Now{};
    clock_gettime(Clock, &Now);
    return static_cast<long long>(Now.tv_sec) * 1000000000LL + Now.tv_nsec;
}

} // namespace

int main(int Argc, char** Argv) {
    if (Argc < 3 || Argc > 4 || (std::strcmp(Argv[1], "malloc") != 0 && std::strcmp(Argv[1], "new") != 0)) {
        std::fprintf(stderr, "usage: kroheaploop malloc|new COUNT [--after-report]\n");
        return 2;
    }
    if (Argc == 4 && std::strcmp(Argv[3], "--after-report") == 0) {
#if defined(KROHEAPLOOP_WITH_REPORTER)
        const TReportHeapScope Report;
        std::free(std::malloc(100));
#else
        std::fprintf(stderr, "kroheaploop: this build has no reporter\n");
        return 2;
#endif
    }
    const bool Malloc = std::strcmp(Argv[1], "malloc") == 0;
    const unsigned long Count = std::strtoul(Argv[2], nullptr, 10);
    // A first round outside the timing, so that the allocator's caches and the pages are warm.
    Malloc ? MallocLoop(SlotCount * 4) : NewLoop(SlotCount * 4);
    const long long Cpu = Nanoseconds(CLOCK_THREAD_CPUTIME_ID);
    const long long Wall = Nanoseconds(CLOCK_MONOTONIC);
    Malloc ? MallocLoop(Count) : NewLoop(Count);
    std::printf("%lld %lld\n", Nanoseconds(CLOCK_THREAD_CPUTIME_ID) - Cpu, Nanoseconds(CLOCK_MONOTONIC) - Wall);
    for (void*& Slot : Slots) {
        Malloc ? std::free(Slot) : delete[] static_cast<char*>(Slot);
        Slot = nullptr;
    }
    return 0;
}
