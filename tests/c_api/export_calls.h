// The call table of every exported function, generated at build time from the public header
// by gen_export_calls.py: for each export the kind of each parameter and a routine that makes
// the call from a record of argument slots. every_export_test.cpp chooses the values.
#ifndef TESTS_C_API_EXPORT_CALLS_H
#define TESTS_C_API_EXPORT_CALLS_H

#include <string>
#include <type_traits>
#include <vector>

#include "zunka.h"

namespace zkexports {

// What a parameter is, which decides the values it is given.
enum class Kind {
  kModel,           // the model the export works on
  kSecondModel,     // a further model (a copy's target)
  kEnv,             // an environment
  kGenerator,       // a random generator
  kSampler,         // a sampler
  kEnvOwner,        // the address of an environment to free
  kModelOwner,      // the address of a model to free
  kGeneratorOwner,  // the address of a generator to free
  kSamplerOwner,    // the address of a sampler to free
  kInt,             // an index, a code or a value
  kCount,           // the length of array arguments
  kDouble,          // a value
  kChar,            // a type letter
  kText,            // a NUL-terminated text or path
  kCharArray,       // type letters, one per item
  kNames,           // an array of names
  kBuffer,          // an int, double, float or char array, read or written
  kOpaque,          // other pointers: user data, records, arrays of pointers
  kCallback,        // a user routine
};

constexpr int kMaxSlots = 32;

// The arguments of one call, by position: handles and pointers in p, integers and letters in
// i, doubles in d.
struct Slots {
  void *p[kMaxSlots] = {};
  long long i[kMaxSlots] = {};
  double d[kMaxSlots] = {};
};

struct ExportEntry {
  std::string name;
  std::vector<Kind> kinds;
  std::vector<std::string> params;
  void (*call)(const Slots &);
};

// A user routine of type F that does nothing and returns 0.
template <typename F>
struct Harmless;
template <typename R, typename... A>
struct Harmless<R (*)(A...)> {
  static R call(A...) {
    if constexpr (!std::is_void_v<R>) return R{};
  }
};

const std::vector<ExportEntry> &exportTable();

}  // namespace zkexports

#endif
