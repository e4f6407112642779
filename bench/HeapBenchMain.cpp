// kroheapbench: what the crash reporter's allocator functions cost a program whose work is allocating. A program
// that links kroexcept_install has every malloc, free, new and delete of the process pass through the reporter's
// definitions first (crashreport/install/KroInterposeHeap.cpp), which hand the call on to the allocator the program
// would have had without them. kroheapbench runs the same loop of small allocations and frees (kroheaploop) built
// without the reporter and with it, alternately, several times, and prints the medians and their ratios: through
// malloc and free and through new and delete, with the C library's allocator and, where jemalloc is installed, with
// jemalloc put first by LD_PRELOAD. The program with the reporter runs twice: as it starts, and after a report has
// used the report heap (from then on the reporter's functions ask on every call whether the thread makes a report).
//
//   kroheapbench [--count N] [--runs R] [--no-jemalloc] [--programs PLAIN HOOKED]
//
// The times are the loop's thread processor time (a shared machine's load changes it less than the wall-clock time).
// Beside the ratio of the medians stands the ratio of the fastest runs, which a loaded machine disturbs least.
// --programs measures other builds of the loop (say, one with an older reporter), without the run after a report.

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

const char* PlainProgram = KROHEAPLOOP_PLAIN;
const char* HookedProgram = KROHEAPLOOP_HOOKED;
bool AfterReport = true;

// One run of a loop program: its processor nanoseconds, or a negative number when it failed.
double RunLoop(const char* Program, const char* Mode, unsigned long Count, const char* Preload, const char* Option) {
    std::string Command;
    if (Preload != nullptr)
        Command = std::string("LD_PRELOAD='") + Preload + "' ";
    Command += std::string("'") + Program + "' " + Mode + " " + std::to_string(Count) + " " + Option;
    FILE* Output = popen(Command.c_str(), "r");
    if (Output == nullptr)
        return -1;
    long long Cpu = 0;
    long long Wall = 0;
    const bool Read = std::fscanf(Output, "%lld %lld", &Cpu, &Wall) == 2;
    const int Status = pclose(Output);
    if (!Read || Status != 0) {
        std::fprintf(stderr, "kroheapbench: %s failed\n", Command.c_str());
        return -1;
    }
    return static_cast<double>(Cpu);
}

double Median(std::vector<double> Values) {
    std::sort(Values.begin(), Values.end());
    const std::size_t Middle = Values.size() / 2;
    return Values.size() % 2 != 0 ? Values[Middle] : (Values[Middle - 1] + Values[Middle]) / 2;
}

double Fastest(const std::vector<double>& Values) {
    return *std::min_element(Values.begin(), Values.end());
}

// Runs the programs Runs times, each round in another order, and prints one line: each one's median time and time
// per allocation and free, and the reporter's against the plain program's (medians, fastest runs).
bool Measure(const char* Title, const char* Mode, unsigned long Count, int Runs, const char* Preload) {
    struct TVariant {
        const char* Program;
        const char* Option;
        std::vector<double> Times;
    };
    std::vector<TVariant> Variants = {{PlainProgram, "", {}}, {HookedProgram, "", {}}};
    if (AfterReport)
        Variants.push_back({HookedProgram, "--after-report", {}});
    for (int Run = 0; Run < Runs; ++Run) {
        for (std::size_t Step = 0; Step < Variants.size(); ++Step) {
            TVariant& Variant = Variants[(Step + static_cast<std::size_t>(Run)) % Variants.size()];
            const double Time = RunLoop(Variant.Program, Mode, Count, Preload, Variant.Option);
            if (Time < 0)
                return false;
            Variant.Times.push_back(Time);
        }
    }
    const double Plain = Median(Variants[0].Times);
    std::printf("%-32s %6.0f ms %5.2f ns", Title, Plain / 1e6, Plain / static_cast<double>(Count));
    for (std::size_t Index = 1; Index < Variants.size(); ++Index) {
        const double Time = Median(Variants[Index].Times);
        std::printf("  %6.0f ms %5.2f ns %.3fx %.3fx", Time / 1e6, Time / static_cast<double>(Count), Time / Plain,
                    Fastest(Variants[Index].Times) / Fastest(Variants[0].Times));
    }
    std::printf("\n");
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
            AfterReport = false;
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
    std::printf("%lu allocations and frees a run, medians of %d runs (thread processor time; the time of one\n"
                "allocation and its free; the reporter's ratios to the program without it: medians, fastest runs)\n\n",
                Count, Runs);
    std::printf("%-32s %17s  %33s", "", "without reporter", "with reporter");
    if (AfterReport)
        std::printf("  %33s", "with reporter, after a report");
    std::printf("\n");
    bool Ok = Measure("malloc/free, C library", "malloc", Count, Runs, nullptr) &&
              Measure("new/delete, C library", "new", Count, Runs, nullptr);
    if (Ok && Jemalloc)
        Ok = Measure("malloc/free, jemalloc preloaded", "malloc", Count, Runs, KROHEAP_JEMALLOC) &&
             Measure("new/delete, jemalloc preloaded", "new", Count, Runs, KROHEAP_JEMALLOC);
    return Ok ? 0 : 1;
}
