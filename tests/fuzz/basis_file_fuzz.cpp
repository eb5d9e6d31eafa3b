// Basis files on any bytes, read into one of a few small named models. The first byte picks the
// model, whether it is solved first (so that the basis goes into kept simplex work as well), the
// file's kind (the binary basis file with either sign of its format, or the text start point with
// statuses) and the method of the solve that follows; the rest is the file. Whatever the read
// returns, the model must stay consistent and solve; a binary basis that loads must write and load
// again.
#include <cstdint>
#include <string>

#include "tests/fuzz/fuzz_support.h"

namespace {

// Two rows, three columns: bounded, upper-unbounded and boxed columns; rows of types L and G.
void load_boxed(SolverModel *model) {
  const double costs[] = {1, -2, 3}, rhs[] = {4, 1}, values[] = {1, 1, 2, -1, 1};
  const int begins[] = {0, 2, 4, 5}, rows[] = {0, 1, 0, 1, 0};
  const double lower[] = {0, 0, -1}, upper[] = {1e30, 5, 1};
  ZKloadLPData(model, 2, 3, 1, 0, costs, rhs, "LG", 5, begins, nullptr, values, rows, lower, upper);
}

// Three rows, two columns: a free column, a fixed one, an equality row and a row of type N.
void load_free(SolverModel *model) {
  const double costs[] = {-1, 1}, rhs[] = {2, 0, 5}, values[] = {1, 1, 1, -1, 2};
  const int begins[] = {0, 3, 5}, rows[] = {0, 1, 2, 0, 2};
  const double lower[] = {-1e30, 1}, upper[] = {1e30, 1};
  ZKloadLPData(model, 3, 2, -1, 0, costs, rhs, "ENL", 5, begins, nullptr, values, rows, lower,
               upper);
}

void load_integer(SolverModel *model) {
  load_boxed(model);
  ZKloadVarType(model, "IBC");
}

void name_model(SolverModel *model) {
  static const char *const kRows[] = {"r1", "r2", "r3"};
  static const char *const kCols[] = {"x", "y", "z"};
  ZKloadNameData(model, "fuzz", nullptr, nullptr, nullptr, nullptr, const_cast<char **>(kRows),
                 const_cast<char **>(kCols), nullptr);
}

void load_model(SolverModel *model, int choice) {
  switch (choice) {
    case 0:
      load_boxed(model);
      break;
    case 1:
      load_free(model);
      break;
    case 2:
      load_integer(model);
      break;
    default:
      return;  // no data
  }
  name_model(model);
}

void solve_briefly(SolverModel *model, int method) {
  ZKsetModelIntParameter(model, ZK_IPARAM_LP_ITRLMT, 200);
  ZKsetModelDouParameter(model, ZK_DPARAM_SOLVER_TIMLMT, 2.0);
  int status = 0;
  ZKoptimize(model, method, &status);
  fuzz::check_invariants(model, "solve");
}

void expect_loaded_basis_writes_and_loads(SolverModel *model, int format) {
  fuzz::ScratchFile file;
  const int rc = ZKwriteBasis(model, file.path(), 1);
  if (rc != 0) fuzz::finding("a basis that loaded does not write: " + std::to_string(rc));
  const int read = ZKreadBasis(model, file.path(), format);
  if (read != 0) fuzz::finding("a written basis does not load: " + std::to_string(read));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  if (size < 1) return 0;
  const uint8_t choice = data[0];
  const int format = choice & 8 ? -1 : 1;
  const int method = (choice >> 4) & 3;
  const bool start_point = (choice & 64) != 0;
  SolverModel *model = fuzz::new_model();
  load_model(model, choice & 3);
  if (choice & 4) solve_briefly(model, method);
  fuzz::ScratchFile file(data + 1, size - 1);
  const int rc = start_point ? ZKreadVarStartPoint(model, file.path())
                             : ZKreadBasis(model, file.path(), format);
  fuzz::check_invariants(model, "read");
  // A model without data takes an empty basis but has none to write.
  const bool has_data = model->num_cols > 0 || model->num_rows > 0;
  if (rc == 0 && has_data && !start_point) expect_loaded_basis_writes_and_loads(model, format);
  solve_briefly(model, method);
  ZKdeleteModel(&model);
  return 0;
}
