// allocator_probe: a program with the crash reporter put in that allocates in every way a program can (the malloc
// family and the C++ operators new and delete, every form), measures what the allocator behind the reporter saw of
// it, and then crashes. Built twice: plainly (the C library's allocator, or jemalloc when LD_PRELOAD puts it first)
// and linked with jemalloc. allocator_journeys.py runs it.
//
//   allocator_probe [--busy]
//
// For each kind of call it prints "KIND CALLS BYTES ALLOCATED DEALLOCATED HEAP": how many calls it made, the bytes it
// asked for, and what the allocator counted meanwhile: with jemalloc its own thread's counters of bytes allocated and
// freed (mallctl "thread.allocated" and "thread.deallocated"), and in HEAP the growth of the C library's heap in use
// (mallinfo2) while the blocks lived; without jemalloc ALLOCATED and DEALLOCATED are -1. Every block's usable size
// is checked against its size, and the blocks of the aligned calls against their alignment. Then the main thread
// writes to address 0 (the line marked ProbeCrash); with --busy, while a thread allocates and frees large blocks and
// small ones without a pause (as a thread paused inside the allocator holding its lock would).

#include <atomic>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dlfcn.h>
#include <malloc.h>
#include <new>
#include <thread>
#include <vector>

namespace {

using TMallctl = int (*)(const char*, void*, std::size_t*, void*, std::size_t);

// jemalloc's control interface when jemalloc is in the process (linked or preloaded), else null. Looked up by name,
// so that the program needs jemalloc neither to build nor to run.
const TMallctl Mallctl = reinterpret_cast<TMallctl>(dlsym(RTLD_DEFAULT, "mallctl"));

long long Counter(const char* Name) {
    if (Mallctl == nullptr)
        return -1;
    std::uint64_t Value = 0;
    std::size_t Length = sizeof(Value);
    if (Mallctl(Name, &Value, &Length, nullptr, 0) != 0) {
        std::printf("mallctl %s failed\n", Name);
        std::exit(3);
    }
    return static_cast<long long>(Value);
}

long long HeapInUse() {
    return static_cast<long long>(mallinfo2().uordblks);
}

void Check(bool Condition, const char* What, std::size_t Index) {
    if (!Condition) {
        std::printf("check failed: %s (block %zu)\n", What, Index);
        std::exit(4);
    }
}

// The blocks of one kind, kept until all are made (so that the C library's heap in use shows them) and then freed.
std::vector<void*> Blocks;
std::vector<std::size_t> Sizes;

// Makes Calls blocks with Make(Index, Size), then frees them all with Free(Block, Size), and prints what the
// allocator counted.
template <typename TMake, typename TFree>
void Measure(const char* Kind, std::size_t Calls, std::size_t Alignment, TMake Make, TFree Free) {
    Blocks.assign(Calls, nullptr);
    Sizes.assign(Calls, 0);
    const long long AllocatedBefore = Counter("thread.allocated");
    const long long HeapBefore = HeapInUse();
    std::size_t Bytes = 0;
    for (std::size_t Index = 0; Index < Calls; ++Index) {
        const std::size_t Size = 24 + (Index * 37) % 1000;
        Sizes[Index] = Size;
        Blocks[Index] = Make(Index, Size);
        Check(Blocks[Index] != nullptr, "allocation", Index);
        std::memset(Blocks[Index], static_cast<int>(Index), Size);
        Bytes += Size;
    }
    const long long HeapGrowth = HeapInUse() - HeapBefore;
    const long long Allocated = Counter("thread.allocated") - AllocatedBefore;
    const long long DeallocatedBefore = Counter("thread.deallocated");
    for (std::size_t Index = 0; Index < Calls; ++Index) {
        Check(malloc_usable_size(Blocks[Index]) >= Sizes[Index], "usable size", Index);
        Check(reinterpret_cast<std::uintptr_t>(Blocks[Index]) % Alignment == 0, "alignment", Index);
        Check(static_cast<unsigned char*>(Blocks[Index])[Sizes[Index] - 1] == static_cast<unsigned char>(Index),
              "contents", Index);
        Free(Blocks[Index], Sizes[Index]);
    }
    const long long Deallocated = Counter("thread.deallocated") - DeallocatedBefore;
    std::printf("%s %zu %zu %lld %lld %lld\n", Kind, Calls, Bytes, Mallctl != nullptr ? Allocated : -1,
                Mallctl != nullptr ? Deallocated : -1, HeapGrowth);
}

void FreeBlock(void* Block, std::size_t) {
    std::free(Block);
}

// A thread that allocates without a pause: small blocks through its cache and large ones, which take the allocator's
// shared structures and their locks.
std::atomic<bool> Busy{false};

void BusyAllocator() {
    std::vector<void*> Held(64, nullptr);
    unsigned Seed = 1;
    Busy = true;
    for (;;) {
        Seed = Seed * 1103515245 + 12345;
        void*& Block = Held[Seed % Held.size()];
        std::free(Block);
        Block = std::malloc(Seed % 3 == 0 ? (std::size_t{64} << 10) + Seed % 500000 : 16 + Seed % 4000);
        delete[] new char[16 + Seed % 2000];
    }
}

// Volatile, so that the optimiser neither knows it null nor drops the write through it.
int* volatile Nowhere = nullptr;

__attribute__((noinline)) void Crash() {
    *Nowhere = 1; // crash-mark: ProbeCrash
}

} // namespace

int main(int Argc, char** Argv) {
    const bool WithBusyThread = Argc > 1 && std::strcmp(Argv[1], "--busy") == 0;
    // Each line out at once, so that a journey sees how far the probe came if it fails on the way.
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    std::printf("jemalloc %s\n", Mallctl != nullptr ? "present" : "absent");
    Blocks.reserve(200000);
    Sizes.reserve(200000);
    Measure(
        "malloc", 200000, 16, [](std::size_t, std::size_t Size) { return std::malloc(Size); }, FreeBlock);
    Measure(
        "calloc", 50000, 16,
        [](std::size_t, std::size_t Size) {
            void* Block = std::calloc(Size / 8, 8);
            for (std::size_t Byte = 0; Byte < Size / 8 * 8; ++Byte)
                Check(static_cast<unsigned char*>(Block)[Byte] == 0, "calloc zeroes", Byte);
            return std::realloc(Block, Size); // the bytes past Size / 8 * 8
        },
        FreeBlock);
    Measure(
        "realloc", 50000, 16,
        [](std::size_t Index, std::size_t Size) {
            void* Block = std::realloc(nullptr, 8);
            std::memset(Block, static_cast<int>(Index), 8);
            Block = std::realloc(Block, Size);
            Check(static_cast<unsigned char*>(Block)[7] == static_cast<unsigned char>(Index), "realloc keeps", Index);
            return Block;
        },
        FreeBlock);
    Measure(
        "posix_memalign", 20000, 64,
        [](std::size_t, std::size_t Size) {
            void* Block = nullptr;
            return posix_memalign(&Block, 64, Size) == 0 ? Block : nullptr;
        },
        FreeBlock);
    Measure(
        "aligned_alloc", 20000, 128, [](std::size_t, std::size_t Size) { return aligned_alloc(128, Size); }, FreeBlock);
    Measure(
        "memalign", 5000, 256, [](std::size_t, std::size_t Size) { return memalign(256, Size); }, FreeBlock);
    Measure(
        "valloc", 2000, 4096, [](std::size_t, std::size_t Size) { return valloc(Size); }, FreeBlock);
    Measure(
        "pvalloc", 2000, 4096, [](std::size_t, std::size_t Size) { return pvalloc(Size); }, FreeBlock);
    Measure(
        "new", 20000, 16, [](std::size_t, std::size_t Size) { return ::operator new(Size); },
        [](void* Block, std::size_t Size) { ::operator delete(Block, Size); });
    Measure(
        "new[]", 20000, 16, [](std::size_t, std::size_t Size) { return static_cast<void*>(new char[Size]); },
        [](void* Block, std::size_t) { delete[] static_cast<char*>(Block); });
    Measure(
        "new-nothrow", 5000, 16, [](std::size_t, std::size_t Size) { return ::operator new(Size, std::nothrow); },
        [](void* Block, std::size_t) { ::operator delete(Block, std::nothrow); });
    Measure(
        "new-aligned", 5000, 256,
        [](std::size_t, std::size_t Size) { return ::operator new[](Size, std::align_val_t{256}); },
        [](void* Block, std::size_t Size) { ::operator delete[](Block, Size, std::align_val_t{256}); });
    if (WithBusyThread) {
        std::thread(BusyAllocator).detach();
        while (!Busy)
            std::this_thread::yield();
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    std::printf("crashing\n");
    std::fflush(stdout);
    Crash();
    std::printf("continued\n");
    return 0;
}
