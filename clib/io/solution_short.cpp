// The short solution file:
//   "SOLUTION LP (OPTIMAL)"             the label (LP or MIP) and the status: "(OPTIMAL)",
//                                       " (INFEASIBLE)" after two blanks, "(UNBOUNDED)", or none
//   "PROBLEM NAME        <title>"
//   "OBJECTIVE VALUE     %16.10e"
//   two empty lines, "NUMBER  ......COLUMNS...... AT ...ACTIVITY..."
//   "%6u  %-20s%2s   %16.10e"          per column j: m + j, its name cut to 12 characters, LL or
//                                       UL (within the feasibility tolerance of a bound) or BS
//                                       for a continuous column, EQ for any other, its value
#include "io/solution_short.h"

#include <cmath>
#include <string>

#include "core/error_path.h"
#include "io/solution_text.h"
#include "model/handle_check.h"
#include "model/param_access.h"
#include "model/query_model.h"
#include "model/solver_model.h"
#include "zunka.h"

namespace {

constexpr size_t kShortNameLength = 12;

std::string status_line(int status_kind, const char *label) {
  const std::string text = label;
  switch (status_kind) {
    case kShortOptimal:
      return "SOLUTION " + text + " (OPTIMAL)\n";
    case kShortInfeasible:
      return "SOLUTION  " + text + " (INFEASIBLE)\n";
    case kShortUnbounded:
      return "SOLUTION " + text + " (UNBOUNDED)\n";
    default:
      return "SOLUTION " + text + " \n";
  }
}

std::string column_name(const SolverModel *model, int j) {
  if (!model->varname_text || !model->varname_offsets) return "";
  return std::string(model->varname_text + model->varname_offsets[j]).substr(0, kShortNameLength);
}

// LL, UL or BS for a continuous column, EQ for any other.
int column_status(SolverModel *model, int j, double value, const double *lower, const double *upper,
                  double tolerance, const char **status) {
  char type = 'C';
  double lo = 0.0, up = 0.0;
  ZK_CALL(query_lp_column(model, j, &type, nullptr, &lo, &up, nullptr, nullptr, nullptr));
  if (lower) lo = lower[j];
  if (upper) up = upper[j];
  if (type != 'C')
    *status = "EQ";
  else if (std::fabs(lo - value) <= tolerance)
    *status = "LL";
  else if (std::fabs(up - value) <= tolerance)
    *status = "UL";
  else
    *status = "BS";
  return 0;
}

}  // namespace

int soluio_write_short(SolverModel *model, const char *path, const double *values, double objective,
                       int status_kind, int * /*extra*/, const double *lower, const double *upper,
                       int integer) {
  if (!model_is_valid(model) || !path || !values) return ZKERR_NULL_POINTER;
  int n = 0, m = 0;
  ZK_CALL(query_dimensions(model, &n, &m, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
                           nullptr, nullptr, nullptr));
  double tolerance = 0.0;
  ZK_CALL(model_get_double_param(model, ZK_DPARAM_SOLVER_FEASTOL, &tolerance));
  soltext::TextFile out(path);
  if (!out.is_open()) return ZKERR_CANNOT_OPEN_FILE;
  out << status_line(status_kind, integer ? "MIP" : "LP");
  out << "PROBLEM NAME        " + std::string(model->title ? model->title : "") + "\n";
  out << "OBJECTIVE VALUE     " + soltext::right(soltext::exponent(objective, 10), 16) + "\n";
  out << "\n\nNUMBER  ......COLUMNS...... AT ...ACTIVITY...\n";
  for (int j = 0; j < n; ++j) {
    const char *status = "";
    ZK_CALL(column_status(model, j, values[j], lower, upper, tolerance, &status));
    out << soltext::right(std::to_string(static_cast<unsigned>(m + j)), 6) + "  " +
               soltext::left(column_name(model, j), 20) + status + "   " +
               soltext::right(soltext::exponent(values[j], 10), 16) + "\n";
  }
  return out.close() ? 0 : ZKERR_CANNOT_OPEN_FILE;
}
