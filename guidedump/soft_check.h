#pragma once
// Messages of guidedump. Soft checks: a value that is merely unexpected is reported on standard
// error as "Unexpected <expression> <module>:<line>" and parsing goes on.
// Each source file that checks defines k_module with its module's name.

// Prints one soft-check line on standard error.
void soft_check_failed(const char* expression, const char* module, int line);

// Prints a message on standard error. The listing written so far is handed
// to its stream first, so that listing and messages keep their reading
// order when both go to one terminal or file.
void print_message(const char* format, ...) __attribute__((format(printf, 1, 2)));

#define SOFT_CHECK(expression) \
  ((expression) ? static_cast<void>(0) : soft_check_failed(#expression, k_module, __LINE__))
