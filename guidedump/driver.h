#pragma once
// The guidedump driver: command line, file mode and standard-input mode.

#include <cstdio>

// The whole program; returns the exit status.
int guidedump_main(int argc, char** argv);

// File mode for one open file: read it whole, parse, print, release.
// Returns 0, or -1 with errno set when the file could not be read, which the
// caller reports: it knows the file's name.
int dump_file(std::FILE* stream);

// Standard-input mode: reads one snapshot section by section and prints it
// as far as it was parsed. An input that ends early or holds more than can
// be asked for is reported and still listed. Returns 0, or -1 after a
// message when the stream could not be read (an error other than its end)
// or memory ran out.
int dump_stream(std::FILE* stream);
