#pragma once
// The guidedump driver: the command line, the output form and the reading
// of each input from its descriptor.

#include "guidedump/cli/input_reader.h"
#include "guidedump/core/snapshot_output.h"

namespace guidedump {

// The whole program; returns the exit status.
int guidedump_main(int argc, char** argv);

// File mode for one open descriptor: reads it section by section, parses
// it, hands the snapshot to form and releases it. Returns 0, or an errno
// value when the file could not be read (nothing of it reaches form then)
// or memory ran out (ENOMEM; it is handed on as far as it was parsed); the
// caller reports either, since it knows the file's name.
int dump_file(int fd, snapshot_output& form);

// Standard-input mode: one snapshot read section by section from an input
// that is never measured or repositioned, and handed to form as
// far as it was parsed. An input that ends early or announces more than can
// be asked for is reported and still handed on. Returns 0, or -1 after a
// message when the input could not be read (an error other than its end)
// or memory ran out.
int dump_stream(input_reader& in, snapshot_output& form);

}  // namespace guidedump
