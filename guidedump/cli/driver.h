#pragma once
// The guidedump driver: command line and file mode.

#include <cstdio>

// The whole program; returns the exit status.
int guidedump_main(int argc, char** argv);

// File mode for one open file: reads it section by section, parses it,
// prints it and releases it. Returns 0, or -1 with errno set when the file
// could not be read (nothing of it is printed then) or memory ran out
// (ENOMEM; it is printed as far as it was parsed); the caller reports
// either, since it knows the file's name.
int dump_file(std::FILE* stream);
