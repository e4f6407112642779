#pragma once

#include <cstddef>
#include <cstdint>

// The calls a thread stood in at one moment, newest first, recorded while they were still on its stack: once a
// handler has caught an exception, the handler's own calls stand where the thrower's stood.

struct TRecordedFrame {
    std::uintptr_t Address = 0; // the frame's return address (for the first frame, where the recording was asked for)
    std::uintptr_t Stack = 0;   // the frame's stack pointer at its call: its return address lay just below
};

// What the unwind tables need to go on from a frame: where its code goes on, its stack pointer there and the
// registers a call keeps, as the frame sees them.
struct TFrameRegisters {
    std::uintptr_t Address = 0; // 0: none
    std::uintptr_t Stack = 0;
    std::uint64_t Rbx = 0, Rbp = 0, R12 = 0, R13 = 0, R14 = 0, R15 = 0;
};

inline constexpr std::size_t MaxRecordedFrames = 128;

struct TRecordedPath {
    std::uint32_t Count = 0;
    bool Complete = false; // reached the outermost call; otherwise the calls above the last frame are not recorded
    TRecordedFrame Frames[MaxRecordedFrames];
    // Filled by JoinLivePath: the frames from LiveFrom on (the whole path when it is 0) still stand on the thread's
    // stack as they stood at the throw, and the unwind tables lead from Live, the registers of frame LiveFrom, through
    // them and the calls above them to the thread's start. Live.Address is 0 when the live stack was not found to
    // hold them.
    std::uint32_t LiveFrom = 0;
    TFrameRegisters Live;
};

// Records the calling thread's calls from the frame that Address returns into, outward, through the C++ runtime's own
// unwinder (the one a throw uses, reading the same tables). Allocates nothing; like a throw, it may wait for the
// loader's lock, so it belongs where the program runs, never on the report path. Path.Count is 0 when no frame of the
// calling thread returns to Address.
void RecordCallPath(std::uintptr_t Address, TRecordedPath& Path) noexcept;

// Looks on the calling thread's live stack for the recorded calls: when nothing caught the exception, the thrower's
// frames still stand there, all of them; when a handler caught it (or the runtime stopped at a function that lets
// nothing through), the frames above the one that caught stand as they were. Sets Path.LiveFrom and Path.Live for
// the first recorded frame from which the live stack goes on as recorded. Like RecordCallPath, it belongs where the
// program runs.
void JoinLivePath(TRecordedPath& Path) noexcept;
