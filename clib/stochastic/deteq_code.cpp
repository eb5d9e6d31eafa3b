// The instruction code of a deterministic equivalent of a core held as instruction lists: the
// core's rows copied with their variables moved to another copy of the columns, and the code
// loaded into the equivalent whole or appended to it.
#include "stochastic/deteq_code.h"

#include <string>
#include <vector>

#include "core/error_path.h"
#include "model/model_structures.h"
#include "model/nlp_code.h"
#include "model/opcodes.h"
#include "model/param_access.h"
#include "model/solver_model.h"
#include "model/stoc_record.h"
#include "nlp/code_loader.h"
#include "stochastic/spex.h"
#include "zunka.h"

namespace {

// The code of `d` with its objective first: what the loaders take.
struct Args {
  // Positions here count from the start of the joined code, so obj_begin stays 0 and the first row
  // starts where the objective ends.
  std::vector<int> code, row_begin;
  int obj_begin = 0, obj_len = 0;
};

// Row starts in `d` count from the start of its row code, so each moves up by the objective's
// length: with an objective of 5 words, starts 0 and 7 become 5 and 12. Row lengths are unaffected
// and are taken from `d` directly.
Args args_of(const DeteqCode &d) {
  Args a;
  a.code = d.objective;
  a.obj_len = static_cast<int>(d.objective.size());
  a.code.insert(a.code.end(), d.code.begin(), d.code.end());
  a.row_begin = d.row_begin;
  for (int &b : a.row_begin) b += a.obj_len;
  return a;
}

// The result points into `s`, `d` and `a` and owns nothing, so all three must stay alive and
// unchanged until the loader returns.
CodeArgs code_args(const StocStructure &s, const DeteqCode &d, const Args &a) {
  const bool objective = !d.objective.empty();
  return {static_cast<int>(d.row_begin.size()),
          objective ? 1 : 0,
          static_cast<int>(d.col_types.size()),
          d.pushes_numbers ? s.core_value_count + s.added_count : 0,
          &d.sense,
          d.row_types.c_str(),
          d.col_types.c_str(),
          a.code.data(),
          static_cast<int>(a.code.size()),
          nullptr,
          s.value_table.data(),
          nullptr,
          &a.obj_begin,
          &a.obj_len,
          a.row_begin.data(),
          d.row_len.data(),
          d.lower.data(),
          d.upper.data()};
}

}  // namespace

// Walks the copy instruction by instruction, because an operand can have the same value as an
// opcode. `code` must not be `*out`, since a vector cannot insert a range of itself. On an error
// the copied words stay in `*out`, shifted only up to the bad one.
int spex_deteq_append_shifted(const std::vector<int> &code, int begin, int len, int shift,
                              std::vector<int> *out) {
  const size_t first = out->size();
  out->insert(out->end(), code.begin() + begin, code.begin() + begin + len);
  for (size_t p = first; p < out->size();) {
    const int op = (*out)[p];
    const OpcodeInfo *info = loadnlp_opcode_info(op);
    if (!info) {
      if (op != EP_NO_OP) return ZKERR_INSTRUCT_WRONG_COUNTS;
      ++p;
      continue;
    }
    switch (info->inline_words) {
      case InlineWords::kNone:
        p += 1;
        break;
      case InlineWords::kOne:
        // Other single operands, such as the value-table index of EP_PUSH_NUM, stay as they are:
        // all copies of the core share one table.
        if (op == EP_PUSH_VAR) (*out)[p + 1] += shift;
        p += 2;
        break;
      case InlineWords::kTwo:
        p += 3;
        break;
      // The opcode is followed by a count and that many words, so a count of 3 advances p by 5.
      case InlineWords::kCountedList: {
        const int count = (*out)[p + 1];
        // A negative word of a variable vector pushes a number (0), not a variable.
        if (op == EP_VPUSH_VAR)
          for (int k = 0; k < count; ++k)
            if ((*out)[p + 2 + k] >= 0) (*out)[p + 2 + k] += shift;
        p += 2 + static_cast<size_t>(count);
        break;
      }
    }
  }
  return 0;
}

int spex_deteq_append_row(const StocStructure &s, int row, int shift, DeteqCode *d) {
  const int begin = static_cast<int>(d->code.size());
  ZK_CALL(spex_deteq_append_shifted(s.code, s.row_code_start[row], s.row_code_length[row], shift,
                                    &d->code));
  spex_deteq_close_row(d, begin, s.core_copy->nlp_code->lists[1]->row_type[row]);
  return 0;
}

// `begin` must be taken before the row's first word is appended, as the length is whatever has
// been added since. A caller that extends the row afterwards has to set row_len again.
void spex_deteq_close_row(DeteqCode *d, int begin, char type) {
  d->row_begin.push_back(begin);
  d->row_len.push_back(static_cast<int>(d->code.size()) - begin);
  d->row_types.push_back(type);
}

// Operands are not moved here, so the part's variables must already carry their final column
// numbers.
void spex_deteq_join(const DeteqCode &part, DeteqCode *whole) {
  // Tested before the insert, which would make whole's objective non-empty. The code is postfix,
  // so the EP_PLUS that adds two objectives follows both.
  const bool joined = !whole->objective.empty() && !part.objective.empty();
  whole->objective.insert(whole->objective.end(), part.objective.begin(), part.objective.end());
  if (joined) whole->objective.push_back(EP_PLUS);
  // Taken before the append: a row at 4 in the part lands at 24 when whole holds 20 words.
  const int offset = static_cast<int>(whole->code.size());
  whole->code.insert(whole->code.end(), part.code.begin(), part.code.end());
  for (int b : part.row_begin) whole->row_begin.push_back(b + offset);
  whole->row_len.insert(whole->row_len.end(), part.row_len.begin(), part.row_len.end());
  whole->row_types += part.row_types;
  whole->col_types += part.col_types;
  whole->lower.insert(whole->lower.end(), part.lower.begin(), part.lower.end());
  whole->upper.insert(whole->upper.end(), part.upper.begin(), part.upper.end());
  // A part without an objective keeps its default sense of 1, which must not overwrite a sense
  // already set.
  if (!part.objective.empty()) whole->sense = part.sense;
}

void spex_deteq_append_core_cols(const StocStructure &s, DeteqCode *d) {
  const NlpCode &c = *s.core_copy->nlp_code;
  if (c.vars.types)
    d->col_types.append(c.vars.types, static_cast<size_t>(s.col_count));
  else
    d->col_types.append(static_cast<size_t>(s.col_count), 'C');
  d->lower.insert(d->lower.end(), s.lower_bounds.begin(), s.lower_bounds.end());
  d->upper.insert(d->upper.end(), s.upper_bounds.begin(), s.upper_bounds.end());
}

// Adding may grow the table, so indices are obtained before code_args takes its pointer and count.
int spex_deteq_value_index(StocStructure *s, double x, int *index) {
  ZK_CALL(spex_add_value(s, x));
  return spex_find_value(s, x, index) ? 0 : ZKERR_STOC_NO_OUTCOME;
}

// Sums column lengths rather than differences of column starts, so unused space between columns is
// not counted.
int spex_deteq_nonzeros(const SolverModel *model) {
  int count = 0;
  for (int j = 0; j < model->num_cols; ++j) count += model->col_len[j];
  return count;
}

// Both parameters are set before the load so that they are in force while the loader reads the
// code.
int spex_deteq_load_code(const StocStructure &s, const DeteqCode &d, SolverModel *target) {
  ZK_CALL(model_set_int_param(target, ZK_IPARAM_INSTRUCT_LOADTYPE, 1));
  ZK_CALL(model_set_int_param(target, ZK_IPARAM_NLP_LINEARZ, 1));
  const Args a = args_of(d);
  return loadnlp_load_code(target, code_args(s, d, a));
}

int spex_deteq_add_code(const StocStructure &s, const DeteqCode &d, SolverModel *target) {
  const Args a = args_of(d);
  return loadnlp_add_code(target, code_args(s, d, a));
}
