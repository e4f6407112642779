#include "KroRecordedPath.h"

#include <unwind.h>

namespace {

struct TRecording {
    std::uintptr_t From = 0;
    bool Started = false;
    bool Ended = false;
    TRecordedPath* Path = nullptr;
};

_Unwind_Reason_Code RecordFrame(_Unwind_Context* Context, void* Argument) {
    TRecording& Recording = *static_cast<TRecording*>(Argument);
    const auto Address = static_cast<std::uintptr_t>(_Unwind_GetIP(Context));
    // Past the outermost call (the program's or the thread's start, whose return address is undefined) the runtime
    // hands over one more frame, without an address. At a frame without unwind tables it just stops.
    if (Address == 0) {
        Recording.Ended = Recording.Started;
        return _URC_END_OF_STACK;
    }
    // The frames of the recording itself (and of whoever asked for it) come first.
    if (!Recording.Started) {
        if (Address != Recording.From)
            return _URC_NO_REASON;
        Recording.Started = true;
    }
    TRecordedPath& Path = *Recording.Path;
    if (Path.Count == MaxRecordedFrames)
        return _URC_NORMAL_STOP;
    Path.Frames[Path.Count++] = TRecordedFrame{Address, static_cast<std::uintptr_t>(_Unwind_GetCFA(Context))};
    return _URC_NO_REASON;
}

// The registers DWARF numbers 3 (rbx), 6 (rbp) and 12 to 15: those a call keeps, which the runtime's unwinder
// restores frame by frame.
TFrameRegisters RegistersOf(_Unwind_Context* Context, std::uintptr_t Address, std::uintptr_t Stack) {
    TFrameRegisters Registers;
    Registers.Address = Address;
    Registers.Stack = Stack;
    Registers.Rbx = _Unwind_GetGR(Context, 3);
    Registers.Rbp = _Unwind_GetGR(Context, 6);
    Registers.R12 = _Unwind_GetGR(Context, 12);
    Registers.R13 = _Unwind_GetGR(Context, 13);
    Registers.R14 = _Unwind_GetGR(Context, 14);
    Registers.R15 = _Unwind_GetGR(Context, 15);
    return Registers;
}

struct TJoining {
    TRecordedPath* Path = nullptr;
    std::uint32_t Next = 0; // the first recorded frame whose stack lies at or above the live frame's
    // The live frame before was the one that caught: the next one must be the recorded frame Expected.
    bool CaughtBefore = false;
    std::uint32_t Expected = 0;
};

_Unwind_Reason_Code JoinFrame(_Unwind_Context* Context, void* Argument) {
    TJoining& Joining = *static_cast<TJoining*>(Argument);
    TRecordedPath& Path = *Joining.Path;
    const auto Address = static_cast<std::uintptr_t>(_Unwind_GetIP(Context));
    // As in the recording: the frame's stack pointer at its call, which is where its callee's frame began.
    const auto Stack = static_cast<std::uintptr_t>(_Unwind_GetCFA(Context));
    if (Address == 0)
        return _URC_END_OF_STACK;
    if (Joining.CaughtBefore) {
        Joining.CaughtBefore = false;
        // Above the frame that caught, the recorded calls go on unchanged. (A frame that only happens to lie where a
        // recorded one lay is followed by another one.)
        if (Joining.Expected == Path.Count ||
            (Path.Frames[Joining.Expected].Address == Address && Path.Frames[Joining.Expected].Stack == Stack)) {
            Path.LiveFrom = Joining.Expected;
            Path.Live = RegistersOf(Context, Address, Stack);
            return _URC_NORMAL_STOP;
        }
    }
    while (Joining.Next < Path.Count && Path.Frames[Joining.Next].Stack < Stack)
        ++Joining.Next;
    if (Joining.Next == Path.Count)
        return _URC_NORMAL_STOP; // above every recorded frame: the live calls never met them
    const TRecordedFrame& Frame = Path.Frames[Joining.Next];
    if (Frame.Stack != Stack)
        return _URC_NO_REASON;
    if (Frame.Address == Address) {
        // The recorded frame stands as it stood: nothing unwound it, nor the frames above it.
        Path.LiveFrom = Joining.Next;
        Path.Live = RegistersOf(Context, Address, Stack);
        return _URC_NORMAL_STOP;
    }
    // The frame went on elsewhere: it caught the exception.
    Joining.CaughtBefore = true;
    Joining.Expected = Joining.Next + 1;
    return _URC_NO_REASON;
}

} // namespace

void RecordCallPath(std::uintptr_t Address, TRecordedPath& Path) noexcept {
    Path.Count = 0;
    Path.Complete = false;
    Path.LiveFrom = 0;
    Path.Live = TFrameRegisters{};
    TRecording Recording;
    Recording.From = Address;
    Recording.Path = &Path;
    _Unwind_Backtrace(&RecordFrame, &Recording);
    Path.Complete = Recording.Ended;
}

void JoinLivePath(TRecordedPath& Path) noexcept {
    Path.LiveFrom = 0;
    Path.Live = TFrameRegisters{};
    if (Path.Count == 0)
        return;
    TJoining Joining;
    Joining.Path = &Path;
    _Unwind_Backtrace(&JoinFrame, &Joining);
}
