// The instruction-list (MPI) reader on any bytes. A refused file must leave the model empty; a
// file that reads must give a consistent model whose instruction lists write as an MPI file that
// reads back.
#include <cstdint>
#include <string>

#include "tests/fuzz/fuzz_support.h"

namespace {

void expect_written_model_reads_back(SolverModel *model) {
  fuzz::ScratchFile file;
  const int rc = ZKwriteMPIFile(model, file.path());
  if (rc != 0) fuzz::finding("a model that was read does not write: " + std::to_string(rc));
  SolverModel *copy = fuzz::new_model();
  const int read = ZKreadMPIFile(copy, file.path());
  if (read != 0) fuzz::finding(fuzz::read_failure(copy, read, file));
  fuzz::check_invariants(copy, "read back");
  ZKdeleteModel(&copy);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  fuzz::ScratchFile file(data, size);
  SolverModel *model = fuzz::new_model();
  if (ZKreadMPIFile(model, file.path()) != 0) {
    if (model->num_cols != 0 || model->num_rows != 0)
      fuzz::finding("a refused file left data in the model");
  } else {
    fuzz::check_invariants(model, "read");
    expect_written_model_reads_back(model);
  }
  ZKdeleteModel(&model);
  return 0;
}
