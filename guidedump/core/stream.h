#pragma once
// Standard-input mode: one snapshot read section by section from a stream
// that is never measured or repositioned, and printed as far as it was
// parsed.

#include <cstdio>

// Reads the snapshot and prints it. An input that ends early or announces
// more than can be asked for is reported and still listed. Returns 0, or -1
// after a message when the stream could not be read (an error other than
// its end) or memory ran out.
int dump_stream(std::FILE* stream);
