#pragma once
// Start-up after the arguments are parsed: the main frame, the VCD file and
// configuration file named on the command line, then either the event loop
// or, with --screenshot, a PNG of the window. Returns the exit code.
#include "ui/shell/command_line.h"

int RunQuorlin(const CommandLine& line);
