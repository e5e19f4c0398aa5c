#pragma once
// Soft checks: a value that is merely unexpected is reported as the message
// "Unexpected <expression> <module>:<line>" and parsing goes on. Each source
// file that checks defines k_module with its module's name. Each check is
// written exactly as its message must read; where a record is filled
// through a local copy, a pointer named as the record's usual parameter
// (`h`, `gd`, `c`, `rs`, `prog`) stands for it, so the text reads as the
// record's field.

// Reports one soft check to the message sink.
void soft_check_failed(const char* expression, const char* module, int line);

#define SOFT_CHECK(expression) \
  ((expression) ? static_cast<void>(0) : soft_check_failed(#expression, k_module, __LINE__))
