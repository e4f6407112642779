/*
 * Turns the kept stack items into the report text. FillFinalOutput walks the items from the crash
 * back to the oldest call and picks each item's final address and function. It fills in the
 * module, unit, line and inlined functions from the module's map, and sets the request's function
 * entry and highlight address from the newest item. ComposeResult reads those filled fields, so it
 * has to run afterwards. It lists items newest first, lines up the columns, puts the cut line
 * before the thread's creator and passes the printed entries back through the request.
 */
#include "KroStackTracer.h"

#include "KroStrings.h"
#include "KroUnmangle.h"

namespace {

// User-space addresses of x86-64 have 47 bits: 12 hexadecimal digits keep the column straight.
constexpr std::ptrdiff_t AddressDigits = 12;

std::string HexAddress(std::uintptr_t Address) {
    return PadToLength(Int64ToHexText(Address), AddressDigits, '0');
}

// A compiler's symbol name as a report shows it.
std::string ReadableName(std::string Name) {
    std::string Unit;
    // Only names with the compiler's "_Z" prefix go to the unmangler, and the unit it gives back
    // is dropped. Any other name is returned unchanged.
    if (Name.rfind("_Z", 0) == 0)
        UnmangleName(Name, Unit);
    return Name;
}

} // namespace

void TStackTracer::FillFinalOutput() {
    bool FirstFilled = true;
    bool ExamineNext = false;
    // Counts down from the last item (the crash) to item 0, so the first kept item met is the
    // newest call.
    for (std::size_t I = Items.size(); I-- > 0;) {
        TStackItem& Item = Items[I];
        if (Item.Removed)
            continue;
        std::int32_t Function = -1;
        const TStackLink* Through = nullptr;
        // The first caller link with an approved function wins. A certain item may also take a
        // location link (no item) that names a function and a call site, even when that function
        // is not approved.
        for (const TStackLink& Link : Item.Callers.Links)
            if (FunctionApproved(Link.Function) ||
                (Item.Certain && Link.Item < 0 && Link.Function >= 0 && Link.CallSite != 0)) {
                Through = &Link;
                Function = Link.Function;
                break;
            }
        if (Through != nullptr) {
            Item.FinalAddress = Through->CallSite;
            Item.FunctionName = ReadableName(Functions[Function].Name);
            Item.FunctionStart = Functions[Function].Info.Start;
        } else {
            // No function is named on this path. The address still comes, in this order, from the
            // first caller link with a call site, then the best callee link's call site, then the
            // item's own address.
            const TStackLink* WithSite = nullptr;
            for (const TStackLink& Link : Item.Callers.Links)
                if (Link.CallSite != 0) {
                    WithSite = &Link;
                    break;
                }
            if (WithSite != nullptr)
                Item.FinalAddress = WithSite->CallSite;
            else if (Item.Callees.Best >= 0)
                Item.FinalAddress = Item.Callees.Links[static_cast<std::size_t>(Item.Callees.Best)].CallSite;
            else
                Item.FinalAddress = Item.Address;
        }

        // Only the newest kept item sets the request's entry and highlight. Function stays -1 when
        // no link was taken, so the entry is then 0.
        if (FirstFilled) {
            FirstFilled = false;
            if (Request.FunctionEntry != nullptr)
                *Request.FunctionEntry = Function >= 0 ? Functions[Function].Info.Start : 0;
            if (Request.HighlightAddress != nullptr)
                *Request.HighlightAddress = Item.FinalAddress;
            // A crash in unreadable memory: the function worth listing is the one that called there.
            ExamineNext = Function >= 0 && Functions[Function].Pseudo() && Functions[Function].Info.Start != 0 &&
                          Request.HasExceptionAddress;
        } else if (ExamineNext) {
            // Only the very next kept item, the caller, is examined. If its function has an
            // external branch to the exception address, the entry and highlight move to that
            // function's start and that branch's start. Otherwise the crash item's values stand.
            ExamineNext = false;
            if (Function >= 0)
                for (const TTraceBranch& Branch : Functions[Function].Info.External)
                    if (Branch.Target == ExceptionAddress) {
                        if (Request.FunctionEntry != nullptr)
                            *Request.FunctionEntry = Functions[Function].Info.Start;
                        if (Request.HighlightAddress != nullptr)
                            *Request.HighlightAddress = Branch.Start;
                        break;
                    }
        }

        Item.ModuleName = Item.Module >= 0 ? Modules[Item.Module].FileName : "???";
        if (Item.Module >= 0 && Modules[Item.Module].Map != nullptr) {
            const TTraceMap& Map = *Modules[Item.Module].Map;
            Item.UnitName = Map.UnitOf(Item.FinalAddress);
            Item.Line = Map.LineOf(Item.FinalAddress);
            std::string Name;
            std::uintptr_t Start = 0;
            // A name taken from a link is kept; the map's public symbol only fills an item that
            // has no name yet.
            if (Item.FunctionName.empty() && Map.PublicOf(Item.FinalAddress, Name, Start)) {
                Item.FunctionName = ReadableName(Name);
                Item.FunctionStart = Start;
            }
            // Code the compiler inlined names the functions it came from, as a debugger lists them.
            Item.Inlined = Map.InlinedAt(Item.FinalAddress);
        }
        // A function the module keeps to itself has no name to give: the module and the address in its file, as
        // addr2line takes it. (A frame without a function in a module with a map is chance, unless it is certain.)
        if (Item.Module >= 0 && Item.FunctionName.empty() &&
            (Item.Certain || (Function >= 0 && Modules[Item.Module].Map == nullptr)))
            Item.FunctionName =
                Item.ModuleName + "+0x" + Int64ToHexText(Item.FinalAddress - Modules[Item.Module].LoadBias);
    }
}

std::string TStackTracer::ComposeResult(const char* Cut) const {
    std::vector<const TStackItem*> Listed;
    bool LineListed = false;
    for (std::size_t I = Items.size(); I-- > 0;) {
        const TStackItem& Item = Items[I];
        if (!GivesLine(Item))
            continue;
        // Items without a source line are dropped only after one with a line has been listed. So
        // the newest frames, down to and including the first one with a line, are never dropped by
        // this rule.
        if (Request.HideWithoutLines && Item.Line == 0 && LineListed)
            continue;
        LineListed |= Item.Line != 0;
        Listed.push_back(&Item);
    }
    // Each listed item gives a line for every function inlined at its address, innermost first, then its own; the
    // columns are as wide as the widest of all listed, printed or not.
    std::vector<TStackTraceEntry> All;
    std::vector<bool> Printed;
    std::uintptr_t Previous = 0;
    // The thread's creator (the first item, listed last) stands below the cut, which ends the thread's own calls.
    const TStackItem* Creator = HasCreator ? &Items.front() : nullptr;
    // SIZE_MAX means the creator is not listed, and the cut then falls after the last line.
    std::size_t CreatorFrom = SIZE_MAX;
    for (const TStackItem* Item : Listed) {
        if (Item == Creator)
            CreatorFrom = All.size();
        // An item at the same final address as the previously listed one still counts for the
        // column widths but is not printed, so the repeat yields no second line. The first listed
        // item never counts as repeated.
        const bool Repeated = !All.empty() && Item->FinalAddress == Previous;
        Previous = Item->FinalAddress;
        for (const TTraceInlined& Inlined : Item->Inlined) {
            All.push_back(TStackTraceEntry{Item->FinalAddress, 0, Item->ModuleName, Inlined.UnitName, Inlined.Line,
                                           Inlined.FunctionName, true});
            Printed.push_back(!Repeated);
        }
        All.push_back(TStackTraceEntry{Item->FinalAddress, Item->FunctionStart, Item->ModuleName, Item->UnitName,
                                       Item->Line, Item->FunctionName, false});
        Printed.push_back(!Repeated);
    }
    // With relative offsets, an entry prints its function start followed by "+offset" instead of
    // its address. A start at or above the address gives no offset.
    auto HasOffset = [&](const TStackTraceEntry& Entry) {
        return Request.ShowRelativeOffsets && Entry.FunctionStart != 0 && Entry.FunctionStart < Entry.Address;
    };
    std::size_t OffsetWidth = 0, ModuleWidth = 0, UnitWidth = 0, LineWidth = 0;
    for (const TStackTraceEntry& Entry : All) {
        if (HasOffset(Entry))
            OffsetWidth = std::max(OffsetWidth, Int64ToHexText(Entry.Address - Entry.FunctionStart).size() + 2);
        ModuleWidth = std::max(ModuleWidth, Entry.ModuleName.size() + 1);
        UnitWidth = std::max(UnitWidth, Entry.UnitName.size() + 1);
        // The extra 1 in each width is the gap after the column. An entry without a line counts as
        // 0 digits plus that gap.
        LineWidth = std::max(LineWidth, (Entry.Line != 0 ? IntToText(Entry.Line).size() : 0) + 1);
    }
    std::vector<TStackTraceEntry> Lines;
    std::size_t CutBefore = SIZE_MAX;
    for (std::size_t I = 0; I < All.size(); ++I) {
        // The cut is counted in printed lines. It therefore points at the first printed line from
        // the creator on, even when the creator's first entry is an unprinted repeat.
        if (I == CreatorFrom)
            CutBefore = Lines.size();
        if (Printed[I])
            Lines.push_back(std::move(All[I]));
    }
    if (CutBefore == SIZE_MAX)
        CutBefore = Lines.size();

    std::string Text;
    for (std::size_t I = 0; I <= Lines.size(); ++I) {
        if (I == CutBefore && Cut != nullptr) {
            if (!Text.empty())
                Text += "\r\n";
            Text += Cut;
        }
        if (I == Lines.size())
            break;
        const TStackTraceEntry& Entry = Lines[I];
        if (!Text.empty())
            Text += "\r\n";
        Text += HexAddress(HasOffset(Entry) ? Entry.FunctionStart : Entry.Address);
        Text += ' ';
        // When no entry has an offset, the whole offset column is left out rather than filled with
        // zeros.
        if (OffsetWidth > 0) {
            const std::uintptr_t Offset = HasOffset(Entry) ? Entry.Address - Entry.FunctionStart : 0;
            Text += '+';
            Text += PadToLength(Int64ToHexText(Offset), static_cast<std::ptrdiff_t>(OffsetWidth) - 2, '0');
            Text += ' ';
        }
        Text += PadToLength(Entry.ModuleName, -static_cast<std::ptrdiff_t>(ModuleWidth), ' ');
        Text += PadToLength(Entry.UnitName, -static_cast<std::ptrdiff_t>(UnitWidth), ' ');
        Text += PadToLength(Entry.Line != 0 ? IntToText(Entry.Line) : std::string(),
                            static_cast<std::ptrdiff_t>(LineWidth) - 1, ' ');
        Text += ' ';
        Text += Entry.FunctionName;
    }
    // The entries go to the request only after the text has been built from them, because they are
    // moved out here.
    if (Request.Entries != nullptr)
        *Request.Entries = std::move(Lines);
    return Text;
}
