#include "ObjectLineTables.h"

#include "KroElfFileReader.h"

#include <elf.h>
#include <unistd.h>

#include <algorithm>

namespace {

bool HoldsCodeWithoutLines(const std::string& Object) {
    // The reader reads a file it cannot open as empty.
    if (access(Object.c_str(), R_OK) != 0)
        return false;
    TElfFileReader Elf(Object);
    std::vector<TElfSection> Sections;
    if (!Elf.ReadHeader() || !Elf.ReadSections(Sections) || !Elf.ReadSectionNames(Sections))
        return false;
    const bool Code = std::any_of(Sections.begin(), Sections.end(),
                                  [](const TElfSection& S) { return (S.Flags & SHF_EXECINSTR) != 0 && S.Size > 0; });
    // -gz compresses the section under its own name; older tools renamed it .zdebug_line.
    const bool Lines = std::any_of(Sections.begin(), Sections.end(), [](const TElfSection& S) {
        return S.Name == ".debug_line" || S.Name == ".zdebug_line";
    });
    return Code && !Lines;
}

} // namespace

std::vector<std::string> ObjectsWithoutLineTables(const std::vector<std::string>& Objects) {
    std::vector<std::string> Without;
    for (const std::string& Object : Objects)
        if (HoldsCodeWithoutLines(Object))
            Without.push_back(Object);
    return Without;
}
