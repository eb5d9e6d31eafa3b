// The LP format reader on any bytes: the first byte picks the stream or the file entry, the rest
// is the text. A refused text must leave the model empty and name a line of the text; a text that
// reads must give a consistent model that writes as an MPS file and reads back.
#include <cstdint>
#include <string>

#include "tests/fuzz/fuzz_support.h"
#include "tests/support/model_canonical.h"

namespace {

int read_lp(SolverModel *model, const uint8_t *text, size_t size, bool from_file) {
  if (!from_file)
    return ZKreadLPStream(model, reinterpret_cast<const char *>(text), static_cast<int>(size));
  fuzz::ScratchFile file(text, size);
  return ZKreadLPFile(model, file.path());
}

void expect_written_model_reads_back(SolverModel *model) {
  fuzz::ScratchFile file;
  ZKsetModelIntParameter(model, ZK_IPARAM_MPS_OBJ_WRITESTYLE, 1);
  const int rc = ZKwriteMPSFile(model, file.path(), 0);
  if (rc != 0) fuzz::finding("a model that was read does not write: " + std::to_string(rc));
  SolverModel *copy = fuzz::new_model();
  const int read = ZKreadMPSFile(copy, file.path(), 0);
  if (read != 0) fuzz::finding(fuzz::read_failure(copy, read, file));
  fuzz::check_invariants(copy, "read back");
  ZKdeleteModel(&copy);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  if (size < 1) return 0;
  SolverModel *model = fuzz::new_model();
  const int rc = read_lp(model, data + 1, size - 1, data[0] % 2 != 0);
  if (rc != 0) {
    if (model->num_cols != 0 || model->num_rows != 0)
      fuzz::finding("a refused text left data in the model");
    if (rc == ZKERR_ERROR_IN_INPUT) fuzz::check_refused_token_line(model, data + 1, size - 1);
  } else {
    fuzz::check_invariants(model, "read");
    expect_written_model_reads_back(model);
  }
  ZKdeleteModel(&model);
  return 0;
}
