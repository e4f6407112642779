#include "ObjectLineTables.h"

#include "KroElfFileReader.h"

#include <elf.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace {

bool HoldsCodeWithoutLines(const std::string& Object, bool& Without, std::string& Error) {
    // The reader reads a file it cannot open as empty: say why.
    if (access(Object.c_str(), R_OK) != 0) {
        Error = "cannot read " + Object + ": " + std::strerror(errno);
        return false;
    }
    TElfFileReader Elf(Object);
    std::vector<TElfSection> Sections;
    if (!Elf.ReadHeader() || !Elf.ReadSections(Sections) || !Elf.ReadSectionNames(Sections)) {
        Error = Object + ": " + Elf.Error();
        return false;
    }
    const bool Code = std::any_of(Sections.begin(), Sections.end(),
                                  [](const TElfSection& S) { return (S.Flags & SHF_EXECINSTR) != 0 && S.Size > 0; });
    // -gz compresses the section under its own name; older tools renamed it .zdebug_line.
    const bool Lines = std::any_of(Sections.begin(), Sections.end(), [](const TElfSection& S) {
        return S.Name == ".debug_line" || S.Name == ".zdebug_line";
    });
    Without = Code && !Lines;
    return true;
}

} // namespace

bool FindObjectsWithoutLineTables(const std::vector<std::string>& Objects, std::vector<std::string>& Without,
                                  std::string& Error) {
    Without.clear();
    for (const std::string& Object : Objects) {
        bool Lacks = false;
        if (!HoldsCodeWithoutLines(Object, Lacks, Error))
            return false;
        if (Lacks)
            Without.push_back(Object);
    }
    return true;
}
