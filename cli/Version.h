// The program's version as its version resource states it.
#pragma once

#include <string>

namespace cli {

// "1.0.0.1" from the fixed part of this executable's version resource; empty
// when the resource cannot be read.
std::string ProgramVersion();

}  // namespace cli
