// The instruction-list mirror of column additions and deletions (see code_mirror.h).
//
// A linear term is written as six words: EP_PUSH_NUM q, EP_PUSH_VAR j, EP_MULTIPLY, EP_PLUS,
// q indexing the number table. An addition first moves every row's code up so that each row is
// followed by room for its new terms (the rows from the last down, so nothing is overwritten
// before it moves), then appends the terms at the rows' ends.
#include "nlp/code_mirror.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <numeric>

#include "core/alloc.h"
#include "core/error_path.h"
#include "model/nlp_code.h"
#include "model/opcodes.h"
#include "model/solver_model.h"
#include "nlp/linearz_code.h"
#include "zunka.h"

namespace {

// prepare_lists counts room in multiples of this and divides by it to get how many numbers to
// reserve, so it must equal the word count append_term writes.
constexpr int32_t kTermWords = 6;
constexpr double kDefaultUpper = 1e31;

bool has_nonlinear_data(const SolverModel *model) {
  return model->nlp_nz + model->nlp_obj_nz > 0;
}

// A null array counts as success and stays null, so optional columns of the variable table that
// were never made stay absent while the others grow.
template <typename T>
bool grow(T **array, int64_t count) {
  if (!*array) return true;
  return mem_detail::resize_block(array, static_cast<uint64_t>(std::max<int64_t>(count, 1))) == 0;
}

// Room for `extra` more variables in the table (types made when given and missing).
int reserve_variables(NlpVarTable *vars, int32_t extra, bool types_given) {
  const int64_t needed = static_cast<int64_t>(vars->count) + extra;
  // Variables already in the table had no type recorded, so they are entered as 'C' before the new
  // ones receive theirs.
  if (types_given && !vars->types) {
    if (mem_alloc_bytes(&vars->types, static_cast<uint64_t>(std::max<int64_t>(needed, 1)), __FILE__,
                        __LINE__) != 0)
      return ZKERR_OUT_OF_MEMORY;
    std::memset(vars->types, 'C', static_cast<size_t>(vars->count));
  }
  if (needed <= vars->capacity) return 0;
  if (!grow(&vars->lower, needed) || !grow(&vars->upper, needed) ||
      !grow(&vars->index_map, needed) || !grow(&vars->start, needed) ||
      !grow(&vars->types, needed) || !grow(&vars->start_lower, needed) ||
      !grow(&vars->start_upper, needed))
    return ZKERR_OUT_OF_MEMORY;
  // Raised only after every array has grown; after a failure part way the old capacity stands and
  // the next call resizes them all again.
  vars->capacity = static_cast<int32_t>(needed);
  return 0;
}

int reserve_numbers(NumberTable *numbers, int64_t extra) {
  const int64_t needed = numbers->count + extra;
  if (needed <= numbers->capacity) return 0;
  if (mem_realloc_doubles(&numbers->values, static_cast<uint64_t>(needed), __FILE__, __LINE__) != 0)
    return ZKERR_OUT_OF_MEMORY;
  numbers->capacity = static_cast<int32_t>(needed);
  return 0;
}

// Returns the index the value was stored at, which becomes the operand of EP_PUSH_NUM. There is no
// capacity check here: reserve_numbers must have made the room beforehand.
int32_t append_number(NumberTable *numbers, double value) {
  numbers->values[numbers->count] = value;
  ++numbers->count_added;
  return numbers->count++;
}

// Calls `visit(word)` for every variable operand of the list's rows (EP_PUSH_VAR and the
// operands of EP_VPUSH_VAR), with the position of the instruction.
template <typename Visit>
void for_each_variable_operand(InstructionList *list, Visit visit) {
  for (int32_t row = 0; row < list->num_rows; ++row) {
    const int32_t end = list->row_end[row];
    for (int32_t at = list->row_begin[row]; at < end;) {
      // Stepping by whole instructions keeps an operand whose value happens to equal an opcode
      // from being read as one.
      const int32_t words = linearz_instruction_words(list->code, at, end);
      if (list->code[at] == EP_PUSH_VAR && words == 2) visit(list->code + at, list->code + at + 1);
      // The operands of this instruction start at its third word. The visitor gets a null opcode
      // pointer, which tells it that the opcode is shared by several operands and cannot be
      // rewritten for one of them.
      if (list->code[at] == EP_VPUSH_VAR)
        for (int32_t k = 2; k < words; ++k) visit(nullptr, list->code + at + k);
      at += words;
    }
  }
}

// ---- Additions -----------------------------------------------------------------------------

// The rows of `list` in the order their code lies.
void storage_order(const InstructionList *list, int32_t *order) {
  // Row numbers need not follow code positions, so the rows are sorted by where they begin; rows
  // with equal begins keep their index order.
  std::iota(order, order + list->num_rows, 0);
  std::stable_sort(order, order + list->num_rows, [list](int32_t a, int32_t b) {
    return list->row_begin[a] < list->row_begin[b];
  });
}

// Moves every row up so that row r is followed by room[r] free words; the rows from the last
// (in storage order) down, each with the words between it and the next row, so nothing is
// overwritten before it moves.
void open_room_after_rows(InstructionList *list, const int32_t *room, const int32_t *order) {
  // Example: row 0 at words 0 to 3, row 1 at words 4 to 9, room 6 and 12, so the total is 18. Row
  // 1 is moved first, by 18 - 12 = 6, to words 10 to 15 with 12 free words after it. Row 0 is then
  // moved by 6 - 6 = 0 and has words 4 to 9 free. code_len goes from 10 to 28, which the list must
  // already have capacity for.
  int64_t total = 0;
  for (int32_t r = 0; r < list->num_rows; ++r) total += room[r];
  if (total == 0) return;
  int64_t shift_after = total;  // shift of the words after the row being moved
  int32_t next_begin = list->code_len;
  for (int32_t k = list->num_rows - 1; k >= 0; --k) {
    const int32_t r = order[k];
    const int32_t begin = list->row_begin[r], end = list->row_end[r];
    const int64_t shift = shift_after - room[r];
    // The words between this row and the next go first and by the larger shift. Moving the row
    // before them could write over them, and the difference between the two shifts is the row's
    // free room.
    std::memmove(list->code + end + shift_after, list->code + end,
                 sizeof(int32_t) * static_cast<size_t>(next_begin - end));
    std::memmove(list->code + begin + shift, list->code + begin,
                 sizeof(int32_t) * static_cast<size_t>(end - begin));
    list->row_begin[r] = static_cast<int32_t>(begin + shift);
    list->row_end[r] = static_cast<int32_t>(end + shift);
    shift_after = shift;
    next_begin = begin;
  }
  list->code_len += static_cast<int32_t>(total);
  // The entry past the last row holds the end of the code, so it has to follow the new length.
  list->row_begin[list->num_rows] = list->code_len;
}

// The row's code leaves its value on the stack; the term pushes number and variable, multiplies
// them and adds the product to that value. Writing starts at row_end without a bounds check, so
// open_room_after_rows must have run with this term counted in the row's room.
void append_term(InstructionList *list, int32_t row, int32_t number, int32_t variable) {
  int32_t *at = list->code + list->row_end[row];
  const int32_t words[kTermWords] = {EP_PUSH_NUM, number,      EP_PUSH_VAR,
                                     variable,    EP_MULTIPLY, EP_PLUS};
  std::memcpy(at, words, sizeof words);
  list->row_end[row] += kTermWords;
  list->row_len[row] += kTermWords;
}

// Auxiliary variables after the model's columns move up by `count`, in the table and the code.
void shift_auxiliary_variables(NlpCode *code, int32_t first_aux, int32_t count) {
  NlpVarTable *v = &code->vars;
  // Runs from the highest index down because each entry moves to a higher slot; going upwards
  // would overwrite entries not yet moved. v->count is left alone here and raised by the caller.
  for (int32_t i = v->count - 1; i >= first_aux; --i) {
    const int32_t to = i + count;
    v->lower[to] = v->lower[i];
    v->upper[to] = v->upper[i];
    if (v->index_map)
      v->index_map[to] = v->index_map[i] >= first_aux ? v->index_map[i] + count : v->index_map[i];
    if (v->start) v->start[to] = v->start[i];
    if (v->types) v->types[to] = v->types[i];
    if (v->start_lower) v->start_lower[to] = v->start_lower[i];
    if (v->start_upper) v->start_upper[to] = v->start_upper[i];
  }
  for (InstructionList *list : code->lists)
    if (list)
      for_each_variable_operand(list, [&](int32_t *, int32_t *operand) {
        if (*operand >= first_aux) *operand += count;
      });
}

void add_variable(NlpVarTable *v, int32_t i, char type, double lower, double upper) {
  v->lower[i] = lower;
  v->upper[i] = upper;
  if (v->start_lower) v->start_lower[i] = lower;
  if (v->start_upper) v->start_upper[i] = upper;
  if (v->types) v->types[i] = type;
  if (type == 'B' || type == 'I') ++v->n_intvar;
  if (v->index_map) v->index_map[i] = i;
  // The start is the midpoint of the bounds, for example 4 for bounds 2 and 6. A variable with
  // lower bound 0 and an upper bound of 1e30 or more starts at 0, since its midpoint would be a
  // huge value.
  if (v->start) v->start[i] = upper >= 1e30 && lower == 0.0 ? 0.0 : (lower + upper) * 0.5;
}

// Without col_lens the length is the distance to the next column's begin, so col_begins then needs
// count + 1 entries.
int32_t column_length(int k, const int *col_begins, const int *col_lens) {
  return col_lens ? col_lens[k] : col_begins[k + 1] - col_begins[k];
}

// Per-row room and storage order of one list. Returns 0 or 2001.
int plan_list(const InstructionList *list, int32_t **room, int32_t **order) {
  const uint64_t rows = static_cast<uint64_t>(std::max(list->num_rows, 1));
  // The room is zeroed because prepare_lists adds to it term by term. If the second allocation
  // fails the first stays in the plan, and code_mirror_prepare_columns releases it.
  if (mem_calloc_ints(room, rows, __FILE__, __LINE__) != 0 ||
      mem_alloc_ints(order, rows, __FILE__, __LINE__) != 0)
    return ZKERR_OUT_OF_MEMORY;
  storage_order(list, *order);
  return 0;
}

int prepare_lists(NlpCode *code, int count, const int *col_begins, const int *col_lens,
                  const int *rows, const double *costs, ColumnMirror *plan) {
  int64_t words[2] = {0, 0};
  for (int part = 0; part < 2; ++part) {
    const InstructionList *list = code->lists[part];
    if (!list) continue;
    if (plan_list(list, &plan->room[part], &plan->order[part]) != 0) return ZKERR_OUT_OF_MEMORY;
  }
  // The tests here and in the next loop must match those in code_mirror_add_columns exactly: a
  // term appended there but not counted here would run into the following row. Zero costs get no
  // term, while matrix entries are counted whatever their value.
  if (code->lists[0] && code->lists[0]->num_rows > 0)
    for (int k = 0; costs && k < count; ++k)
      if (costs[k] != 0.0) plan->room[0][0] += kTermWords;
  const InstructionList *constraints = code->lists[1];
  for (int k = 0; constraints && col_begins && k < count; ++k)
    for (int32_t e = col_begins[k]; e < col_begins[k] + column_length(k, col_begins, col_lens); ++e)
      if (rows[e] < constraints->num_rows) plan->room[1][rows[e]] += kTermWords;
  int64_t numbers = 0;
  for (int part = 0; part < 2; ++part) {
    const InstructionList *list = code->lists[part];
    if (!list) continue;
    for (int32_t r = 0; r < list->num_rows; ++r) words[part] += plan->room[part][r];
    // Each term takes one new number: three entries in the constraints give 18 words and 3
    // numbers.
    numbers += words[part] / kTermWords;
    if (loadnlp_reserve_list(code->lists[part], list->num_rows, list->code_len + words[part]) != 0)
      return ZKERR_OUT_OF_MEMORY;
  }
  return reserve_numbers(&code->numbers, numbers);
}

// ---- Deletions -----------------------------------------------------------------------------

// The new index of variable v of the table: model columns by `new_index`, auxiliary variables
// after them moved down by the columns deleted.
struct VariableMap {
  const int32_t *new_index;
  int32_t old_cols;
  int32_t deleted;
  // Example: with 5 old columns of which 1 and 3 are deleted, new_index is {0, -1, 1, -1, 2};
  // column 4 becomes 2 and auxiliary variable 6 becomes 4. A negative input is returned unchanged,
  // which also keeps it from indexing new_index.
  int32_t operator()(int32_t v) const {
    if (v < 0) return v;
    return v < old_cols ? new_index[v] : v - deleted;
  }
};

// Works in place from the front, which relies on new_index keeping the surviving columns in their
// old order, so that no entry moves to a higher slot than its own. The integer count drops for
// deleted 'B' and 'I' variables, undoing what add_variable counted.
void compact_variable_table(NlpVarTable *v, const VariableMap &map) {
  int32_t kept = 0;
  for (int32_t i = 0; i < v->count; ++i) {
    const int32_t to = map(i);
    if (to < 0) {
      if (v->types && (v->types[i] == 'B' || v->types[i] == 'I')) --v->n_intvar;
      continue;
    }
    v->lower[to] = v->lower[i];
    v->upper[to] = v->upper[i];
    if (v->index_map) v->index_map[to] = map(v->index_map[i]);
    if (v->start) v->start[to] = v->start[i];
    if (v->types) v->types[to] = v->types[i];
    if (v->start_lower) v->start_lower[to] = v->start_lower[i];
    if (v->start_upper) v->start_upper[to] = v->start_upper[i];
    ++kept;
  }
  v->num_aux = std::min(v->num_aux, kept);
  v->count = kept;
}

// Uses of deleted variables become the number 0; the others are renumbered.
void rewrite_variable_operands(InstructionList *list, const VariableMap &map) {
  // EP_PUSH_VAR and EP_PUSH_NUM both take two words, so replacing one by the other leaves row
  // lengths and instruction boundaries as they were.
  for_each_variable_operand(list, [&](int32_t *opcode, int32_t *operand) {
    const int32_t to = map(*operand);
    if (to >= 0) {
      *operand = to;
    } else if (opcode) {
      *opcode = EP_PUSH_NUM;
      *operand = kNumZero;
    } else {
      *operand = kNumZero;
    }
  });
}

// Whether the row ends with the term "number times the number 0, added", read at instruction
// boundaries (`starts` lists where the row's instructions begin).
bool ends_with_zero_term(const InstructionList *list, const int32_t *starts, int32_t count,
                         int32_t end) {
  if (count < 4) return false;
  const int32_t *c = list->code;
  // The term is four instructions of 2 + 2 + 1 + 1 words, so its two pushes must begin at end - 6
  // and end - 4. Comparing with the recorded starts rules out a match that begins inside another
  // instruction.
  const int32_t a = starts[count - 4], b = starts[count - 3];
  return a == end - 6 && b == end - 4 && c[a] == EP_PUSH_NUM && c[b] == EP_PUSH_NUM &&
         c[b + 1] == kNumZero && c[end - 2] == EP_MULTIPLY && c[end - 1] == EP_PLUS;
}

// Drops the zero terms a row ends with while it holds more than one term's words.
int drop_trailing_zero_terms(InstructionList *list) {
  int32_t *starts = nullptr;
  int32_t capacity = 0;
  for (int32_t row = 0; row < list->num_rows; ++row) {
    const int32_t begin = list->row_begin[row];
    int32_t end = list->row_end[row];
    // One buffer serves all rows and grows to the longest. A row cannot hold more instructions
    // than words, so its word count is enough.
    if (end - begin > capacity) {
      capacity = end - begin;
      if (mem_realloc_ints(&starts, static_cast<uint64_t>(capacity), __FILE__, __LINE__) != 0) {
        std::free(starts);
        return ZKERR_OUT_OF_MEMORY;
      }
    }
    int32_t count = 0;
    for (int32_t at = begin; at < end; at += linearz_instruction_words(list->code, at, end))
      starts[count++] = at;
    // The strict comparison keeps a row from being emptied. Dropping one term takes four entries
    // off `starts`, so the next pass tests the instructions before it. A zero term with a live
    // term after it stays in the code and adds 0.
    while (end - begin > kTermWords && ends_with_zero_term(list, starts, count, end)) {
      std::fill(list->code + end - kTermWords, list->code + end, EP_NO_OP);
      end -= kTermWords;
      count -= 4;
    }
    // Must come before row_end is overwritten, because the old end gives the number of words
    // dropped.
    list->row_len[row] -= list->row_end[row] - end;
    list->row_end[row] = end;
  }
  std::free(starts);
  return 0;
}

}  // namespace

// When this is false the plan stays inactive and the instruction lists are left untouched by the
// addition.
bool code_mirror_follows_added_columns(const SolverModel *model) {
  if (!model->instr_loaded || !model->nlp_code || !has_nonlinear_data(model)) return false;
  return !model->relax_active && !model->mip_active;
}

bool code_mirror_follows_deleted_columns(const SolverModel *model) {
  if (!model->instr_loaded || !model->nlp_code || !has_nonlinear_data(model)) return false;
  return !(model->relax_active || model->global_work);
}

// Makes every allocation the addition needs, so that code_mirror_add_columns, which returns
// nothing, has no failure to report. Variable, number and code counts are unchanged on return;
// only capacities may have grown. An inactive plan with return 0 means there is no mirror to
// update.
int code_mirror_prepare_columns(SolverModel *model, int count, bool types_given,
                                const int *col_begins, const int *col_lens, const int *rows,
                                const double *costs, ColumnMirror *plan) {
  *plan = ColumnMirror{};
  if (!code_mirror_follows_added_columns(model)) return 0;
  NlpCode *code = model->nlp_code;
  int rc = reserve_variables(&code->vars, count, types_given);
  if (rc == 0) rc = prepare_lists(code, count, col_begins, col_lens, rows, costs, plan);
  if (rc != 0) {
    code_mirror_release(plan);
    return rc;
  }
  plan->active = true;
  return 0;
}

// Resetting the plan clears its pointers and the active flag, so releasing it again, or releasing
// one that was only partly filled, does no harm.
void code_mirror_release(ColumnMirror *plan) {
  for (int part = 0; part < 2; ++part) {
    std::free(plan->room[part]);
    std::free(plan->order[part]);
  }
  *plan = ColumnMirror{};
}

void code_mirror_add_columns(SolverModel *model, ColumnMirror *plan, int count, const char *types,
                             const int *col_begins, const int *col_lens, const double *values,
                             const int *rows, const double *costs, const double *lower,
                             const double *upper) {
  if (!plan->active) return;
  NlpCode *code = model->nlp_code;
  NlpVarTable *vars = &code->vars;
  // num_cols must already include the new columns. With 10 columns and 2 added it is 12, so the
  // new ones take indices 10 and 11, and auxiliary variables that began at 10 move to 12.
  const int32_t first = model->num_cols - count;
  // Has to precede the new terms: their operands are at or above `first` and would be moved up as
  // well. It also reads the old vars->count, which is raised only further down.
  if (vars->count > first) shift_auxiliary_variables(code, first, count);
  for (int k = 0; k < count; ++k)
    add_variable(vars, first + k, types ? types[k] : 'C', lower ? lower[k] : 0.0,
                 upper ? upper[k] : kDefaultUpper);
  vars->count += count;
  InstructionList *objective = code->lists[0], *constraints = code->lists[1];
  if (objective && objective->num_rows > 0) {
    // Rows must be opened before the first append, since the free words after each row do not
    // exist until then.
    open_room_after_rows(objective, plan->room[0], plan->order[0]);
    for (int k = 0; costs && k < count; ++k)
      if (costs[k] != 0.0)
        append_term(objective, 0, append_number(&code->numbers, costs[k]), first + k);
  }
  if (constraints && col_begins) {
    open_room_after_rows(constraints, plan->room[1], plan->order[1]);
    for (int k = 0; k < count; ++k)
      for (int32_t e = col_begins[k]; e < col_begins[k] + column_length(k, col_begins, col_lens);
           ++e)
        if (rows[e] < constraints->num_rows)
          append_term(constraints, rows[e], append_number(&code->numbers, values[e]), first + k);
  }
  code_mirror_release(plan);
}

// new_index has one entry for each of the old_cols columns before the deletion, negative for a
// deleted one. If none is negative, the table and code are not touched.
int code_mirror_delete_columns(SolverModel *model, const int32_t *new_index, int32_t old_cols) {
  if (!code_mirror_follows_deleted_columns(model)) return 0;
  int32_t deleted = 0;
  for (int32_t j = 0; j < old_cols; ++j) deleted += new_index[j] < 0;
  if (deleted == 0) return 0;
  NlpCode *code = model->nlp_code;
  const VariableMap map{new_index, old_cols, deleted};
  compact_variable_table(&code->vars, map);
  for (InstructionList *list : code->lists) {
    if (!list) continue;
    rewrite_variable_operands(list, map);
    ZK_CALL(drop_trailing_zero_terms(list));
  }
  // Runs last, once every list has its final row ends and the dropped terms have been overwritten
  // with EP_NO_OP.
  return linearz_compact_code(model, 0);
}
