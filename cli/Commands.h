// The four commands of zentrova-cli over the box-free device client.
#pragma once

#include "Options.h"

namespace cli {

// Runs the parsed command; returns the exit code. Writes results to standard
// output and every failure as one line to standard error.
int RunCommand(const Options& options);

}  // namespace cli
