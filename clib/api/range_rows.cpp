// The conversion of a model's range rows into equations with bounded slack columns, by the
// convention of model/range_slacks.h. It adds columns through ZKaddVariables, so it stands with
// the exports that change a model's shape.
#include "api/range_rows.h"
#include "api/model_edits.h"

#include <cstdint>
#include <cstdlib>

#include "core/alloc.h"
#include "core/error_path.h"
#include "model/modify.h"
#include "model/range_slacks.h"
#include "model/solver_model.h"
#include "zunka.h"

namespace {

// The work of one conversion: the slack columns in the form ZKaddVariables takes, and the rows
// whose type changes.
struct SlackColumns {
  // Set by the counting pass before anything is allocated; the arrays below are sized from it.
  int32_t count = 0;
  char *name_text = nullptr;
  char **names = nullptr;
  double *lower = nullptr;
  double *upper = nullptr;
  double *coefficient = nullptr;
  int32_t *begin = nullptr;
  int32_t *length = nullptr;
  int32_t *row = nullptr;
  // Room for one entry per slack, but only the first num_retyped are filled, since a covered row
  // that is neither L nor G keeps its type.
  int32_t *retyped = nullptr;
  char *new_type = nullptr;
  int32_t num_retyped = 0;

  // Runs on each return path, including a partly failed allocation, where the pointers not yet set
  // are still null and free ignores them. Copying the struct would free the arrays twice.
  ~SlackColumns() {
    std::free(name_text);
    std::free(names);
    std::free(lower);
    std::free(upper);
    std::free(coefficient);
    std::free(begin);
    std::free(length);
    std::free(row);
    std::free(retyped);
    std::free(new_type);
  }
};

// Both passes choose rows through this test, so the fill finds exactly as many rows as were
// counted. Without a ranges array the range counts as 0.
bool is_range_row(const SolverModel *model, const int *given, int32_t i) {
  const double range = model->ranges ? model->ranges[i] : 0.0;
  return range_row_is_covered(model->con_types[i], range, given && given[i] != 0);
}

// The first failure ends the chain; what was already obtained stays with the struct.
int allocate(SlackColumns *s, int64_t name_bytes) {
  const uint64_t n = static_cast<uint64_t>(s->count);
  if (mem_calloc_bytes(&s->name_text, static_cast<uint64_t>(name_bytes) + 1, __FILE__, __LINE__) ||
      mem_calloc_ptrs(&s->names, n, __FILE__, __LINE__) ||
      mem_alloc_doubles(&s->lower, n, __FILE__, __LINE__) ||
      mem_alloc_doubles(&s->upper, n, __FILE__, __LINE__) ||
      mem_alloc_doubles(&s->coefficient, n, __FILE__, __LINE__) ||
      mem_alloc_ints(&s->begin, n + 1, __FILE__, __LINE__) ||
      mem_alloc_ints(&s->length, n, __FILE__, __LINE__) ||
      mem_alloc_ints(&s->row, n, __FILE__, __LINE__) ||
      mem_alloc_ints(&s->retyped, n, __FILE__, __LINE__) ||
      mem_alloc_bytes(&s->new_type, n, __FILE__, __LINE__))
    return ZKERR_OUT_OF_MEMORY;
  return 0;
}

void fill(SlackColumns *s, const SolverModel *model, const int *given) {
  char *text = s->name_text;
  int32_t k = 0;
  for (int32_t i = 0; i < model->num_rows; ++i) {
    if (!is_range_row(model, given, i)) continue;
    const char type = model->con_types[i];
    const RangeSlack slack = range_slack_for(type, model->ranges ? model->ranges[i] : 0.0);
    s->names[k] = text;
    // The inner call only measures the name, the outer one writes it, and the last 1 steps over
    // the terminator. With 8-character names, the names start at offsets 0, 9 and 18.
    text += range_slack_name(k, text, static_cast<size_t>(range_slack_name(k, nullptr, 0)) + 1) + 1;
    s->lower[k] = 0.0;
    s->upper[k] = slack.upper;
    s->coefficient[k] = slack.coefficient;
    s->begin[k] = k;
    s->length[k] = 1;
    s->row[k] = i;
    if (type == 'L' || type == 'G') {
      s->retyped[s->num_retyped] = i;
      s->new_type[s->num_retyped++] = 'E';
    }
    ++k;
  }
  // Closes the column starts: three slacks of one entry each give 0, 1, 2, 3.
  s->begin[k] = k;
}

}  // namespace

int ranges_rows_to_slacks(SolverModel *model, const int *given) {
  SlackColumns slacks;
  int64_t name_bytes = 0;
  for (int32_t i = 0; i < model->num_rows; ++i) {
    if (!is_range_row(model, given, i)) continue;
    name_bytes += range_slack_name(slacks.count++, nullptr, 0) + 1;
  }
  // Recorded before the early return, so a model without such rows gets a count of 0.
  if (model->model_stats) model->model_stats->rows_range = slacks.count;
  if (slacks.count == 0) return 0;
  if (allocate(&slacks, name_bytes) != 0) return ZKERR_OUT_OF_MEMORY;
  fill(&slacks, model, given);
  // The types change last, because the row test and the slack's bound and coefficient are worked
  // out from the old ones.
  ZK_CALL(api_add_variables(model, slacks.count, nullptr, slacks.names, slacks.begin, slacks.length,
                            slacks.coefficient, slacks.row, nullptr, slacks.lower, slacks.upper));
  return modify_constraint_types(model, slacks.num_retyped, slacks.retyped, slacks.new_type);
}
