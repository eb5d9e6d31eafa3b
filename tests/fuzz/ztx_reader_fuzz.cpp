// The .ztx text-format reader on any bytes: the first byte picks the stream or the file entry,
// the rest is the text. A refused text must leave the model empty and name a line of the text; a
// text that reads must give a consistent model that writes as .ztx and reads back, and a second
// round trip must change nothing (the first may replace names the format cannot carry).
#include <cstdint>
#include <string>

#include "tests/fuzz/fuzz_support.h"
#include "tests/support/model_canonical.h"

namespace {

int read_ztx(SolverModel *model, const uint8_t *text, size_t size, bool from_file) {
  if (!from_file)
    return ZKreadZUNKAStream(model, reinterpret_cast<const char *>(text), static_cast<int>(size));
  fuzz::ScratchFile file(text, size);
  return ZKreadZUNKAFile(model, file.path());
}

// Writes the model as .ztx and reads it back; a model that was read must write and read.
SolverModel *round_trip(SolverModel *model) {
  fuzz::ScratchFile file;
  const int rc = ZKwriteZUNKAFile(model, file.path());
  if (rc != 0) fuzz::finding("a model that was read does not write: " + std::to_string(rc));
  SolverModel *copy = fuzz::new_model();
  const int read = ZKreadZUNKAFile(copy, file.path());
  if (read != 0) fuzz::finding(fuzz::read_failure(copy, read, file));
  fuzz::check_invariants(copy, "read back");
  return copy;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  if (size < 1) return 0;
  SolverModel *model = fuzz::new_model();
  const int rc = read_ztx(model, data + 1, size - 1, data[0] % 2 != 0);
  if (rc != 0) {
    if (model->num_cols != 0 || model->num_rows != 0)
      fuzz::finding("a refused text left data in the model");
    if (rc == ZKERR_ERROR_IN_INPUT) fuzz::check_refused_token_line(model, data + 1, size - 1);
    ZKdeleteModel(&model);
    return 0;
  }
  fuzz::check_invariants(model, "read");
  SolverModel *once = round_trip(model);
  SolverModel *twice = round_trip(once);
  const std::string first = canonicaltest::model_canonical(once);
  const std::string second = canonicaltest::model_canonical(twice);
  if (first != second)
    fuzz::finding("the second round trip changed the model:\n" + first + "---\n" + second);
  ZKdeleteModel(&twice);
  ZKdeleteModel(&once);
  ZKdeleteModel(&model);
  return 0;
}
