// Walking and compacting instruction lists (see linearz_code.h). A list is compacted into new
// arrays that replace the old ones only when both lists are done, so a failure leaves the model
// as it was. The foldings match whole instructions: the words already written for a row are
// kept with the start of each instruction, and the words ahead are read instruction by
// instruction, so an operand word never passes for an opcode.
#include "nlp/linearz_code.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <new>
#include <vector>

#include "core/alloc.h"
#include "core/error_path.h"
#include "model/handle_check.h"
#include "model/nlp_code.h"
#include "model/opcodes.h"
#include "model/param_access.h"
#include "model/solver_model.h"
#include "nlp/linearz_write.h"
#include "zunka.h"

namespace {

// What the foldings read: numbers (and where new ones go), variable bounds, big M and delta.
struct FoldContext {
  NlpCode *code;
  double big_m;
  double delta;

  double number(int32_t operand) const {
    return linearz_table_number(&code->numbers, code->constants, operand);
  }
  double lower(int32_t var) const { return code->vars.lower[var]; }
  int add_number(double value, int32_t *operand) const {
    return linearz_add_number(&code->numbers, value, operand);
  }
};

// The instructions of one source row, EP_NO_OP words and dropped markers left out.
struct SourceRow {
  const int32_t *code;
  std::vector<int32_t> starts;
  std::vector<int32_t> words;

  size_t size() const { return starts.size(); }
  int32_t op(size_t i) const { return i < starts.size() ? code[starts[i]] : EP_NO_OP; }
  int32_t arg(size_t i) const { return code[starts[i] + 1]; }
};

// The compacted code of one list, with the instruction starts of the row being written.
struct RowWriter {
  std::vector<int32_t> out;
  std::vector<size_t> starts;

  size_t size() const { return starts.size(); }
  // Opcode and operand of the k-th instruction from the end (k = 1 the last).
  int32_t op(size_t k) const { return k <= starts.size() ? out[starts[starts.size() - k]] : 0; }
  int32_t arg(size_t k) const { return out[starts[starts.size() - k] + 1]; }
  void copy(const int32_t *code, int32_t at, int32_t words) {
    starts.push_back(out.size());
    out.insert(out.end(), code + at, code + at + words);
  }
  void emit(int32_t opcode) {
    starts.push_back(out.size());
    out.push_back(opcode);
  }
  void emit(int32_t opcode, int32_t operand) {
    emit(opcode);
    out.push_back(operand);
  }
  void drop(size_t k) {
    out.resize(starts[starts.size() - k]);
    starts.resize(starts.size() - k);
  }
};

bool is_push(int32_t op) {
  return op == EP_PUSH_NUM || op == EP_PUSH_VAR;
}

// ---- Power folding ---------------------------------------------------------------------------

// a^x b1^y1 ... bk^yk (a, b positive numbers) -> exp(x ln a + y1 ln b1 + ...), with the one
// multiplier that may stand between the first power and the factors. The tail ends with
// PUSH_NUM a, PUSH_VAR x; `i` is the EP_POWER. Returns the source instructions consumed (0:
// nothing folded) or -1 when a number could not be added.
int fold_constant_base_powers(const FoldContext &ctx, RowWriter *w, const SourceRow &s, size_t i) {
  if (w->size() < 2 || w->op(2) != EP_PUSH_NUM || w->op(1) != EP_PUSH_VAR) return 0;
  const double a = ctx.number(w->arg(2));
  if (!(a > 0)) return 0;
  size_t at = i + 1, multiplier = 0;
  if (s.op(at) == EP_MULTIPLY) {
    multiplier = 1;
  } else if (is_push(s.op(at)) && s.op(at + 1) == EP_MULTIPLY) {
    multiplier = 2;
  }
  at += multiplier;
  std::vector<size_t> factors;
  while (s.op(at) == EP_PUSH_NUM && s.op(at + 1) == EP_PUSH_VAR && s.op(at + 2) == EP_POWER &&
         s.op(at + 3) == EP_MULTIPLY) {
    factors.push_back(at);
    at += 4;
  }
  if (factors.empty()) return 0;
  for (size_t f : factors)
    if (!(ctx.number(s.arg(f)) > 0)) return 0;
  const int32_t x = w->arg(1);
  int32_t operand = 0;
  if (ctx.add_number(std::log(a), &operand)) return -1;
  w->drop(2);
  w->emit(EP_PUSH_NUM, operand);
  w->emit(EP_PUSH_VAR, x);
  w->emit(EP_MULTIPLY);
  for (size_t f : factors) {
    if (ctx.add_number(std::log(ctx.number(s.arg(f))), &operand)) return -1;
    w->emit(EP_PUSH_NUM, operand);
    w->emit(EP_PUSH_VAR, s.arg(f + 1));
    w->emit(EP_MULTIPLY);
    w->emit(EP_PLUS);
  }
  w->emit(EP_EXP);
  if (multiplier == 2) w->emit(s.op(i + 1), s.arg(i + 1));
  if (multiplier > 0) w->emit(EP_MULTIPLY);
  return static_cast<int>(at - i);
}

// d x^c with |d| beyond big M or below delta -> exp(c ln x + ln|d|), negated for d < 0, so that
// the solvers do not see the extreme coefficient. Only for a variable bounded away from 0: at
// x = 0 the logarithm has no value where d x^c (c > 0) is 0. The tail ends with PUSH_VAR x,
// PUSH_NUM c. Returns as fold_constant_base_powers.
int fold_scaled_power(const FoldContext &ctx, RowWriter *w, const SourceRow &s, size_t i) {
  if (w->size() < 2 || w->op(2) != EP_PUSH_VAR || w->op(1) != EP_PUSH_NUM) return 0;
  const int32_t x = w->arg(2), c = w->arg(1);
  if (!(ctx.lower(x) > 0)) return 0;
  const bool leading = w->size() >= 3 && s.op(i + 1) == EP_MULTIPLY && w->op(3) == EP_PUSH_NUM;
  const bool trailing = s.op(i + 1) == EP_PUSH_NUM && s.op(i + 2) == EP_MULTIPLY;
  if (!leading && !trailing) return 0;
  const double d = ctx.number(leading ? w->arg(3) : s.arg(i + 1));
  const double m = std::fabs(d);
  if (!(m >= ctx.big_m || (m <= ctx.delta && m > 0)) || !std::isfinite(m)) return 0;
  int32_t operand = 0;
  if (ctx.add_number(std::log(m), &operand)) return -1;
  w->drop(leading ? 3 : 2);
  w->emit(EP_PUSH_VAR, x);
  w->emit(EP_LN);
  w->emit(EP_PUSH_NUM, c);
  w->emit(EP_MULTIPLY);
  w->emit(EP_PUSH_NUM, operand);
  w->emit(EP_PLUS);
  w->emit(EP_EXP);
  if (d < 0) w->emit(EP_NEGATE);
  return leading ? 2 : 3;
}

// ---- Logarithm folding -----------------------------------------------------------------------

struct LogForm {
  int32_t log_op;  // EP_LN or EP_LOG
  int32_t x_op;    // EP_LNX or EP_LOGX
  double lg(double v) const { return log_op == EP_LN ? std::log(v) : std::log10(v); }
};

// The product of v with a (a number or a variable) as the last three instructions of the tail,
// in either order: *a_at is the position (from the end) of a's push.
bool tail_product_with(const RowWriter &w, size_t end_at, int32_t v, size_t *a_at) {
  if (w.size() < end_at + 2 || w.op(end_at) != EP_MULTIPLY) return false;
  const size_t first = end_at + 2, second = end_at + 1;
  if (!is_push(w.op(first)) || !is_push(w.op(second))) return false;
  if (w.op(second) == EP_PUSH_VAR && w.arg(second) == v) {
    *a_at = first;
    return true;
  }
  if (w.op(first) == EP_PUSH_VAR && w.arg(first) == v) {
    *a_at = second;
    return true;
  }
  return false;
}

// p + q v in one of its four written orders as the last five instructions of the tail.
bool tail_linear_of(const RowWriter &w, int32_t v, int32_t *p, int32_t *q) {
  if (w.size() < 5 || w.op(1) != EP_PLUS) return false;
  auto num = [&w](size_t k) { return w.op(k) == EP_PUSH_NUM; };
  auto var = [&w, v](size_t k) { return w.op(k) == EP_PUSH_VAR && w.arg(k) == v; };
  if (w.op(2) == EP_MULTIPLY && num(5) && ((num(4) && var(3)) || (var(4) && num(3)))) {
    *p = w.arg(5);
    *q = num(4) ? w.arg(4) : w.arg(3);
    return true;
  }
  if (w.op(3) == EP_MULTIPLY && num(2) && ((num(5) && var(4)) || (var(5) && num(4)))) {
    *p = w.arg(2);
    *q = num(5) ? w.arg(5) : w.arg(4);
    return true;
  }
  return false;
}

// v L(a v) with a a positive number or a nonnegative variable: rule 3 has v before the
// logarithm (leading), rule 4 after it. Returns the instructions consumed, 0 when the value
// test fails, -1 on memory.
int fold_log_of_product(const FoldContext &ctx, const LogForm &f, RowWriter *w, int32_t v,
                        bool leading, size_t a_at) {
  const int32_t a_op = w->op(a_at), a = w->arg(a_at);
  int32_t lg_operand = 0;
  if (a_op == EP_PUSH_NUM) {
    const double c = ctx.number(a);
    if (!(c > 0)) return 0;
    if (c != 1 && ctx.add_number(f.lg(c), &lg_operand)) return -1;
    w->drop(leading ? 4 : 3);
    if (c != 1) {
      if (leading) {
        w->emit(EP_PUSH_VAR, v);
        w->emit(EP_PUSH_NUM, lg_operand);
      } else {
        w->emit(EP_PUSH_NUM, lg_operand);
        w->emit(EP_PUSH_VAR, v);
      }
      w->emit(EP_MULTIPLY);
    }
  } else {
    if (!(ctx.lower(a) >= 0)) return 0;
    w->drop(leading ? 4 : 3);
    if (leading) {
      w->emit(EP_PUSH_VAR, v);
      w->emit(EP_PUSH_VAR, a);
      w->emit(f.log_op);
    } else {
      w->emit(EP_PUSH_VAR, a);
      w->emit(f.log_op);
      w->emit(EP_PUSH_VAR, v);
    }
    w->emit(EP_MULTIPLY);
  }
  w->emit(EP_PUSH_VAR, v);
  w->emit(f.x_op);
  const bool alone = a_op == EP_PUSH_NUM && ctx.number(a) == 1;
  if (!alone) w->emit(EP_PLUS);
  return 1;
}

// v L(p + q v) (rule 5 v before, rule 6 after) -> (X(p + q v) - p L(p + q v)) / q, or lg(p) v
// when q = 0 (only for p > 0: L(p) has no value otherwise).
int fold_log_of_linear(const FoldContext &ctx, const LogForm &f, RowWriter *w, int32_t v,
                       bool leading, int32_t p, int32_t q) {
  const double pv = ctx.number(p), qv = ctx.number(q);
  if (qv == 0) {
    if (!(pv > 0)) return 0;
    int32_t lg_operand = 0;
    if (ctx.add_number(f.lg(pv), &lg_operand)) return -1;
    w->drop(leading ? 6 : 5);
    if (leading) w->emit(EP_PUSH_VAR, v);
    w->emit(EP_PUSH_NUM, lg_operand);
    if (!leading) w->emit(EP_PUSH_VAR, v);
    w->emit(EP_MULTIPLY);
    return 1;
  }
  w->drop(leading ? 6 : 5);
  auto linear = [&] {
    w->emit(EP_PUSH_NUM, p);
    w->emit(EP_PUSH_NUM, q);
    w->emit(EP_PUSH_VAR, v);
    w->emit(EP_MULTIPLY);
    w->emit(EP_PLUS);
  };
  linear();
  w->emit(f.x_op);
  w->emit(EP_PUSH_NUM, p);
  linear();
  w->emit(f.log_op);
  w->emit(EP_MULTIPLY);
  w->emit(EP_MINUS);
  w->emit(EP_PUSH_NUM, q);
  w->emit(EP_DIVIDE);
  return 1;
}

// At the logarithm `i`: the first rule whose words match decides. Returns the source
// instructions consumed (0: the logarithm is written unchanged) or -1 on memory.
int fold_logarithm(const FoldContext &ctx, RowWriter *w, const SourceRow &s, size_t i) {
  const LogForm f{s.op(i), s.op(i) == EP_LN ? EP_LNX : EP_LOGX};
  const bool times_next = s.op(i + 1) == EP_MULTIPLY;
  const bool times_var = s.op(i + 1) == EP_PUSH_VAR && s.op(i + 2) == EP_MULTIPLY;
  auto done = [](int rc, int consumed) { return rc <= 0 ? rc : consumed; };
  // Rule 1: v, v, L, *.   Rule 2: v, L, v, *.
  if (times_next && w->size() >= 2 && w->op(1) == EP_PUSH_VAR && w->op(2) == EP_PUSH_VAR &&
      w->arg(1) == w->arg(2)) {
    const int32_t v = w->arg(1);
    w->drop(2);
    w->emit(EP_PUSH_VAR, v);
    w->emit(f.x_op);
    return 2;
  }
  if (times_var && w->size() >= 1 && w->op(1) == EP_PUSH_VAR && w->arg(1) == s.arg(i + 1)) {
    w->drop(1);
    w->emit(EP_PUSH_VAR, s.arg(i + 1));
    w->emit(f.x_op);
    return 3;
  }
  size_t a_at = 0;
  // Rule 3: v, (a v), L, *.   Rule 4: (a v), L, v, *.
  if (times_next && w->size() >= 4 && w->op(4) == EP_PUSH_VAR &&
      tail_product_with(*w, 1, w->arg(4), &a_at))
    return done(fold_log_of_product(ctx, f, w, w->arg(4), true, a_at), 2);
  if (times_var && tail_product_with(*w, 1, s.arg(i + 1), &a_at))
    return done(fold_log_of_product(ctx, f, w, s.arg(i + 1), false, a_at), 3);
  int32_t p = 0, q = 0;
  // Rule 5: v, (p + q v), L, *.   Rule 6: (p + q v), L, v, *.
  if (times_next && w->size() >= 6 && w->op(6) == EP_PUSH_VAR &&
      tail_linear_of(*w, w->arg(6), &p, &q))
    return done(fold_log_of_linear(ctx, f, w, w->arg(6), true, p, q), 2);
  if (times_var && tail_linear_of(*w, s.arg(i + 1), &p, &q))
    return done(fold_log_of_linear(ctx, f, w, s.arg(i + 1), false, p, q), 3);
  return 0;
}

}  // namespace

namespace {

void read_source_row(const int32_t *code, int32_t begin, int32_t end, bool drop_user,
                     SourceRow *s) {
  s->code = code;
  s->starts.clear();
  s->words.clear();
  for (int32_t at = begin; at < end;) {
    const int32_t words = linearz_instruction_words(code, at, end);
    if (code[at] != EP_NO_OP && !(drop_user && code[at] == EP_USRCOD)) {
      s->starts.push_back(at);
      s->words.push_back(words);
    }
    at += words;
  }
}

// One list compacted into new code: for each new row its old index (-1 for the row of the
// number 0 that an emptied list gets) and its code range.
struct CompactedList {
  std::vector<int32_t> code;
  std::vector<int32_t> old_row;
  std::vector<int32_t> begin, end;
};

// Writes the row's instructions, folding at powers and logarithms when `fold` is given.
int write_row(const FoldContext *fold, const SourceRow &s, RowWriter *w) {
  w->starts.clear();
  for (size_t k = 0; k < s.size();) {
    int consumed = 0;
    const int32_t op = s.op(k);
    if (fold && op == EP_POWER) {
      consumed = fold_constant_base_powers(*fold, w, s, k);
      if (consumed == 0) consumed = fold_scaled_power(*fold, w, s, k);
    } else if (fold && (op == EP_LN || op == EP_LOG)) {
      consumed = fold_logarithm(*fold, w, s, k);
    }
    if (consumed < 0) return ZKERR_OUT_OF_MEMORY;
    if (consumed == 0) {
      w->copy(s.code, s.starts[k], s.words[k]);
      consumed = 1;
    }
    k += static_cast<size_t>(consumed);
  }
  return 0;
}

int compact_rows(const FoldContext *fold, const InstructionList *list, int flags,
                 CompactedList *out) {
  RowWriter w;
  SourceRow s;
  for (int32_t i = 0; i < list->num_rows; ++i) {
    read_source_row(list->code, list->row_begin[i], list->row_end[i], flags & kCompactDropUserCode,
                    &s);
    const auto begin = static_cast<int32_t>(w.out.size());
    ZK_CALL(write_row(fold, s, &w));
    const auto end = static_cast<int32_t>(w.out.size());
    if ((flags & kCompactDropEmptyRows) && end == begin) continue;
    out->old_row.push_back(i);
    out->begin.push_back(begin);
    out->end.push_back(end);
  }
  if (out->old_row.empty() && list->num_rows > 0) {
    w.emit(EP_PUSH_NUM, kNumZero);
    out->old_row.push_back(-1);
    out->begin.push_back(0);
    out->end.push_back(static_cast<int32_t>(w.out.size()));
  }
  if (w.out.size() > static_cast<size_t>(INT32_MAX)) return ZKERR_OUT_OF_MEMORY;
  out->code = std::move(w.out);
  return 0;
}

// Moves the per-row entries of the kept rows down to their new indices (new index <= old).
template <typename T>
void move_rows(T *array, const CompactedList &c, T fresh) {
  for (size_t k = 0; k < c.old_row.size(); ++k)
    array[k] = c.old_row[k] < 0 ? fresh : array[c.old_row[k]];
}

// The new index of every old row, -1 for a dropped one.
std::vector<int32_t> new_row_index(const InstructionList *list, const CompactedList &c) {
  std::vector<int32_t> index(static_cast<size_t>(list->num_rows), -1);
  for (size_t k = 0; k < c.old_row.size(); ++k)
    if (c.old_row[k] >= 0) index[static_cast<size_t>(c.old_row[k])] = static_cast<int32_t>(k);
  return index;
}

// The rows' own references to row numbers: the model's own rows, the first definition row and
// each variable's defining row.
void renumber_row_references(InstructionList *list, const CompactedList &c, int32_t num_vars) {
  const std::vector<int32_t> index = new_row_index(list, c);
  int32_t own = 0;
  for (int32_t i = 0; i < list->own_rows && i < list->num_rows; ++i) own += index[i] >= 0;
  if (list->own_rows > list->num_rows) own += list->own_rows - list->num_rows;
  list->own_rows = own;
  if (list->first_def_row >= 0) {
    int32_t first = list->first_def_row;
    while (first < list->num_rows && index[first] < 0) ++first;
    list->first_def_row = first < list->num_rows ? index[first] : -1;
  }
  for (int32_t j = 0; list->def_map && j < num_vars; ++j)
    if (list->def_map[j] >= 0 && list->def_map[j] < list->num_rows)
      list->def_map[j] = index[list->def_map[j]];
}

// Replaces the list's code and rows by the compacted ones; `code` is the new code array,
// already of the compacted length. An emptied list's row of the number 0 gets type `empty_type`.
void install_list(InstructionList *list, CompactedList &c, int32_t *code, char empty_type,
                  int32_t num_vars) {
  std::free(list->code);
  list->code = code;
  if (!c.code.empty()) std::copy(c.code.begin(), c.code.end(), code);
  list->code_len = list->code_capacity = static_cast<int32_t>(c.code.size());
  list->num_blank = 0;
  renumber_row_references(list, c, num_vars);
  move_rows(list->row_type, c, empty_type);
  move_rows(list->row_kind, c, kRowKindLinear);
  move_rows(list->row_nonlinear, c, 0);
  move_rows(list->row_flags, c, 0);
  move_rows(list->row_rhs, c, 0.0);
  move_rows(list->row_origin, c, 0);
  const auto n = static_cast<int32_t>(c.old_row.size());
  for (int32_t k = 0; k < n; ++k) {
    list->row_begin[k] = c.begin[k];
    list->row_end[k] = c.end[k];
    list->row_len[k] = c.end[k] - c.begin[k];
  }
  list->num_rows = n;
  list->row_begin[n] = list->code_len;
}

int new_code_array(const CompactedList &c, int32_t **code) {
  return mem_alloc_ints(code, c.code.size(), nullptr, 0);
}

// Compacts the lists that are present; the model changes only when every list is done.
int compact_lists(NlpCode *code, const FoldContext *fold, int flags) {
  CompactedList compacted[2];
  int32_t *arrays[2] = {nullptr, nullptr};
  int rc = 0;
  for (int p = 0; p < 2 && !rc; ++p) {
    if (!code->lists[p]) continue;
    rc = compact_rows(p == 1 ? fold : nullptr, code->lists[p], flags, &compacted[p]);
    if (!rc) rc = new_code_array(compacted[p], &arrays[p]);
  }
  if (rc) {
    std::free(arrays[0]);
    std::free(arrays[1]);
    return rc;
  }
  for (int p = 0; p < 2; ++p)
    if (code->lists[p])
      install_list(code->lists[p], compacted[p], arrays[p], p == 0 ? 'L' : 'E', code->vars.count);
  return 0;
}

}  // namespace

int32_t linearz_instruction_words(const int32_t *code, int32_t at, int32_t end) {
  int32_t words = 1;
  const int32_t opcode = code[at];
  if (linearz_takes_one_operand(opcode))
    words = 2;
  else if (linearz_is_sumprod_vlookup(opcode))
    words = 3;
  else if (linearz_is_vector_push(opcode))
    words = at + 1 < end ? 2 + std::max(code[at + 1], 0) : 1;
  return std::min(words, end - at);
}

int linearz_compact_list(InstructionList *list) {
  if (!list || !list->code) return 0;
  try {
    CompactedList c;
    ZK_CALL(compact_rows(nullptr, list, 0, &c));
    int32_t *code = nullptr;
    ZK_CALL(new_code_array(c, &code));
    install_list(list, c, code, 'E', 0);
  } catch (const std::bad_alloc &) {
    return ZKERR_OUT_OF_MEMORY;
  }
  return 0;
}

int linearz_compact_code(SolverModel *model, int flags) {
  if (!model_is_valid(model)) return ZKERR_NULL_POINTER;
  if (flags < 0 || flags > (kCompactDropEmptyRows | kCompactDropUserCode))
    return ZKERR_PARAMETER_OUT_OF_RANGE;
  if (!model->instr_loaded || !model->nlp_code) return ZKERR_INSTRUCT_NOT_LOADED;
  NlpCode *code = model->nlp_code;
  FoldContext fold{code, 0.0, 0.0};
  ZK_CALL(model_get_double_param(model, ZK_DPARAM_MIP_LBIGM, &fold.big_m));
  ZK_CALL(model_get_double_param(model, ZK_DPARAM_MIP_DELTA, &fold.delta));
  const int32_t numbers = code->numbers.count, added = code->numbers.count_added;
  int rc = 0;
  try {
    rc = compact_lists(code, &fold, flags);
  } catch (const std::bad_alloc &) {
    rc = ZKERR_OUT_OF_MEMORY;
  }
  if (rc) {
    // The numbers a folding added belong to code that was not installed.
    code->numbers.count = numbers;
    code->numbers.count_added = added;
  }
  return rc;
}
