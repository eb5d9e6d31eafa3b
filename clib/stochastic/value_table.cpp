// The value table of a stochastic core: every value a stochastic parameter may take has an
// index there, which is also its operand in the instruction lists of the core copy.
#include <algorithm>
#include <vector>

#include "core/error_path.h"
#include "model/nlp_code.h"
#include "model/solver_model.h"
#include "model/stoc_record.h"
#include "nlp/linearz_write.h"
#include "stochastic/spex.h"
#include "zunka.h"

namespace {

constexpr int kAddedRoomStep = 10;

bool has_instruction_lists(const SolverModel *model) {
  return model && model->instr_loaded && model->nlp_code;
}

}  // namespace

int spex_find_value(const StocStructure *s, double x, int *index) {
  const std::vector<double> &table = s->value_table;
  const auto core_end = table.begin() + s->core_value_count;
  const auto added_end = core_end + s->added_count;
  auto found = std::find(table.begin(), core_end, x);
  if (found == core_end) {
    if (s->added_sorted) {
      found = std::lower_bound(core_end, added_end, x);
      if (found != added_end && *found != x) found = added_end;
    } else {
      found = std::find(core_end, added_end, x);
    }
    if (found == added_end) return 0;
  }
  *index = static_cast<int>(found - table.begin());
  return 1;
}

int spex_add_value(StocStructure *s, double x) {
  int index = 0;
  if (spex_find_value(s, x, &index)) return 0;
  if (s->added_count == s->added_capacity) {
    s->value_table.resize(
        static_cast<size_t>(s->core_value_count + s->added_capacity + kAddedRoomStep));
    s->added_capacity += kAddedRoomStep;
  }
  s->value_table[static_cast<size_t>(s->core_value_count + s->added_count)] = x;
  ++s->added_count;
  s->added_sorted = false;
  if (!has_instruction_lists(s->core_copy)) return 0;
  // The copy's number indices stay equal to the table's: a value it cannot take is not kept.
  const int rc = linearz_add_number(&s->core_copy->nlp_code->numbers, x, nullptr);
  if (rc != 0) --s->added_count;
  return rc;
}
