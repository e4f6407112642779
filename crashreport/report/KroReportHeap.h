#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>

// The report's own heap. While a report is made the other threads are paused, and one of them may be paused inside
// the program's allocator (the C library's, or one such as jemalloc) holding its lock; the reporting thread must then
// not wait for that lock. So, inside a TReportHeapScope, the thread's allocations come from this heap instead: address
// space of its own (reserved at start-up, more mapped straight from the system when a report needs it), handed out
// without any lock, and never returned to the allocator. Memory of the allocator that is freed inside a scope is left
// alone (freeing it could wait for the lock); memory of this heap may be freed anywhere, by any thread.
//
// The program's allocation functions reach this heap only where the reporter's start-up hook takes the place of the
// malloc family and the C++ operators new and delete (crashreport/install/KroInterposeHeap.cpp; programs built with
// the sanitizers keep the sanitizers'). They also serve from it the few blocks the loader allocates while they look
// the allocator up. Once the heap has been used, those functions ask InReportHeapScope and ReportHeapOwns on every
// call of the process, so both are inline.

namespace KroReportHeapState {
// Whether the calling thread's allocations go to this heap: initial-exec and without a constructor, so that reading it
// is one load (no thread_local wrapper, no call into the loader).
extern __thread bool InScope __attribute__((tls_model("initial-exec")));
// Bounds of every segment: most pointers freed are another allocator's, and most lie outside them.
extern std::atomic<std::uintptr_t> Lowest;
extern std::atomic<std::uintptr_t> Highest;
// Whether a pointer within the bounds lies in one of the segments.
bool OwnsWithinBounds(std::uintptr_t Address) noexcept;
} // namespace KroReportHeapState

// Reserves the heap's first part of address space (start-up): what the report of a large program needs, or less when
// the process's address space is limited. False when not even a little can be had. Whatever the start-up got, the heap
// grows when a report needs more, as far as the address space allows; an allocation fails only when it cannot.
bool ReserveReportHeap() noexcept;
// The address space the heap holds now.
std::size_t ReportHeapReserved() noexcept;

// Whether the calling thread's allocations go to this heap now.
inline bool InReportHeapScope() noexcept {
    return KroReportHeapState::InScope;
}

// Runs Hook when the heap is first used: on the first thread that enters a TReportHeapScope or takes a block from the
// heap (on each of them, when several come at once, before it goes on), or at once when that has already happened.
// Until then no block of the heap is about and no thread allocates from it, so the program's allocation functions
// hand every call straight on to the next allocator; the hook makes them ask InReportHeapScope and ReportHeapOwns from
// then on. It runs on the report's path, may run more than once, and must neither allocate nor wait.
void OnReportHeapFirstUse(void (*Hook)() noexcept) noexcept;

void* ReportHeapAllocate(std::size_t Size, std::size_t Alignment = 16) noexcept;
// Whether a pointer lies outside the bounds of every segment, and so certainly is not the heap's: the cheap first
// test of ReportHeapOwns, which most pointers pass.
inline bool OutsideReportHeap(const void* Pointer) noexcept {
    using namespace KroReportHeapState;
    const auto Address = reinterpret_cast<std::uintptr_t>(Pointer);
    return Address < Lowest.load(std::memory_order_relaxed) || Address >= Highest.load(std::memory_order_relaxed);
}
inline bool ReportHeapOwns(const void* Pointer) noexcept {
    return !OutsideReportHeap(Pointer) &&
           KroReportHeapState::OwnsWithinBounds(reinterpret_cast<std::uintptr_t>(Pointer));
}
void ReportHeapFree(void* Pointer) noexcept;
// The usable size of a block of this heap.
std::size_t ReportHeapBlockSize(const void* Pointer) noexcept;

// Routes the calling thread's allocations to the report heap while it lives (scopes nest).
class TReportHeapScope final {
public:
    TReportHeapScope() noexcept;
    ~TReportHeapScope();
    TReportHeapScope(const TReportHeapScope&) = delete;
    TReportHeapScope& operator=(const TReportHeapScope&) = delete;

private:
    bool Previous;
};
