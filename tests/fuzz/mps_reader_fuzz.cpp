// The MPS reader on any bytes: the first byte picks the format, the rest is the file. A file
// that reads must give a consistent model that writes and reads back; a second round trip must
// change nothing (the first may replace names the layout cannot carry and round numbers).
#include <cstdint>
#include <string>

#include "tests/fuzz/fuzz_support.h"
#include "tests/support/model_canonical.h"

namespace {

// Reads `file` into a new model; null when the reader refuses it.
SolverModel *read_model(const char *path, int format) {
  SolverModel *model = fuzz::new_model();
  if (ZKreadMPSFile(model, path, format) != 0) {
    ZKdeleteModel(&model);
    return nullptr;
  }
  fuzz::check_invariants(model, "read");
  return model;
}

// Writes the model and reads it back; a model that writes must read.
SolverModel *round_trip(SolverModel *model, int format) {
  fuzz::ScratchFile file;
  // Maximizations keep their sense in the file.
  ZKsetModelIntParameter(model, ZK_IPARAM_MPS_OBJ_WRITESTYLE, 1);
  const int rc = ZKwriteMPSFile(model, file.path(), format);
  if (rc != 0) fuzz::finding("a model that was read does not write: " + std::to_string(rc));
  SolverModel *copy = fuzz::new_model();
  const int read = ZKreadMPSFile(copy, file.path(), format);
  if (read != 0) fuzz::finding(fuzz::read_failure(copy, read, file));
  fuzz::check_invariants(copy, "read back");
  return copy;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  if (size < 1) return 0;
  const int format = data[0] % 4;
  fuzz::ScratchFile file(data + 1, size - 1);
  SolverModel *model = read_model(file.path(), format);
  if (!model) return 0;
  SolverModel *once = round_trip(model, format);
  SolverModel *twice = round_trip(once, format);
  const std::string first = canonicaltest::model_canonical(once);
  const std::string second = canonicaltest::model_canonical(twice);
  if (first != second)
    fuzz::finding("the second round trip changed the model:\n" + first + "---\n" + second);
  ZKdeleteModel(&twice);
  ZKdeleteModel(&once);
  ZKdeleteModel(&model);
  return 0;
}
