#pragma once

#include <string>
#include <vector>

// The map has lines only for code whose object was compiled with line tables. A program's own objects (those its
// link command names, not the members of the libraries it links) tell whether its code was built without them, as
// the program alone cannot: the crash reporter's library brings line tables of its own into every program.

// The objects of Objects that hold code (a section of instructions) but no line table (no .debug_line section), in
// their order. An object that cannot be read as an ELF file is passed over: the answer only serves a warning, and the
// link must not fail on it.
std::vector<std::string> ObjectsWithoutLineTables(const std::vector<std::string>& Objects);
