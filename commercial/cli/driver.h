#pragma once
// driver: the whole of commercial. Reads the options, opens the streams for
// one of the three ways of working (filter, file to file, in place), checks
// the combination, runs the marking pass once and gives the exit status.

#include "commercial/cli/command_line.h"
#include "commercial/cli/standard_error_sink.h"

namespace commercial {

// The standard streams the driver falls back on; in-process callers pass
// descriptors and a message sink of their own.
struct driver_streams {
  int input = 0;                                            // read without -i and operand
  int output = 1;                                           // written without -o and operand
  orvane::message_sink* messages = &standard_error_sink();  // every message goes here
};

// "*** ERROR: %s\n\n" with the message when there is one (even an empty
// one), then the usage text, as one message. Returns the exit status: 1
// with a message, 0 without.
int print_usage(orvane::message_sink& messages, const char* message);

// A usage error of line: without a long option, print_usage's; with one,
// "*** ERROR: %s\n" with the message (nothing for the empty message of a
// refused option, whose diagnostic stands in its place), then the Try
// line, as one message. Returns the exit status, 1.
int print_usage_error(orvane::message_sink& messages, const command_line& line,
                      const char* message);

// "*** ERROR: %s\n" with the message. Returns the exit status, 1.
int print_error(orvane::message_sink& messages, const char* message);

// Runs commercial with its arguments; returns the exit status, 0 or 1. The
// output it writes is closed before it returns, so that a late write error
// is reported too.
int run_commercial(int argc, char** argv, const driver_streams& streams = {});

}  // namespace commercial
