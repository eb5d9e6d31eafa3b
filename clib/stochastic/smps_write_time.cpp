// The TIME file of a stochastic model: its title, its periods (by the first column and row of
// each, or the stage of every row and column) and the stochastic parameters of an
// instruction-list core.
#include <cstdio>
#include <memory>
#include <vector>

#include "core/error_path.h"
#include "model/solver_model.h"
#include "model/stoc_names.h"
#include "model/stoc_record.h"
#include "stochastic/smps_read.h"
#include "stochastic/smps_write.h"
#include "zunka.h"

namespace {

struct FileCloser {
  void operator()(FILE *f) const { std::fclose(f); }
};
using File = std::unique_ptr<FILE, FileCloser>;

// The first-entry form needs the stages to follow one another in the caller's order, each
// beginning with a row and a column of its own.
bool first_entry_form(const StocStructure &s) {
  if (s.flags & (kStocReordered | kStocCoreIsInstructions)) return false;
  if (static_cast<int>(s.col_stage_start.size()) <= s.stage_count ||
      static_cast<int>(s.row_stage_start.size()) <= s.stage_count)
    return false;
  for (int t = 0; t < s.stage_count; ++t)
    if (s.row_stage_start[t] >= s.row_stage_start[t + 1] ||
        s.col_stage_start[t] >= s.col_stage_start[t + 1])
      return false;
  return true;
}

int first_entry_periods(FILE *out, SolverModel *model, const StocStructure &s) {
  std::fprintf(out, "PERIODS       LP\n");
  char col[ZK_STOC_NAME_SIZE], row[ZK_STOC_NAME_SIZE], stage[ZK_STOC_NAME_SIZE];
  for (int t = 0; t < s.stage_count; ++t) {
    ZK_CALL(spexio_column_name(model, s.col_stage_start[t], col));
    ZK_CALL(spexio_row_name(model, s.row_stage_start[t], row));
    ZK_CALL(spexio_stage_name(model, t, stage));
    std::fprintf(out, "    %-8s  %-8s                 %-8s\n", col, row, stage);
  }
  return 0;
}

// One ROWS or COLUMNS section: every ordered position with the caller's name and its stage.
int stage_section(FILE *out, SolverModel *model, const std::vector<int> &stages,
                  const std::vector<int> &to_user, bool rows) {
  char name[ZK_STOC_NAME_SIZE], stage[ZK_STOC_NAME_SIZE];
  for (size_t i = 0; i < stages.size(); ++i) {
    const int user = to_user.empty() ? static_cast<int>(i) : to_user[i];
    ZK_CALL(rows ? spexio_row_name(model, user, name) : spexio_column_name(model, user, name));
    ZK_CALL(spexio_stage_name(model, stages[i], stage));
    std::fprintf(out, "    %-8s  %-8s                 %-8s\n", name, stage, "");
  }
  return 0;
}

int explicit_periods(FILE *out, SolverModel *model, const StocStructure &s) {
  if (static_cast<int>(s.row_stage.size()) != s.row_count ||
      static_cast<int>(s.col_stage.size()) != s.col_count)
    return ZKERR_INTERNAL_ERROR;
  std::fprintf(out, "PERIODS       EXPLICIT\n");
  char stage[ZK_STOC_NAME_SIZE];
  for (int t = 0; t < s.stage_count; ++t) {
    ZK_CALL(spexio_stage_name(model, t, stage));
    std::fprintf(out, "    %-8s\n", stage);
  }
  const bool ordered = (s.flags & kStocReordered) != 0;
  std::fprintf(out, "ROWS\n");
  ZK_CALL(
      stage_section(out, model, s.row_stage, ordered ? s.row_to_user : std::vector<int>{}, true));
  std::fprintf(out, "COLUMNS\n");
  return stage_section(out, model, s.col_stage, ordered ? s.col_to_user : std::vector<int>{},
                       false);
}

// The parameters' core values take as many digits as give them back exactly.
int stoc_par_section(FILE *out, SolverModel *model, const StocStructure &s) {
  if (s.stocpar_list.empty()) return 0;
  std::fprintf(out, "SPARS\n");
  char name[ZK_STOC_NAME_SIZE], stage[ZK_STOC_NAME_SIZE];
  for (const StocParRecord &p : s.stocpar_list) {
    ZK_CALL(stoc_par_name(model, p.index, name));
    ZK_CALL(spexio_stage_name(model, p.stage, stage));
    std::fprintf(out, "    %-8s  %-8s                 %-.17g\n", name, stage, p.value);
  }
  return 0;
}

}  // namespace

int spexio_write_time(SolverModel *model, const char *file) {
  if (!file) return ZKERR_NULL_POINTER;
  if (!model || !model->stoc_data) return ZKERR_STOC_NOT_LOADED;
  const StocData *sd = model->stoc_data;
  const StocStructure &s = sd->structure;
  if (s.stage_count <= 0 || static_cast<int>(s.cols_in_stage.size()) != s.stage_count)
    return ZKERR_STOC_STAGES_NOT_SET;
  File out(std::fopen(file, "w"));
  if (!out) return ZKERR_CANNOT_OPEN_FILE;
  spexio_write_rulers(out.get());
  std::fprintf(out.get(), "TIME          %s\n",
               sd->time_problem_name.empty() ? "NEWTITLE" : sd->time_problem_name.c_str());
  ZK_CALL(first_entry_form(s) ? first_entry_periods(out.get(), model, s)
                              : explicit_periods(out.get(), model, s));
  ZK_CALL(stoc_par_section(out.get(), model, s));
  std::fprintf(out.get(), "ENDATA\n");
  return 0;
}
