// kroheapbench: what the crash reporter's allocator functions cost a program whose work is allocating. A program
// that links kroexcept_install has every malloc, free, new and delete of the process pass through the reporter's
// definitions first (crashreport/install/KroInterposeHeap.cpp), which hand the call on to the allocator the program
// would have had without them. kroheapbench runs the same loop of small allocations and frees (kroheaploop) built
// without the reporter and with it, alternately, several times, and prints the medians and their ratio: through
// malloc and free and through new and delete, with the C library's allocator and, where jemalloc is installed, with
// jemalloc put first by LD_PRELOAD.
//
//   kroheapbench [--count N] [--runs R] [--no-jemalloc] [--programs PLAIN HOOKED]
//
// The times are the loop's thread processor time (a shared machine's load changes it less than the wall-clock time,
// which is printed beside it). Beside the ratio of the medians stands the ratio of the fastest runs, which a loaded
// machine disturbs least. --programs measures other builds of the loop (say, one with an older reporter).

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

const char* PlainProgram = KROHEAPLOOP_PLAIN;
const char* HookedProgram = KROHEAPLOOP_HOOKED;

struct TSample {
    double Cpu = 0;
    double Wall = 0;
};

// One run of a loop program: its processor and wall-clock nanoseconds, or false when it failed.
bool RunLoop(const char* Program, const char* Mode, unsigned long Count, const char* Preload, TSample& Sample) {
    std::string Command;
    if (Preload != nullptr)
        Command = std::string("LD_PRELOAD='") + Preload + "' ";
    Command += std::string("'") + Program + "' " + Mode + " " + std::to_string(Count);
    FILE* Output = popen(Command.c_str(), "r");
    if (Output == nullptr)
        return false;
    long long Cpu = 0;
    long long Wall = 0;
    const bool Read = std::fscanf(Output, "%lld %lld", &Cpu, &Wall) == 2;
    const int Status = pclose(Output);
    if (!Read || Status != 0) {
        std::fprintf(stderr, "kroheapbench: %s failed\n", Command.c_str());
        return false;
    }
    Sample.Cpu = static_cast<double>(Cpu);
    Sample.Wall = static_cast<double>(Wall);
    return true;
}

double Median(std::vector<double> Values) {
    std::sort(Values.begin(), Values.end());
    const std::size_t Middle = Values.size() / 2;
    return Values.size() % 2 != 0 ? Values[Middle] : (Values[Middle - 1] + Values[Middle]) / 2;
}

// Runs both programs Runs times, alternating which goes first, and prints one line of medians.
bool Measure(const char* Title, const char* Mode, unsigned long Count, int Runs, const char* Preload) {
    std::vector<double> PlainCpu, HookedCpu, PlainWall, HookedWall, Ratios;
    for (int Run = 0; Run < Runs; ++Run) {
        TSample Plain, Hooked;
        const bool PlainFirst = Run % 2 == 0;
        if (PlainFirst && !RunLoop(PlainProgram, Mode, Count, Preload, Plain))
            return false;
        if (!RunLoop(HookedProgram, Mode, Count, Preload, Hooked))
            return false;
        if (!PlainFirst && !RunLoop(PlainProgram, Mode, Count, Preload, Plain))
            return false;
        PlainCpu.push_back(Plain.Cpu);
        HookedCpu.push_back(Hooked.Cpu);
        PlainWall.push_back(Plain.Wall);
        HookedWall.push_back(Hooked.Wall);
        Ratios.push_back(Hooked.Cpu / Plain.Cpu);
    }
    const double PerCall = 1e6 / static_cast<double>(Count); // ns a pair, from ms
    const double Plain = Median(PlainCpu) / 1e6;
    const double Hooked = Median(HookedCpu) / 1e6;
    const double Fastest =
        *std::min_element(HookedCpu.begin(), HookedCpu.end()) / *std::min_element(PlainCpu.begin(), PlainCpu.end());
    std::printf("%-32s %6.0f ms %5.2f ns %6.0f ms %5.2f ns  %.3fx  %.3fx  (%.2f-%.2f; wall %.0f / %.0f ms)\n", Title,
                Plain, Plain * PerCall, Hooked, Hooked * PerCall, Hooked / Plain, Fastest,
                *std::min_element(Ratios.begin(), Ratios.end()), *std::max_element(Ratios.begin(), Ratios.end()),
                Median(PlainWall) / 1e6, Median(HookedWall) / 1e6);
    std::fflush(stdout);
    return true;
}

} // namespace

int main(int Argc, char** Argv) {
    unsigned long Count = 20000000;
    int Runs = 5;
    bool Jemalloc = KROHEAP_JEMALLOC[0] != '\0';
    for (int I = 1; I < Argc; ++I) {
        if (std::strcmp(Argv[I], "--count") == 0 && I + 1 < Argc) {
            Count = std::strtoul(Argv[++I], nullptr, 10);
        } else if (std::strcmp(Argv[I], "--runs") == 0 && I + 1 < Argc) {
            Runs = std::atoi(Argv[++I]);
        } else if (std::strcmp(Argv[I], "--no-jemalloc") == 0) {
            Jemalloc = false;
        } else if (std::strcmp(Argv[I], "--programs") == 0 && I + 2 < Argc) {
            PlainProgram = Argv[++I];
            HookedProgram = Argv[++I];
        } else {
            std::fprintf(stderr,
                         "usage: kroheapbench [--count N] [--runs R] [--no-jemalloc] [--programs PLAIN HOOKED]\n");
            return 2;
        }
    }
    if (Count == 0 || Runs < 1) {
        std::fprintf(stderr, "kroheapbench: the count and the runs must be positive\n");
        return 2;
    }
    std::printf("%lu allocations and frees a run, %d runs (thread processor time; a time per allocation and free)\n",
                Count, Runs);
    std::printf("%-32s %17s %17s  %s  %s  %s\n", "", "without reporter", "with reporter", "median", "fastest",
                "(each run's ratio)");
    bool Ok = Measure("malloc/free, C library", "malloc", Count, Runs, nullptr) &&
              Measure("new/delete, C library", "new", Count, Runs, nullptr);
    if (Ok && Jemalloc)
        Ok = Measure("malloc/free, jemalloc preloaded", "malloc", Count, Runs, KROHEAP_JEMALLOC) &&
             Measure("new/delete, jemalloc preloaded", "new", Count, Runs, KROHEAP_JEMALLOC);
    return Ok ? 0 : 1;
}
