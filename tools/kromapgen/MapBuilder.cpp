/*
 * Builds a program's packed crash map from its ELF symbols and, when present, its DWARF line
 * locations. GenerateMap reads both, then calls AddFiledFunctions to give code that has no lines
 * the source file its local symbol is filed under. It then calls BuildMapContent, which turns
 * addresses into int32 offsets from CodeStart, merges contiguous ranges of one base-named unit
 * into segments, and lists publics and renumbered inline tables for PackMap. AddFiledFunctions
 * edits Locations in place, appending file names and rewriting Outermost and Inlined, so it must
 * run before BuildMapContent reads them.
 */
#include "MapBuilder.h"

#include "ObjectLineTables.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <iterator>
#include <unordered_map>

namespace {

// Returns the text after the last slash: a path without a slash comes back whole, and one ending
// in a slash gives an empty name.
std::string BaseName(const std::string& Path) {
    const std::size_t Slash = Path.rfind('/');
    return Slash == std::string::npos ? Path : Path.substr(Slash + 1);
}

// Returns the symbol addresses in Program.Symbols order, which ReadProgramSymbols leaves sorted
// with one symbol per address.
std::vector<std::uint64_t> FunctionStarts(const TProgramSymbols& Program) {
    std::vector<std::uint64_t> Starts;
    Starts.reserve(Program.Symbols.size());
    for (const TCodeSymbol& Symbol : Program.Symbols)
        Starts.push_back(Symbol.Address);
    return Starts;
}

// The 64-bit difference is narrowed to int32, which holds for addresses inside the code because
// GenerateMap rejects code over 0x7FFFFFFF bytes. E.g. 0x401234 with CodeStart 0x401000 gives
// 0x234.
std::int32_t OffsetOf(std::uint64_t Address, std::uint64_t CodeStart) {
    return static_cast<std::int32_t>(Address - CodeStart);
}

// Indexes of a table's entries, the most used first, so that the common ones take the fewest bytes.
class TUseOrder final {
public:
    // One counter per entry; Use requires Index < Size.
    explicit TUseOrder(std::size_t Size) : Uses(Size, 0) {}
    void Use(std::uint32_t Index) { ++Uses[Index]; }
    // Old index -> new index, and the entries in their new order.
    std::vector<std::uint32_t> Order(const std::vector<std::string>& Entries, std::vector<std::string>& Ordered) const {
        // Unused entries are dropped from Ordered and keep 0 in the returned map, so callers may
        // look up only used indexes. stable_sort keeps ties in old index order. E.g. uses {2,0,5}
        // give ByUse {2,0}, NewIndex {1,0,0} and Ordered {E2,E0}.
        std::vector<std::uint32_t> ByUse;
        for (std::uint32_t I = 0; I < Uses.size(); ++I)
            if (Uses[I] > 0)
                ByUse.push_back(I);
        std::stable_sort(ByUse.begin(), ByUse.end(),
                         [this](std::uint32_t A, std::uint32_t B) { return Uses[A] > Uses[B]; });
        std::vector<std::uint32_t> NewIndex(Uses.size(), 0);
        Ordered.clear();
        for (const std::uint32_t I : ByUse) {
            NewIndex[I] = static_cast<std::uint32_t>(Ordered.size());
            Ordered.push_back(Entries[I]);
        }
        return NewIndex;
    }

private:
    std::vector<std::size_t> Uses;
};

// With no inlined calls everything stays empty, including the rows.
TPackedMapContent::TInlines BuildInlines(const TProgramSymbols& Program, const TDwarfLocations& Locations,
                                         const std::vector<std::string>& FileUnits) {
    TPackedMapContent::TInlines Inlines;
    if (Locations.Calls.empty())
        return Inlines;
    // Files of one name in different folders are one unit to a report.
    std::vector<std::string> Units;
    std::vector<std::uint32_t> UnitOfFile(FileUnits.size(), 0);
    {
        std::unordered_map<std::string, std::uint32_t> Known;
        for (std::size_t I = 0; I < FileUnits.size(); ++I) {
            // try_emplace keeps the index of the first file with a given base name. E.g. FileUnits
            // {a.c, b.c, a.c} give Units {a.c, b.c} and UnitOfFile {0,1,0}.
            const auto [At, Added] = Known.try_emplace(FileUnits[I], static_cast<std::uint32_t>(Units.size()));
            if (Added)
                Units.push_back(FileUnits[I]);
            UnitOfFile[I] = At->second;
        }
    }
    // A row wherever the line of inlined code changes; stretches between the calls take no rows of their own.
    struct TRow final {
        std::uint64_t Start;
        std::uint32_t Unit;
        std::int32_t Line;
    };
    std::vector<TRow> Rows;
    for (const TLocatedRange& L : Locations.Inlined) {
        const std::uint32_t Unit = UnitOfFile[L.File];
        // Of consecutive ranges with the same unit and line, only the first gives a row, at its
        // own start.
        if (Rows.empty() || Rows.back().Unit != Unit || Rows.back().Line != L.Line)
            Rows.push_back(TRow{L.Start, Unit, L.Line});
    }
    TUseOrder FunctionUse(Locations.FunctionNames.size());
    TUseOrder UnitUse(Units.size());
    // Functions are counted only from calls, but units are counted from both calls and rows, so a
    // unit seen only in rows still gets an index.
    for (const TInlinedCall& C : Locations.Calls) {
        FunctionUse.Use(C.Function);
        UnitUse.Use(UnitOfFile[C.File]);
    }
    for (const TRow& R : Rows)
        UnitUse.Use(R.Unit);
    // Functions and units that no call or row uses are left out of Inlines and are never looked up
    // in the maps.
    const std::vector<std::uint32_t> NewFunction = FunctionUse.Order(Locations.FunctionNames, Inlines.Functions);
    const std::vector<std::uint32_t> NewUnit = UnitUse.Order(Units, Inlines.Units);
    Inlines.Calls.reserve(Locations.Calls.size());
    // Calls keep their input order, with the length in bytes as End - Start and the indexes
    // renumbered by use.
    for (const TInlinedCall& C : Locations.Calls)
        Inlines.Calls.push_back(TPackedMapContent::TInlineCall{
            OffsetOf(C.Start, Program.CodeStart), static_cast<std::int32_t>(C.End - C.Start), C.Depth,
            NewFunction[C.Function], NewUnit[UnitOfFile[C.File]], C.Line});
    Inlines.Rows.reserve(Rows.size());
    for (const TRow& R : Rows)
        Inlines.Rows.push_back(
            TPackedMapContent::TInlineRow{OffsetOf(R.Start, Program.CodeStart), NewUnit[R.Unit], R.Line});
    return Inlines;
}

// "a.o", "a.o and b.o", "a.o, b.o, c.o and 2 more objects": few enough to read in a build's output.
std::string NamedObjects(const std::vector<std::string>& Objects) {
    // Four objects are all named, rather than three plus "1 more objects"; five or more list
    // three. E.g. five give "a.o, b.o, c.o and 2 more objects".
    constexpr std::size_t Named = 3;
    std::string Text;
    const std::size_t Listed = Objects.size() <= Named + 1 ? Objects.size() : Named;
    for (std::size_t I = 0; I < Listed; ++I) {
        if (I > 0)
            Text += I + 1 == Objects.size() ? " and " : ", ";
        Text += Objects[I];
    }
    if (Listed < Objects.size())
        Text += " and " + std::to_string(Objects.size() - Listed) + " more objects";
    return Text;
}

} // namespace

TPackedMapContent BuildMapContent(const TProgramSymbols& Program, const TDwarfLocations& Locations) {
    TPackedMapContent Content;
    // Because units are base names, segments and inline tables treat same-named files in different
    // folders as one unit.
    std::vector<std::string> Units(Locations.FileNames.size());
    for (std::size_t I = 0; I < Locations.FileNames.size(); ++I)
        Units[I] = BaseName(Locations.FileNames[I]);

    std::uint64_t SegmentEnd = 0;
    const std::string* SegmentUnit = nullptr;
    for (const TLocatedRange& L : Locations.Outermost) {
        static const std::string NoUnit;
        // A file index out of range gets an empty unit. It is a static so that SegmentUnit can
        // still point at it after this iteration ends.
        const std::string& Unit = L.File < Units.size() ? Units[L.File] : NoUnit;
        // A range joins the last segment only if it starts exactly at the previous end and has the
        // same unit name. E.g. [0x10,0x20) and [0x20,0x28) of a.c give one segment of length 0x18.
        // A gap or a new unit starts a new segment.
        const bool Continues = !Content.Segments.empty() && L.Start == SegmentEnd && *SegmentUnit == Unit;
        if (Continues) {
            Content.Segments.back().Length += static_cast<std::int32_t>(L.End - L.Start);
        } else {
            Content.Segments.push_back(TPackedMapContent::TSegment{OffsetOf(L.Start, Program.CodeStart),
                                                                   static_cast<std::int32_t>(L.End - L.Start), Unit});
            // The unit is compared by string, not by file index, so files sharing a base name
            // merge into one segment.
            SegmentUnit = &Unit;
        }
        SegmentEnd = L.End;
        // A segment starts with a line entry of its own, so no lookup reads a line across a unit boundary.
        if (!Continues || Content.Lines.back().LineNumber != L.Line)
            Content.Lines.push_back(TPackedMapContent::TLine{L.Line, OffsetOf(L.Start, Program.CodeStart)});
    }

    // One public per symbol, in the sorted, one-per-address order of Program.Symbols.
    Content.Publics.reserve(Program.Symbols.size());
    for (const TCodeSymbol& S : Program.Symbols)
        Content.Publics.push_back(TPackedMapContent::TPublic{S.Name, OffsetOf(S.Address, Program.CodeStart)});
    // An entry point outside [CodeStart, CodeEnd) leaves EntryPoint at its default.
    if (Program.Entry >= Program.CodeStart && Program.Entry < Program.CodeEnd)
        Content.EntryPoint = OffsetOf(Program.Entry, Program.CodeStart);
    Content.Inlines = BuildInlines(Program, Locations, Units);
    return Content;
}

void AddFiledFunctions(const TProgramSymbols& Program, TDwarfLocations& Locations) {
    std::vector<TLocatedRange> Fill;
    Fill.reserve(Program.FiledFunctions.size());
    // The file of each filed function by its address.
    std::unordered_map<std::uint64_t, std::uint32_t> FileAt;
    for (const TFiledFunction& F : Program.FiledFunctions) {
        // Like the symbol lookup of addr2line, the function reaches to the next symbol, over any padding.
        const auto Next = std::upper_bound(Program.Symbols.begin(), Program.Symbols.end(), F.Address,
                                           [](std::uint64_t A, const TCodeSymbol& S) { return A < S.Address; });
        const std::uint64_t End = Next == Program.Symbols.end() ? Program.CodeEnd : Next->Address;
        // The index is taken before the push_back below, so Fill and FileAt name the entry about
        // to be added.
        const auto File = static_cast<std::uint32_t>(Locations.FileNames.size());
        Fill.push_back(TLocatedRange{F.Address, End, File, 0});
        // For an address listed twice, try_emplace keeps the first file, but each duplicate still
        // adds its own range and file name.
        FileAt.try_emplace(F.Address, File);
        Locations.FileNames.push_back(F.File);
    }
    // SymbolTableFile ranges are removed before FillLocationGaps runs, while NoLocationFile ranges
    // stay in Outermost until it returns.
    std::erase_if(Locations.Outermost, [](const TLocatedRange& L) { return L.File == SymbolTableFile; });
    FillLocationGaps(Locations.Outermost, std::move(Fill));
    std::erase_if(Locations.Outermost, [](const TLocatedRange& L) { return L.File == NoLocationFile; });

    std::vector<TLocatedRange> Inlined;
    Inlined.reserve(Locations.Inlined.size());
    for (const TLocatedRange& L : Locations.Inlined) {
        if (L.File != SymbolTableFile) {
            Inlined.push_back(L);
            continue;
        }
        // Piece by piece of the symbols that hold the code.
        for (std::uint64_t At = L.Start; At < L.End;) {
            const auto Next = std::upper_bound(Program.Symbols.begin(), Program.Symbols.end(), At,
                                               [](std::uint64_t A, const TCodeSymbol& S) { return A < S.Address; });
            const std::uint64_t To = Next == Program.Symbols.end() ? L.End : std::min(L.End, Next->Address);
            // Code before the first symbol, or under a symbol that is not a filed function, gets
            // Locations.NoFile.
            std::uint32_t File = Locations.NoFile;
            if (Next != Program.Symbols.begin()) {
                const auto Filed = FileAt.find(std::prev(Next)->Address);
                if (Filed != FileAt.end())
                    File = Filed->second;
            }
            Inlined.push_back(TLocatedRange{At, To, File, L.Line});
            At = To;
        }
    }
    // Ranges keep their order and lines; only the SymbolTableFile ones are split and given a file.
    Locations.Inlined = std::move(Inlined);
}

bool GenerateMap(const std::string& ProgramFile, const std::vector<std::string>& Objects,
                 std::vector<std::uint8_t>& PackedMap, std::string& Error, std::string& Warning) {
    Warning.clear();
    // The descriptor serves only ReadDwarfLocations and is closed on every path that gets past
    // open.
    const int Fd = open(ProgramFile.c_str(), O_RDONLY | O_CLOEXEC);
    if (Fd < 0) {
        Error = "cannot open " + ProgramFile + ": " + std::strerror(errno);
        return false;
    }
    TProgramSymbols Program;
    TDwarfLocations Locations;
    bool Ok = ReadProgramSymbols(ProgramFile, Program, Error);
    // Offsets are int32, so the code may span at most 0x7FFFFFFF bytes.
    if (Ok && Program.CodeEnd - Program.CodeStart > 0x7FFFFFFF) {
        Error = "the code is larger than a map can describe (2 GiB)";
        Ok = false;
    }
    // Without DWARF the map still names the functions; DWARF that cannot be read stops the map.
    if (Ok && Program.Dwarf)
        Ok = ReadDwarfLocations(Fd, Program.CodeStart, Program.CodeEnd, FunctionStarts(Program), Locations, Error);
    close(Fd);
    // The objects are checked only when reading succeeded, and the result only feeds Warning.
    const std::vector<std::string> WithoutLines = Ok ? ObjectsWithoutLineTables(Objects) : std::vector<std::string>{};
    if (Ok)
        AddFiledFunctions(Program, Locations);
    if (!Ok) {
        // The open error above already names the file, so only these errors get the prefix.
        Error = ProgramFile + ": " + Error;
        return false;
    }
    const TPackedMapContent Content = BuildMapContent(Program, Locations);
    PackedMap = PackMap(Content);
    const bool AnyLine = std::any_of(Content.Lines.begin(), Content.Lines.end(),
                                     [](const TPackedMapContent::TLine& L) { return L.LineNumber != 0; });
    if (!AnyLine)
        Warning = ProgramFile + " has no line tables (built without -g?): its crash reports name functions without "
                                "source lines";
    else if (!WithoutLines.empty())
        Warning = ProgramFile + ": " + NamedObjects(WithoutLines) + (WithoutLines.size() == 1 ? " has" : " have") +
                  " no line tables (built without -g?): its crash reports name their functions without source lines";
    return true;
}
