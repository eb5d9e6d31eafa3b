// Sequences of the exported model changes on a small model, with arguments that are mostly
// sensible and sometimes extreme (indices out of range, negative or huge counts, infinite and
// NaN values). After every call, whatever it returned, the model must be consistent; now and
// then it is solved, copied, and written and read back as an MPS file.
#include <cstdint>
#include <string>
#include <vector>

#include "tests/fuzz/fuzz_support.h"
#include "tests/support/model_canonical.h"

namespace {

constexpr int kMaxItems = 4;  // counts above this are passed with room for kMaxItems only

// The arguments of one call: up to kMaxItems indices, values, letters and names.
struct Args {
  int count = 0;
  int indices[kMaxItems] = {};
  int indices2[kMaxItems] = {};
  double values[kMaxItems] = {};
  double values2[kMaxItems] = {};
  char letters[kMaxItems + 1] = {};
  int begins[kMaxItems + 1] = {};
  std::string name_text[kMaxItems];
  char *names[kMaxItems] = {};

  Args(fuzz::Choices &in, int range, const char *letter_set) {
    count = in.count();
    const int items = count < 0 || count > kMaxItems ? kMaxItems : count;
    // A huge count with room for a few items would make the library read past the caller's
    // arrays: a caller's fault, not the library's. Such counts are passed only where the call
    // must refuse them before reading (negative ones everywhere).
    if (count > kMaxItems) count = kMaxItems;
    for (int k = 0; k < items; ++k) {
      indices[k] = in.index(range);
      indices2[k] = in.index(range);
      values[k] = in.value();
      values2[k] = in.value();
      letters[k] = in.letter(letter_set);
      name_text[k] = std::string(1 + in.below(3), static_cast<char>('a' + in.below(4)));
      names[k] = name_text[k].data();
    }
    for (int k = 1; k <= items; ++k) begins[k] = begins[k - 1] + in.below(2);
  }
};

int columns(SolverModel *m) {
  return m->num_cols;
}
int rows(SolverModel *m) {
  return m->num_rows;
}

void load_start_model(SolverModel *model, fuzz::Choices &in) {
  if (in.below(4) == 0) return;  // an empty model
  const double costs[] = {1, -2, 3}, rhs[] = {4, 1}, values[] = {1, 1, 2, -1, 1};
  const int begins[] = {0, 2, 4, 5}, entry_rows[] = {0, 1, 0, 1, 0};
  const double lower[] = {0, 0, -1}, upper[] = {1e30, 5, 1};
  ZKloadLPData(model, 2, 3, in.below(2) ? 1 : -1, 0, costs, rhs, "LG", 5, begins, nullptr, values,
               entry_rows, lower, upper);
}

// One change chosen by the input; its result code is not judged, only what it leaves behind.
void change(SolverModel *model, fuzz::Choices &in) {
  const int op = in.below(26);
  const int n = columns(model), m = rows(model);
  switch (op) {
    case 0: {
      Args a(in, n, "LGEN");
      ZKaddConstraints(model, a.count, a.letters, in.below(2) ? a.names : nullptr, a.begins,
                       a.values, a.indices, a.values2);
      break;
    }
    case 1: {
      Args a(in, m, "CIB");
      ZKaddVariables(model, a.count, in.below(2) ? a.letters : nullptr,
                     in.below(2) ? a.names : nullptr, a.begins, nullptr, a.values, a.indices,
                     a.values2, in.below(2) ? a.values : nullptr,
                     in.below(2) ? a.values2 : nullptr);
      break;
    }
    case 2: {
      Args a(in, m, "");
      ZKdeleteConstraints(model, a.count, a.indices);
      break;
    }
    case 3: {
      Args a(in, n, "");
      ZKdeleteVariables(model, a.count, a.indices);
      break;
    }
    case 4: {
      Args a(in, n, "");
      ZKmodifyLowerBounds(model, a.count, a.indices, a.values);
      break;
    }
    case 5: {
      Args a(in, n, "");
      ZKmodifyUpperBounds(model, a.count, a.indices, a.values);
      break;
    }
    case 6: {
      Args a(in, m, "");
      ZKmodifyRHS(model, a.count, a.indices, a.values);
      break;
    }
    case 7: {
      Args a(in, n, "");
      ZKmodifyObjective(model, a.count, a.indices, a.values);
      break;
    }
    case 8: {
      Args a(in, m, "LGENX");
      ZKmodifyConstraintType(model, a.count, a.indices, a.letters);
      break;
    }
    case 9: {
      Args a(in, n, "CIBX");
      ZKmodifyVariableType(model, a.count, a.indices, a.letters);
      break;
    }
    case 10: {
      Args a(in, m, "");
      ZKmodifyAj(model, in.index(n), a.count, a.indices, in.below(2) ? a.values : nullptr);
      break;
    }
    case 11: {
      Args a(in, m, "");
      ZKdeleteAj(model, in.index(n), a.count, a.indices);
      break;
    }
    case 12: {
      Args a(in, n, "");
      for (int k = 0; k < kMaxItems; ++k) a.begins[k] = in.below(2) ? -1 : in.index(m);
      ZKaddQCterms(model, a.count, a.begins, a.indices, a.indices2, a.values);
      break;
    }
    case 13: {
      Args a(in, m, "");
      for (int k = 0; k < kMaxItems; ++k)
        if (in.below(2)) a.indices[k] = -1;  // the objective
      ZKdeleteQCterms(model, a.count, a.indices);
      break;
    }
    case 14: {
      Args a(in, n, "QRX");
      a.begins[0] = 0;
      for (int k = 1; k <= kMaxItems; ++k) a.begins[k] = a.begins[k - 1] + 1 + in.below(2);
      const int cones = in.below(3);
      if (a.begins[cones] > kMaxItems) break;  // room for kMaxItems members only
      ZKaddCones(model, cones, a.letters, in.below(2) ? a.names : nullptr, a.begins, a.indices);
      break;
    }
    case 15: {
      Args a(in, n, "");
      ZKmodifyCone(model, in.letter("QR"), in.index(2), a.count, a.indices);
      break;
    }
    case 16: {
      Args a(in, 4, "");
      ZKdeleteCones(model, a.count, a.indices);
      break;
    }
    case 17: {
      Args a(in, n, "");
      const char types[] = {static_cast<char>(1 + in.below(4)), static_cast<char>(1 + in.below(5))};
      const int card[] = {in.below(3), in.below(3) - 1};
      const int begins[] = {0, 1 + in.below(2), kMaxItems};
      ZKaddSETS(model, 1 + in.below(2), types, in.below(2) ? card : nullptr, begins, a.indices);
      break;
    }
    case 18: {
      Args a(in, n, "");
      ZKmodifySET(model, static_cast<char>(1 + in.below(4)), in.index(2), a.count, a.indices);
      break;
    }
    case 19: {
      Args a(in, 3, "");
      ZKdeleteSETS(model, a.count, a.indices);
      break;
    }
    case 20: {
      Args a(in, n, "");
      if (in.below(2))
        ZKloadSemiContData(model, a.count, a.indices, a.values, a.values2);
      else
        ZKmodifySemiContVars(model, a.count, a.indices, a.values, a.values2);
      break;
    }
    case 21: {
      Args a(in, 3, "");
      ZKdeleteSemiContVars(model, a.count, a.indices);
      break;
    }
    case 22: {
      Args rn(in, 0, ""), cn(in, 0, "");
      std::vector<char *> row_names(static_cast<size_t>(m)), col_names(static_cast<size_t>(n));
      for (int i = 0; i < m; ++i)
        row_names[i] = rn.names[i % kMaxItems] ? rn.names[i % kMaxItems] : const_cast<char *>("r");
      for (int j = 0; j < n; ++j)
        col_names[j] = cn.names[j % kMaxItems] ? cn.names[j % kMaxItems] : const_cast<char *>("c");
      ZKloadNameData(model, in.below(2) ? "title" : nullptr, nullptr, nullptr, nullptr, nullptr,
                     m ? row_names.data() : nullptr, n ? col_names.data() : nullptr, nullptr);
      break;
    }
    case 23: {
      // Room asked for is allocated when the machine has it (a unit test covers the refusal
      // of room beyond it): sizes stay small here.
      auto size = [&in]() { return in.below(12) - 1; };
      ZKsetProbAllocSizes(model, size(), size(), size(), size(), size(), size());
      break;
    }
    case 24:
      ZKmodifyObjConstant(model, in.value());
      break;
    default:
      ZKcompressModel(model);
      break;
  }
}

// A solve under an iteration limit, a copy, and a write and read of the file: each must leave
// the model as it was and give a consistent result.
void use(SolverModel *model, fuzz::Choices &in) {
  const std::string before = canonicaltest::model_canonical(model);
  switch (in.below(3)) {
    case 0: {
      // Short solves: every method, the nonlinear one included, under small limits.
      ZKsetModelIntParameter(model, ZK_IPARAM_LP_ITRLMT, 200);
      ZKsetModelIntParameter(model, ZK_IPARAM_NLP_ITRLMT, 200);
      ZKsetModelDouParameter(model, ZK_DPARAM_SOLVER_TIMLMT, 2.0);
      int status = 0;
      ZKoptimize(model, in.below(5), &status);
      break;
    }
    case 1: {
      int error = 0;
      SolverModel *copy = ZKcopyModel(model, &error);
      if (copy) {
        fuzz::check_invariants(copy, "copy");
        const std::string copied = canonicaltest::model_canonical(copy);
        // A model without data copies into an empty model that has some.
        const bool without_data = before.rfind("query failed", 0) == 0;
        if (copied != before && !without_data)
          fuzz::finding("the copy differs:\n" + before + "---\n" + copied);
        ZKdeleteModel(&copy);
      }
      break;
    }
    default: {
      fuzz::ScratchFile file;
      ZKsetModelIntParameter(model, ZK_IPARAM_MPS_OBJ_WRITESTYLE, 1);
      if (ZKwriteMPSFile(model, file.path(), 0) == 0) {
        SolverModel *copy = fuzz::new_model();
        const int rc = ZKreadMPSFile(copy, file.path(), 0);
        if (rc != 0) fuzz::finding(fuzz::read_failure(copy, rc, file));
        fuzz::check_invariants(copy, "read back");
        ZKdeleteModel(&copy);
      }
      break;
    }
  }
  fuzz::check_invariants(model, "use");
  if (canonicaltest::model_canonical(model) != before) fuzz::finding("using the model changed it");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  fuzz::Choices in(data, size);
  SolverModel *model = fuzz::new_model();
  load_start_model(model, in);
  fuzz::check_invariants(model, "load");
  for (int step = 0; step < 64 && !in.empty(); ++step) {
    if (in.below(8) == 0)
      use(model, in);
    else
      change(model, in);
    fuzz::check_invariants(model, "change");
  }
  ZKdeleteModel(&model);
  return 0;
}
