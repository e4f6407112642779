// The allocator of the process: the one the program would have had without the reporter, except for a thread that is
// making a report, whose allocations go to the report heap (KroReportHeap.h). A report's thread thus never waits for
// the allocator's lock, which a paused thread may hold. Programs built with the sanitizers keep the sanitizers'
// allocator.
//
// The program's definitions of the malloc family and of the C++ operators new and delete take the place of every
// other for the whole process (the program exports them). Outside a report each hands its call on to the next
// definition in lookup order (dlsym with RTLD_NEXT): the C library's, or an allocator that the program links or that
// LD_PRELOAD puts first, such as jemalloc or tcmalloc, which thus serves the program as it would without the
// reporter. Memory of the report heap goes back to it wherever it is freed.
//
// Until the report heap is first used (the first report, which most processes never make) the program's definitions
// hand each call straight on: one load of the next routine and a jump, as the call through the program's own linkage
// table to the C library would. From then on they first ask whether the calling thread is making a report and, for
// a block to free, whether it is the report heap's (OnReportHeapFirstUse switches them).
//
// The operators new and delete are taken over too: an allocator such as jemalloc defines its own, which allocate
// without calling malloc, so a report's thread (whose strings and vectors are made with new) would otherwise allocate
// from that allocator and could wait for a lock that a paused thread holds; and a block of the report heap deleted
// later would reach that allocator's delete.

#include "KroReportHeap.h"

#include <cerrno>
#include <cstddef>
#include <cstring>
#include <new>

#if defined(__SANITIZE_ADDRESS__)
#define KRO_SANITIZED_HEAP 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define KRO_SANITIZED_HEAP 1
#endif
#endif

#if !defined(KRO_SANITIZED_HEAP)

#include <atomic>
#include <cstdlib>
#include <dlfcn.h>
#include <malloc.h>
#include <unistd.h>

extern "C" {
void* __libc_malloc(std::size_t);
void __libc_free(void*);
void* __libc_calloc(std::size_t, std::size_t);
void* __libc_realloc(void*, std::size_t);
void* __libc_memalign(std::size_t, std::size_t);
void* __libc_valloc(std::size_t);
void* __libc_pvalloc(std::size_t);
}

#define KRO_LIKELY(Condition) __builtin_expect(static_cast<bool>(Condition), 1)

namespace {

using TMalloc = void* (*)(std::size_t);
using TFree = void (*)(void*);
using TCalloc = void* (*)(std::size_t, std::size_t);
using TRealloc = void* (*)(void*, std::size_t);
using TAligned = void* (*)(std::size_t, std::size_t); // memalign, aligned_alloc
using TPosixMemalign = int (*)(void**, std::size_t, std::size_t);
using TPages = void* (*)(std::size_t); // valloc, pvalloc
using TUsableSize = std::size_t (*)(void*);

// The forms that cannot throw are called as such, so that the program's own hand the call on by a jump.
using TNew = void* (*)(std::size_t);
using TNewNothrow = void* (*)(std::size_t, const std::nothrow_t&) noexcept;
using TNewAligned = void* (*)(std::size_t, std::align_val_t);
using TNewAlignedNothrow = void* (*)(std::size_t, std::align_val_t, const std::nothrow_t&) noexcept;
using TDelete = void (*)(void*) noexcept;
using TDeleteSized = void (*)(void*, std::size_t) noexcept;
using TDeleteNothrow = void (*)(void*, const std::nothrow_t&) noexcept;
using TDeleteAligned = void (*)(void*, std::align_val_t) noexcept;
using TDeleteSizedAligned = void (*)(void*, std::size_t, std::align_val_t) noexcept;
using TDeleteAlignedNothrow = void (*)(void*, std::align_val_t, const std::nothrow_t&) noexcept;

// Until the next allocator is found, the routines of the table below find it, and then hand the call on.
void* ResolveMalloc(std::size_t Size);
void ResolveFree(void* Pointer);
void* ResolveCalloc(std::size_t Count, std::size_t Size);
void* ResolveRealloc(void* Pointer, std::size_t Size);
template <auto Slot, bool Throws, typename... TRest>
void* ResolveNew(std::size_t Size, TRest... Rest) noexcept(!Throws);
template <auto Slot, typename... TRest> void ResolveDelete(void* Pointer, TRest... Rest) noexcept;

// A table of the routines the program's definitions hand their calls to: at first the routines that find the next
// allocator (and serve the report heap meanwhile). Read with one relaxed load on every call; a routine stored in it
// is valid from then on, so nothing else needs ordering. The aligned routines, which no program calls often, start
// null and are read after Resolve.
struct TForward {
    std::atomic<TMalloc> Malloc{&ResolveMalloc};
    std::atomic<TFree> Free{&ResolveFree};
    std::atomic<TCalloc> Calloc{&ResolveCalloc};
    std::atomic<TRealloc> Realloc{&ResolveRealloc};
    std::atomic<TAligned> Memalign{nullptr};
    std::atomic<TAligned> AlignedAlloc{nullptr};
    std::atomic<TPosixMemalign> PosixMemalign{nullptr};
    std::atomic<TPages> Valloc{nullptr};
    std::atomic<TPages> Pvalloc{nullptr};
    std::atomic<TUsableSize> UsableSize{nullptr};

    using TNothrow = const std::nothrow_t&;
    using TAlign = std::align_val_t;
    std::atomic<TNew> New{&ResolveNew<&TForward::New, true>};
    std::atomic<TNew> NewArray{&ResolveNew<&TForward::NewArray, true>};
    std::atomic<TNewNothrow> NewNothrow{&ResolveNew<&TForward::NewNothrow, false, TNothrow>};
    std::atomic<TNewNothrow> NewArrayNothrow{&ResolveNew<&TForward::NewArrayNothrow, false, TNothrow>};
    std::atomic<TNewAligned> NewAligned{&ResolveNew<&TForward::NewAligned, true, TAlign>};
    std::atomic<TNewAligned> NewArrayAligned{&ResolveNew<&TForward::NewArrayAligned, true, TAlign>};
    std::atomic<TNewAlignedNothrow> NewAlignedNothrow{
        &ResolveNew<&TForward::NewAlignedNothrow, false, TAlign, TNothrow>};
    std::atomic<TNewAlignedNothrow> NewArrayAlignedNothrow{
        &ResolveNew<&TForward::NewArrayAlignedNothrow, false, TAlign, TNothrow>};
    std::atomic<TDelete> Delete{&ResolveDelete<&TForward::Delete>};
    std::atomic<TDelete> DeleteArray{&ResolveDelete<&TForward::DeleteArray>};
    std::atomic<TDeleteSized> DeleteSized{&ResolveDelete<&TForward::DeleteSized, std::size_t>};
    std::atomic<TDeleteSized> DeleteArraySized{&ResolveDelete<&TForward::DeleteArraySized, std::size_t>};
    std::atomic<TDeleteNothrow> DeleteNothrow{&ResolveDelete<&TForward::DeleteNothrow, TNothrow>};
    std::atomic<TDeleteNothrow> DeleteArrayNothrow{&ResolveDelete<&TForward::DeleteArrayNothrow, TNothrow>};
    std::atomic<TDeleteAligned> DeleteAligned{&ResolveDelete<&TForward::DeleteAligned, TAlign>};
    std::atomic<TDeleteAligned> DeleteArrayAligned{&ResolveDelete<&TForward::DeleteArrayAligned, TAlign>};
    std::atomic<TDeleteSizedAligned> DeleteSizedAligned{
        &ResolveDelete<&TForward::DeleteSizedAligned, std::size_t, TAlign>};
    std::atomic<TDeleteSizedAligned> DeleteArraySizedAligned{
        &ResolveDelete<&TForward::DeleteArraySizedAligned, std::size_t, TAlign>};
    std::atomic<TDeleteAlignedNothrow> DeleteAlignedNothrow{
        &ResolveDelete<&TForward::DeleteAlignedNothrow, TAlign, TNothrow>};
    std::atomic<TDeleteAlignedNothrow> DeleteArrayAlignedNothrow{
        &ResolveDelete<&TForward::DeleteArrayAlignedNothrow, TAlign, TNothrow>};
};
const TForward Initial;
// Where the program's definitions send each call: the next allocator's routines once found, until the report heap is
// first used; then the guarded routines below, which serve a report from the report heap.
TForward Forward;
// The next allocator's routines, once found (a routine it lacks composed of those it has).
TForward Next;

// Set once the next allocator is found and the program's definitions send their calls to it.
std::atomic<bool> Resolved{false};

// The next allocator's own aligned routines (null where it lacks one), of which the aligned routines it lacks are
// composed.
std::atomic<TAligned> NextMemalign{nullptr};
std::atomic<TAligned> NextAlignedAlloc{nullptr};
std::atomic<TPosixMemalign> NextPosixMemalign{nullptr};

// Set while the thread looks the next allocator up: the loader may allocate meanwhile (dlsym's error text, say), and
// those blocks come from the report heap, which free recognises wherever they go later.
__thread bool Resolving __attribute__((tls_model("initial-exec"))) = false;

bool Routed() {
    return InReportHeapScope() || Resolving;
}

// The next definition of Name after the program's own, or null when there is none or it is the program's own.
template <typename T> T NextOf(const char* Name, T Own) {
    void* Found = dlsym(RTLD_NEXT, Name);
    return Found == nullptr || Found == reinterpret_cast<void*>(Own) ? nullptr : reinterpret_cast<T>(Found);
}

// The next definition of Name when it belongs to the module of the next malloc: another module's (the C library's
// pvalloc where jemalloc has none) would hand out memory of an allocator that cannot free it.
template <typename T> T SameModule(const char* Name, T Own, const void* Module) {
    const T Found = NextOf(Name, Own);
    Dl_info Info{};
    if (Found == nullptr || dladdr(reinterpret_cast<void*>(Found), &Info) == 0 || Info.dli_fbase != Module)
        return nullptr;
    return Found;
}

std::size_t PageSize() {
    return static_cast<std::size_t>(sysconf(_SC_PAGESIZE));
}

// An aligned block from the next allocator through whichever aligned routine it has.
void* NextAligned(std::size_t Alignment, std::size_t Size) {
    std::size_t Power = sizeof(void*);
    while (Power < Alignment && Power != 0)
        Power <<= 1;
    if (Power == 0) {
        errno = EINVAL;
        return nullptr;
    }
    if (const TAligned Memalign = NextMemalign.load(std::memory_order_relaxed))
        return Memalign(Power, Size);
    if (const TAligned AlignedAlloc = NextAlignedAlloc.load(std::memory_order_relaxed)) {
        // C11's aligned_alloc may ask for a size that is a multiple of the alignment.
        const std::size_t Rounded = (Size + Power - 1) & ~(Power - 1);
        if (Rounded < Size) {
            errno = ENOMEM;
            return nullptr;
        }
        return AlignedAlloc(Power, Rounded);
    }
    if (const TPosixMemalign PosixMemalign = NextPosixMemalign.load(std::memory_order_relaxed)) {
        void* Block = nullptr;
        const int Error = PosixMemalign(&Block, Power, Size);
        if (Error != 0) {
            errno = Error;
            return nullptr;
        }
        return Block;
    }
    errno = ENOMEM;
    return nullptr;
}

// The routines an allocator may lack, composed of those it has.
int ComposedPosixMemalign(void** Result, std::size_t Alignment, std::size_t Size) {
    if (Alignment < sizeof(void*) || (Alignment & (Alignment - 1)) != 0)
        return EINVAL;
    const int Saved = errno;
    void* Block = NextAligned(Alignment, Size);
    const int Error = errno;
    errno = Saved;
    if (Block == nullptr)
        return Error != 0 ? Error : ENOMEM;
    *Result = Block;
    return 0;
}

void* ComposedValloc(std::size_t Size) {
    return NextAligned(PageSize(), Size);
}

// What pvalloc hands out: whole pages, at least one; 0 when the size cannot be rounded up.
std::size_t WholePages(std::size_t Size) {
    const std::size_t Page = PageSize();
    const std::size_t Rounded = Size == 0 ? Page : (Size + Page - 1) & ~(Page - 1);
    return Rounded < Size ? 0 : Rounded;
}

void* ComposedPvalloc(std::size_t Size) {
    const std::size_t Rounded = WholePages(Size);
    if (Rounded == 0) {
        errno = ENOMEM;
        return nullptr;
    }
    return NextAligned(PageSize(), Rounded);
}

std::size_t NoUsableSize(void*) {
    return 0;
}

void StoreMallocFamily(TMalloc Malloc, TFree Free, TCalloc Calloc, TRealloc Realloc, TAligned Memalign,
                       TAligned AlignedAlloc, TPosixMemalign PosixMemalign, TPages Valloc, TPages Pvalloc,
                       TUsableSize UsableSize) {
    constexpr auto Relaxed = std::memory_order_relaxed;
    NextMemalign.store(Memalign, Relaxed);
    NextAlignedAlloc.store(AlignedAlloc, Relaxed);
    NextPosixMemalign.store(PosixMemalign, Relaxed);
    Next.Memalign.store(Memalign != nullptr ? Memalign : &NextAligned, Relaxed);
    Next.AlignedAlloc.store(AlignedAlloc != nullptr ? AlignedAlloc : &NextAligned, Relaxed);
    Next.PosixMemalign.store(PosixMemalign != nullptr ? PosixMemalign : &ComposedPosixMemalign, Relaxed);
    Next.Valloc.store(Valloc != nullptr ? Valloc : &ComposedValloc, Relaxed);
    Next.Pvalloc.store(Pvalloc != nullptr ? Pvalloc : &ComposedPvalloc, Relaxed);
    Next.UsableSize.store(UsableSize != nullptr ? UsableSize : &NoUsableSize, Relaxed);
    // malloc last: a guarded routine that reads the table while it is filled (a report before the first allocation
    // found the next allocator) then never takes a block of the next allocator that the table cannot free yet.
    Next.Free.store(Free, Relaxed);
    Next.Calloc.store(Calloc, Relaxed);
    Next.Realloc.store(Realloc, Relaxed);
    Next.Malloc.store(Malloc, Relaxed);
}

void ResolveOperators();
void Publish();
void Guard() noexcept;

// Finds the next allocator: on the first call of any allocation function (long before the program's constructors:
// the loader, the C library and the C++ runtime allocate first) and again, eagerly, at start-up, so that no later call
// waits for the loader (the report path never calls it). Without locks: threads that resolve at once find the same
// routines and store the same values.
void Resolve() {
    if (Resolved.load(std::memory_order_acquire) || Resolving)
        return;
    Resolving = true;
    const TMalloc Malloc = NextOf<TMalloc>("malloc", &malloc);
    Dl_info Info{};
    const void* Module = nullptr;
    if (Malloc != nullptr && dladdr(reinterpret_cast<void*>(Malloc), &Info) != 0)
        Module = Info.dli_fbase;
    // The four routines the C library asks of an allocator that replaces its own; the others may be missing.
    const TFree Free = Module != nullptr ? SameModule<TFree>("free", &free, Module) : nullptr;
    const TCalloc Calloc = Module != nullptr ? SameModule<TCalloc>("calloc", &calloc, Module) : nullptr;
    const TRealloc Realloc = Module != nullptr ? SameModule<TRealloc>("realloc", &realloc, Module) : nullptr;
    if (Free != nullptr && Calloc != nullptr && Realloc != nullptr) {
        StoreMallocFamily(Malloc, Free, Calloc, Realloc, SameModule<TAligned>("memalign", &memalign, Module),
                          SameModule<TAligned>("aligned_alloc", &aligned_alloc, Module),
                          SameModule<TPosixMemalign>("posix_memalign", &posix_memalign, Module),
                          SameModule<TPages>("valloc", &valloc, Module),
                          SameModule<TPages>("pvalloc", &pvalloc, Module),
                          SameModule<TUsableSize>("malloc_usable_size", &malloc_usable_size, Module));
    } else {
        // No other allocator follows the program's definitions (or only they do): the C library's serves.
        StoreMallocFamily(&__libc_malloc, &__libc_free, &__libc_calloc, &__libc_realloc, &__libc_memalign, nullptr,
                          nullptr, &__libc_valloc, &__libc_pvalloc,
                          NextOf<TUsableSize>("malloc_usable_size", &malloc_usable_size));
    }
    ResolveOperators();
    // Told before the table is published: a report that begins meanwhile switches it to the guarded routines, and the
    // publication below then leaves those in place.
    OnReportHeapFirstUse(&Guard);
    Publish();
    Resolved.store(true, std::memory_order_release);
    Resolving = false;
}

__attribute__((constructor(101))) void ResolveAtStartUp() {
    Resolve();
}

void* ReportCalloc(std::size_t Count, std::size_t Size) {
    if (Size != 0 && Count > static_cast<std::size_t>(-1) / Size) {
        errno = ENOMEM;
        return nullptr;
    }
    void* Block = ReportHeapAllocate(Count * Size);
    if (Block != nullptr)
        std::memset(Block, 0, Count * Size);
    return Block;
}

// A block of the report heap, or any block inside a report (or while resolving): moved to a block of the heap the
// calling thread allocates from now. Another allocator's block outside a report goes to the next realloc.
[[gnu::noinline]] void* ReportRealloc(void* Pointer, std::size_t Size) {
    const bool Ours = ReportHeapOwns(Pointer);
    if (!Ours && !Routed())
        return Next.Realloc.load(std::memory_order_relaxed)(Pointer, Size);
    if (Pointer == nullptr)
        return malloc(Size);
    const std::size_t OldSize = Ours ? ReportHeapBlockSize(Pointer) : malloc_usable_size(Pointer);
    if (Ours && Size <= OldSize && Size != 0)
        return Pointer;
    void* Block = malloc(Size != 0 ? Size : 1);
    if (Block == nullptr)
        return nullptr;
    std::memcpy(Block, Pointer, OldSize < Size ? OldSize : Size);
    free(Pointer);
    return Block;
}

// An aligned block of the report heap, for the report's thread (or the thread that looks the next allocator up).
void* ReportAligned(std::size_t Alignment, std::size_t Size) {
    if (Alignment == 0 || (Alignment & (Alignment - 1)) != 0) {
        errno = EINVAL;
        return nullptr;
    }
    return ReportHeapAllocate(Size, Alignment);
}

// What free and the operators delete do with a pointer within the report heap's bounds, or inside a report (or while
// resolving): a block of the report heap goes back to it; another allocator's is left alone inside a report (freeing
// it may wait for that allocator's lock), and else goes to the next allocator.
template <auto Slot, typename... TRest> [[gnu::noinline]] void FreeHere(void* Pointer, TRest... Rest) noexcept {
    if (ReportHeapOwns(Pointer))
        ReportHeapFree(Pointer);
    else if (!Routed())
        (Next.*Slot).load(std::memory_order_relaxed)(Pointer, Rest...);
}

// The guarded routines: the report heap for a thread that makes a report, the next allocator's routine for the others.
void* GuardedMalloc(std::size_t Size) {
    if (KRO_LIKELY(!InReportHeapScope()))
        return Next.Malloc.load(std::memory_order_relaxed)(Size);
    return ReportHeapAllocate(Size);
}

void GuardedFree(void* Pointer) {
    if (KRO_LIKELY(OutsideReportHeap(Pointer) && !InReportHeapScope()))
        return Next.Free.load(std::memory_order_relaxed)(Pointer);
    FreeHere<&TForward::Free>(Pointer);
}

void* GuardedCalloc(std::size_t Count, std::size_t Size) {
    if (KRO_LIKELY(!InReportHeapScope()))
        return Next.Calloc.load(std::memory_order_relaxed)(Count, Size);
    return ReportCalloc(Count, Size);
}

void* GuardedRealloc(void* Pointer, std::size_t Size) {
    if (KRO_LIKELY(OutsideReportHeap(Pointer) && !InReportHeapScope()))
        return Next.Realloc.load(std::memory_order_relaxed)(Pointer, Size);
    return ReportRealloc(Pointer, Size);
}

constexpr std::size_t NewAlignment = __STDCPP_DEFAULT_NEW_ALIGNMENT__;

// The alignment an operator new is asked for: its std::align_val_t argument, if it has one.
constexpr std::size_t AlignmentOf() {
    return NewAlignment;
}
template <typename... TRest> constexpr std::size_t AlignmentOf(std::align_val_t Alignment, TRest...) {
    return static_cast<std::size_t>(Alignment);
}
template <typename... TRest> constexpr std::size_t AlignmentOf(const std::nothrow_t&, TRest...) {
    return NewAlignment;
}

// A block of the report heap for an operator new, aligned as asked.
template <bool Throws> void* ReportNew(std::size_t Size, std::size_t Alignment) noexcept(!Throws) {
    void* Block = ReportHeapAllocate(Size, Alignment);
    if constexpr (Throws)
        if (Block == nullptr)
            throw std::bad_alloc();
    return Block;
}

template <auto Slot, bool Throws, typename... TRest>
void* GuardedNew(std::size_t Size, TRest... Rest) noexcept(!Throws) {
    if (KRO_LIKELY(!InReportHeapScope()))
        return (Next.*Slot).load(std::memory_order_relaxed)(Size, Rest...);
    return ReportNew<Throws>(Size, AlignmentOf(Rest...));
}

template <auto Slot, typename... TRest> void GuardedDelete(void* Pointer, TRest... Rest) noexcept {
    if (KRO_LIKELY(OutsideReportHeap(Pointer) && !InReportHeapScope()))
        return (Next.*Slot).load(std::memory_order_relaxed)(Pointer, Rest...);
    FreeHere<Slot>(Pointer, Rest...);
}

// Each slot the program's definitions read, with its guarded routine.
template <auto Slot, auto Guarded> struct TEntry {
    static void Publish() {
        auto Expected = (Initial.*Slot).load(std::memory_order_relaxed);
        (Forward.*Slot).compare_exchange_strong(Expected, (Next.*Slot).load(std::memory_order_relaxed));
    }
    static void Guard() { (Forward.*Slot).store(Guarded, std::memory_order_relaxed); }
};

using TNothrow = const std::nothrow_t&;
using TAlign = std::align_val_t;
template <typename... TList> struct TEntries {
    // The next allocator's routines take the place of those that find it (but not of the guarded ones).
    static void Publish() { (TList::Publish(), ...); }
    static void Guard() { (TList::Guard(), ...); }
};
using TAllEntries = TEntries<
    TEntry<&TForward::Malloc, &GuardedMalloc>, TEntry<&TForward::Free, &GuardedFree>,
    TEntry<&TForward::Calloc, &GuardedCalloc>, TEntry<&TForward::Realloc, &GuardedRealloc>,
    TEntry<&TForward::New, &GuardedNew<&TForward::New, true>>,
    TEntry<&TForward::NewArray, &GuardedNew<&TForward::NewArray, true>>,
    TEntry<&TForward::NewNothrow, &GuardedNew<&TForward::NewNothrow, false, TNothrow>>,
    TEntry<&TForward::NewArrayNothrow, &GuardedNew<&TForward::NewArrayNothrow, false, TNothrow>>,
    TEntry<&TForward::NewAligned, &GuardedNew<&TForward::NewAligned, true, TAlign>>,
    TEntry<&TForward::NewArrayAligned, &GuardedNew<&TForward::NewArrayAligned, true, TAlign>>,
    TEntry<&TForward::NewAlignedNothrow, &GuardedNew<&TForward::NewAlignedNothrow, false, TAlign, TNothrow>>,
    TEntry<&TForward::NewArrayAlignedNothrow, &GuardedNew<&TForward::NewArrayAlignedNothrow, false, TAlign, TNothrow>>,
    TEntry<&TForward::Delete, &GuardedDelete<&TForward::Delete>>,
    TEntry<&TForward::DeleteArray, &GuardedDelete<&TForward::DeleteArray>>,
    TEntry<&TForward::DeleteSized, &GuardedDelete<&TForward::DeleteSized, std::size_t>>,
    TEntry<&TForward::DeleteArraySized, &GuardedDelete<&TForward::DeleteArraySized, std::size_t>>,
    TEntry<&TForward::DeleteNothrow, &GuardedDelete<&TForward::DeleteNothrow, TNothrow>>,
    TEntry<&TForward::DeleteArrayNothrow, &GuardedDelete<&TForward::DeleteArrayNothrow, TNothrow>>,
    TEntry<&TForward::DeleteAligned, &GuardedDelete<&TForward::DeleteAligned, TAlign>>,
    TEntry<&TForward::DeleteArrayAligned, &GuardedDelete<&TForward::DeleteArrayAligned, TAlign>>,
    TEntry<&TForward::DeleteSizedAligned, &GuardedDelete<&TForward::DeleteSizedAligned, std::size_t, TAlign>>,
    TEntry<&TForward::DeleteArraySizedAligned, &GuardedDelete<&TForward::DeleteArraySizedAligned, std::size_t, TAlign>>,
    TEntry<&TForward::DeleteAlignedNothrow, &GuardedDelete<&TForward::DeleteAlignedNothrow, TAlign, TNothrow>>,
    TEntry<&TForward::DeleteArrayAlignedNothrow,
           &GuardedDelete<&TForward::DeleteArrayAlignedNothrow, TAlign, TNothrow>>>;

void Publish() {
    TAllEntries::Publish();
}

// The report heap's first use: from now on every call asks whether its thread makes a report.
void Guard() noexcept {
    TAllEntries::Guard();
}

// The routines that find the next allocator, until it is found: they serve the report heap like the guarded ones
// (for a thread that resolves, or makes a report before anything was resolved), and otherwise resolve and hand the
// call on to what the program's definition calls now.
void* ResolveMalloc(std::size_t Size) {
    if (Routed())
        return ReportHeapAllocate(Size);
    Resolve();
    return Forward.Malloc.load(std::memory_order_relaxed)(Size);
}

void ResolveFree(void* Pointer) {
    if (ReportHeapOwns(Pointer) || Routed())
        return FreeHere<&TForward::Free>(Pointer);
    Resolve();
    Forward.Free.load(std::memory_order_relaxed)(Pointer);
}

void* ResolveCalloc(std::size_t Count, std::size_t Size) {
    if (Routed())
        return ReportCalloc(Count, Size);
    Resolve();
    return Forward.Calloc.load(std::memory_order_relaxed)(Count, Size);
}

void* ResolveRealloc(void* Pointer, std::size_t Size) {
    if (ReportHeapOwns(Pointer) || Routed())
        return ReportRealloc(Pointer, Size);
    Resolve();
    return Forward.Realloc.load(std::memory_order_relaxed)(Pointer, Size);
}

template <auto Slot, bool Throws, typename... TRest>
void* ResolveNew(std::size_t Size, TRest... Rest) noexcept(!Throws) {
    if (Routed())
        return ReportNew<Throws>(Size, AlignmentOf(Rest...));
    Resolve();
    return (Forward.*Slot).load(std::memory_order_relaxed)(Size, Rest...);
}

template <auto Slot, typename... TRest> void ResolveDelete(void* Pointer, TRest... Rest) noexcept {
    if (ReportHeapOwns(Pointer) || Routed())
        return FreeHere<Slot>(Pointer, Rest...);
    Resolve();
    (Forward.*Slot).load(std::memory_order_relaxed)(Pointer, Rest...);
}

// The aligned routines and malloc_usable_size outside a report: not where a program spends its time.
template <auto Slot, typename... TArguments> auto ForwardResolved(TArguments... Arguments) {
    Resolve();
    return (Next.*Slot).load(std::memory_order_relaxed)(Arguments...);
}

} // namespace

extern "C" {

__attribute__((visibility("default"))) void* malloc(std::size_t Size) {
    return Forward.Malloc.load(std::memory_order_relaxed)(Size);
}

__attribute__((visibility("default"))) void free(void* Pointer) {
    Forward.Free.load(std::memory_order_relaxed)(Pointer);
}

__attribute__((visibility("default"))) void* calloc(std::size_t Count, std::size_t Size) {
    return Forward.Calloc.load(std::memory_order_relaxed)(Count, Size);
}

__attribute__((visibility("default"))) void* realloc(void* Pointer, std::size_t Size) {
    return Forward.Realloc.load(std::memory_order_relaxed)(Pointer, Size);
}

__attribute__((visibility("default"))) void* memalign(std::size_t Alignment, std::size_t Size) {
    if (Routed())
        return ReportAligned(Alignment < 16 ? 16 : Alignment, Size);
    return ForwardResolved<&TForward::Memalign>(Alignment, Size);
}

__attribute__((visibility("default"))) int posix_memalign(void** Result, std::size_t Alignment, std::size_t Size) {
    if (!Routed())
        return ForwardResolved<&TForward::PosixMemalign>(Result, Alignment, Size);
    if (Alignment < sizeof(void*) || (Alignment & (Alignment - 1)) != 0)
        return EINVAL;
    void* Block = ReportHeapAllocate(Size, Alignment);
    if (Block == nullptr)
        return ENOMEM;
    *Result = Block;
    return 0;
}

__attribute__((visibility("default"))) void* aligned_alloc(std::size_t Alignment, std::size_t Size) {
    if (Routed())
        return ReportAligned(Alignment, Size);
    return ForwardResolved<&TForward::AlignedAlloc>(Alignment, Size);
}

__attribute__((visibility("default"))) void* valloc(std::size_t Size) {
    if (Routed())
        return ReportHeapAllocate(Size, PageSize());
    return ForwardResolved<&TForward::Valloc>(Size);
}

__attribute__((visibility("default"))) void* pvalloc(std::size_t Size) {
    if (!Routed())
        return ForwardResolved<&TForward::Pvalloc>(Size);
    const std::size_t Rounded = WholePages(Size);
    return Rounded == 0 ? nullptr : ReportHeapAllocate(Rounded, PageSize());
}

__attribute__((visibility("default"))) std::size_t malloc_usable_size(void* Pointer) {
    if (Pointer == nullptr)
        return 0;
    if (ReportHeapOwns(Pointer))
        return ReportHeapBlockSize(Pointer);
    if (Resolving)
        return 0; // another thread's block, while this one is still looking the next allocator up
    return ForwardResolved<&TForward::UsableSize>(Pointer);
}

} // extern "C"

// The C++ operators new and delete: outside a report the next definitions (the allocator's, or the C++ runtime's,
// which call malloc and free); inside a report the report heap. A form the next definitions lack is composed of the
// program's own operators, as the C++ runtime composes them.

namespace {

// What the C++ runtime's own operators do, over the program's malloc family.
void* ComposedNew(std::size_t Size) {
    for (;;) {
        if (void* Block = malloc(Size != 0 ? Size : 1))
            return Block;
        const std::new_handler Handler = std::get_new_handler();
        if (Handler == nullptr)
            throw std::bad_alloc();
        Handler();
    }
}

void* ComposedNewAligned(std::size_t Size, std::align_val_t Alignment) {
    const auto Align = static_cast<std::size_t>(Alignment);
    const std::size_t Rounded = Size == 0 ? Align : (Size + Align - 1) & ~(Align - 1);
    for (;;) {
        if (void* Block = Rounded >= Size ? aligned_alloc(Align, Rounded) : nullptr)
            return Block;
        const std::new_handler Handler = std::get_new_handler();
        if (Handler == nullptr)
            throw std::bad_alloc();
        Handler();
    }
}

template <typename T> void StoreOperator(std::atomic<T>& Slot, const char* Name, T Own, T Composed) {
    const T Found = NextOf(Name, Own);
    Slot.store(Found != nullptr ? Found : Composed, std::memory_order_relaxed);
}

void ResolveOperators() {
    using std::align_val_t;
    using std::nothrow_t;
    using std::size_t;
    StoreOperator<TNew>(Next.New, "_Znwm", &::operator new, &ComposedNew);
    StoreOperator<TNew>(Next.NewArray, "_Znam", &::operator new[], [](size_t Size) { return ::operator new(Size); });
    StoreOperator<TNewNothrow>(Next.NewNothrow, "_ZnwmRKSt9nothrow_t", &::operator new,
                               [](size_t Size, const nothrow_t&) noexcept -> void* {
                                   try {
                                       return ::operator new(Size);
                                   } catch (...) {
                                       return nullptr;
                                   }
                               });
    StoreOperator<TNewNothrow>(Next.NewArrayNothrow, "_ZnamRKSt9nothrow_t", &::operator new[],
                               [](size_t Size, const nothrow_t& Tag) noexcept { return ::operator new(Size, Tag); });
    StoreOperator<TNewAligned>(Next.NewAligned, "_ZnwmSt11align_val_t", &::operator new, &ComposedNewAligned);
    StoreOperator<TNewAligned>(Next.NewArrayAligned, "_ZnamSt11align_val_t", &::operator new[],
                               [](size_t Size, align_val_t Alignment) { return ::operator new(Size, Alignment); });
    StoreOperator<TNewAlignedNothrow>(Next.NewAlignedNothrow, "_ZnwmSt11align_val_tRKSt9nothrow_t", &::operator new,
                                      [](size_t Size, align_val_t Alignment, const nothrow_t&) noexcept -> void* {
                                          try {
                                              return ::operator new(Size, Alignment);
                                          } catch (...) {
                                              return nullptr;
                                          }
                                      });
    StoreOperator<TNewAlignedNothrow>(Next.NewArrayAlignedNothrow, "_ZnamSt11align_val_tRKSt9nothrow_t",
                                      &::operator new[],
                                      [](size_t Size, align_val_t Alignment, const nothrow_t& Tag) noexcept {
                                          return ::operator new(Size, Alignment, Tag);
                                      });
    StoreOperator<TDelete>(Next.Delete, "_ZdlPv", &::operator delete, [](void* Pointer) noexcept { free(Pointer); });
    StoreOperator<TDelete>(Next.DeleteArray, "_ZdaPv", &::operator delete[],
                           [](void* Pointer) noexcept { ::operator delete(Pointer); });
    StoreOperator<TDeleteSized>(Next.DeleteSized, "_ZdlPvm", &::operator delete,
                                [](void* Pointer, size_t) noexcept { ::operator delete(Pointer); });
    StoreOperator<TDeleteSized>(Next.DeleteArraySized, "_ZdaPvm", &::operator delete[],
                                [](void* Pointer, size_t) noexcept { ::operator delete[](Pointer); });
    StoreOperator<TDeleteNothrow>(Next.DeleteNothrow, "_ZdlPvRKSt9nothrow_t", &::operator delete,
                                  [](void* Pointer, const nothrow_t&) noexcept { ::operator delete(Pointer); });
    StoreOperator<TDeleteNothrow>(Next.DeleteArrayNothrow, "_ZdaPvRKSt9nothrow_t", &::operator delete[],
                                  [](void* Pointer, const nothrow_t&) noexcept { ::operator delete[](Pointer); });
    StoreOperator<TDeleteAligned>(Next.DeleteAligned, "_ZdlPvSt11align_val_t", &::operator delete,
                                  [](void* Pointer, align_val_t) noexcept { free(Pointer); });
    StoreOperator<TDeleteAligned>(
        Next.DeleteArrayAligned, "_ZdaPvSt11align_val_t", &::operator delete[],
        [](void* Pointer, align_val_t Alignment) noexcept { ::operator delete(Pointer, Alignment); });
    StoreOperator<TDeleteSizedAligned>(
        Next.DeleteSizedAligned, "_ZdlPvmSt11align_val_t", &::operator delete,
        [](void* Pointer, size_t, align_val_t Alignment) noexcept { ::operator delete(Pointer, Alignment); });
    StoreOperator<TDeleteSizedAligned>(
        Next.DeleteArraySizedAligned, "_ZdaPvmSt11align_val_t", &::operator delete[],
        [](void* Pointer, size_t, align_val_t Alignment) noexcept { ::operator delete[](Pointer, Alignment); });
    StoreOperator<TDeleteAlignedNothrow>(
        Next.DeleteAlignedNothrow, "_ZdlPvSt11align_val_tRKSt9nothrow_t", &::operator delete,
        [](void* Pointer, align_val_t Alignment, const nothrow_t&) noexcept { ::operator delete(Pointer, Alignment); });
    StoreOperator<TDeleteAlignedNothrow>(Next.DeleteArrayAlignedNothrow, "_ZdaPvSt11align_val_tRKSt9nothrow_t",
                                         &::operator delete[],
                                         [](void* Pointer, align_val_t Alignment, const nothrow_t&) noexcept {
                                             ::operator delete[](Pointer, Alignment);
                                         });
}

} // namespace

void* operator new(std::size_t Size) {
    return Forward.New.load(std::memory_order_relaxed)(Size);
}
void* operator new[](std::size_t Size) {
    return Forward.NewArray.load(std::memory_order_relaxed)(Size);
}
void* operator new(std::size_t Size, const std::nothrow_t& Tag) noexcept {
    return Forward.NewNothrow.load(std::memory_order_relaxed)(Size, Tag);
}
void* operator new[](std::size_t Size, const std::nothrow_t& Tag) noexcept {
    return Forward.NewArrayNothrow.load(std::memory_order_relaxed)(Size, Tag);
}
void* operator new(std::size_t Size, std::align_val_t Alignment) {
    return Forward.NewAligned.load(std::memory_order_relaxed)(Size, Alignment);
}
void* operator new[](std::size_t Size, std::align_val_t Alignment) {
    return Forward.NewArrayAligned.load(std::memory_order_relaxed)(Size, Alignment);
}
void* operator new(std::size_t Size, std::align_val_t Alignment, const std::nothrow_t& Tag) noexcept {
    return Forward.NewAlignedNothrow.load(std::memory_order_relaxed)(Size, Alignment, Tag);
}
void* operator new[](std::size_t Size, std::align_val_t Alignment, const std::nothrow_t& Tag) noexcept {
    return Forward.NewArrayAlignedNothrow.load(std::memory_order_relaxed)(Size, Alignment, Tag);
}

void operator delete(void* Pointer) noexcept {
    Forward.Delete.load(std::memory_order_relaxed)(Pointer);
}
void operator delete[](void* Pointer) noexcept {
    Forward.DeleteArray.load(std::memory_order_relaxed)(Pointer);
}
void operator delete(void* Pointer, std::size_t Size) noexcept {
    Forward.DeleteSized.load(std::memory_order_relaxed)(Pointer, Size);
}
void operator delete[](void* Pointer, std::size_t Size) noexcept {
    Forward.DeleteArraySized.load(std::memory_order_relaxed)(Pointer, Size);
}
void operator delete(void* Pointer, const std::nothrow_t& Tag) noexcept {
    Forward.DeleteNothrow.load(std::memory_order_relaxed)(Pointer, Tag);
}
void operator delete[](void* Pointer, const std::nothrow_t& Tag) noexcept {
    Forward.DeleteArrayNothrow.load(std::memory_order_relaxed)(Pointer, Tag);
}
void operator delete(void* Pointer, std::align_val_t Alignment) noexcept {
    Forward.DeleteAligned.load(std::memory_order_relaxed)(Pointer, Alignment);
}
void operator delete[](void* Pointer, std::align_val_t Alignment) noexcept {
    Forward.DeleteArrayAligned.load(std::memory_order_relaxed)(Pointer, Alignment);
}
void operator delete(void* Pointer, std::size_t Size, std::align_val_t Alignment) noexcept {
    Forward.DeleteSizedAligned.load(std::memory_order_relaxed)(Pointer, Size, Alignment);
}
void operator delete[](void* Pointer, std::size_t Size, std::align_val_t Alignment) noexcept {
    Forward.DeleteArraySizedAligned.load(std::memory_order_relaxed)(Pointer, Size, Alignment);
}
void operator delete(void* Pointer, std::align_val_t Alignment, const std::nothrow_t& Tag) noexcept {
    Forward.DeleteAlignedNothrow.load(std::memory_order_relaxed)(Pointer, Alignment, Tag);
}
void operator delete[](void* Pointer, std::align_val_t Alignment, const std::nothrow_t& Tag) noexcept {
    Forward.DeleteArrayAlignedNothrow.load(std::memory_order_relaxed)(Pointer, Alignment, Tag);
}

#endif
