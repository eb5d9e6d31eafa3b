// Branching priorities graded by the objective coefficients (see priorities_objective.h).
#include "model/priorities_objective.h"

#include <algorithm>
#include <cstdlib>
#include <vector>

#include "core/error_path.h"
#include "model/load_parts.h"
#include "model/param_access.h"
#include "model/query_model.h"
#include "zunka.h"

namespace {

// A column and the key its priority is graded by.
struct ColumnKey {
  int col;
  double key;
};

// Ascending keys: 1 when a > b, -1 when a < b, else 0.
int priority_compare(const ColumnKey &a, const ColumnKey &b) {
  if (a.key > b.key) return 1;
  if (a.key < b.key) return -1;
  return 0;
}

double column_key(double cost, double lower, double upper, int sign) {
  if (upper - lower != 1.0) return cost;
  const double weighted = sign * cost;
  return weighted > 0 ? 2.0 * weighted : 0.5 * weighted;
}

// The keys of every column that is not continuous, in column order. Returns 0 or the code of a
// refused query.
int collect_keys(SolverModel *model, int n, int sign, std::vector<ColumnKey> *keys) {
  for (int j = 0; j < n; ++j) {
    char type = 'C';
    double cost = 0, lower = 0, upper = 0;
    ZK_CALL(query_lp_column(model, j, &type, &cost, &lower, &upper, nullptr, nullptr, nullptr));
    if (type != 'C') keys->push_back({j, column_key(cost, lower, upper, sign)});
  }
  return 0;
}

// Hands out levels from the largest key down; returns the level the smallest key received.
int grade(const std::vector<ColumnKey> &sorted, int levels, std::vector<int> *priorities) {
  int level = levels - 1;
  double current = sorted.back().key;
  for (auto r = sorted.rbegin(); r != sorted.rend(); ++r) {
    if (r->key != current && level > 0) {
      --level;
      current = r->key;
    }
    (*priorities)[r->col] = level;
  }
  return level;
}

}  // namespace

int priorities_from_objective(SolverModel *model, int levels) {
  if (!model) return ZKERR_NULL_POINTER;
  if (levels < 2) {
    load_var_priorities(model, nullptr);
    return 0;
  }
  int sense = 1, n = 0;
  int rc = model_get_param(model, ZK_IPARAM_OBJSENSE, &sense);
  if (rc == 0)
    rc = query_dimensions(model, &n, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
                          nullptr, nullptr, nullptr);
  if (rc != 0) return rc;
  const int sign = sense == -1 ? -1 : 1;
  std::vector<ColumnKey> keys;
  std::vector<int> priorities;
  try {
    keys.reserve(n);
    priorities.assign(n, 0);
  } catch (...) {
    return ZKERR_OUT_OF_MEMORY;
  }
  rc = collect_keys(model, n, sign, &keys);
  if (rc != 0 || keys.empty()) return rc;
  std::sort(keys.begin(), keys.end(),
            [](const ColumnKey &a, const ColumnKey &b) { return priority_compare(a, b) < 0; });
  if (grade(keys, levels, &priorities) == 0) return 0;
  return load_var_priorities(model, priorities.data());
}
