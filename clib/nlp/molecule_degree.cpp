// The degree pass of the expression decomposition (see molecule_degree.h): the walk of a row,
// the substitution of operands and results, and the pass over both lists.
#include "nlp/molecule_degree.h"

#include <algorithm>
#include <cmath>
#include <new>
#include <vector>

#include "core/error_path.h"
#include "model/nlp_code.h"
#include "model/param_access.h"
#include "model/solver_model.h"
#include "nlp/code_compare.h"
#include "nlp/execute_instruct.h"
#include "nlp/interval_kernels.h"
#include "nlp/linearz_code.h"
#include "nlp/linearz_expand.h"
#include "nlp/linearz_products.h"
#include "nlp/linearz_write.h"
#include "nlp/molecule_degree_int.h"
#include "nlp/nlp_params.h"
#include "zunka.h"

namespace {

// Walks the postfix code of each row once, with the start and polynomial degree of each operand on
// a stack, and rewrites in place what would go beyond a quadratic. Each row is walked under a
// checkpoint. Pushes go on the stack and operators go to their rules, which call back the two
// substitution functions here; those write a number or a variable over the old code and append
// defining rows to the constraints. Words are overwritten or blanked but not moved, so stacked
// positions hold until the final compaction.
constexpr int kDomainFault = 11;  // the interpreter's value went through a domain fault
constexpr double kInfinity = 1e30;
constexpr int32_t kFlagCopy = 0x2;  // a relaxation copy of a row: it defines nothing

// The interval [*lo, *hi] of the code range over the variables' bounds and its value *v at the
// start point. A domain fault of the value leaves the interval usable.
int range_interval(const DegreeWalk &w, int32_t start, int32_t end, double *v, double *lo,
                   double *hi) {
  const NlpVarTable &vars = w.model->nlp_code->vars;
  const int rc = executenlp_run(w.model, 3, w.list, -1, 0, start, end, vars.start, vars.lower,
                                vars.upper, v, nullptr, lo, hi);
  if (rc == kDomainFault) return 0;
  return rc;
}

// The width test: a range whose interval is this narrow is a number.
bool is_point(SolverModel *model, double lo, double hi) {
  // With substitution mode 0 only kMoleculeFixedWidth counts; another mode also accepts a width
  // below gop_flttol. A NaN width says nothing about the range, so it is not taken for a number.
  const double flttol = model->nlp_params->gop_flttol;
  int subout = 0;
  model_get_int_param(model, ZK_IPARAM_GOP_SUBOUT_MODE, &subout);
  const double width = gopbbman_reldiff(2, hi, lo, flttol);
  if (std::isnan(width)) return false;
  return width <= kMoleculeFixedWidth || (subout != 0 && width < flttol);
}

// Falls back to the midpoint when the value lies outside the interval or is NaN, as it can be
// after a domain fault: v = 0 with [3, 3] gives 3.
double point_value(double v, double lo, double hi) {
  return lo <= v && v <= hi ? v : 0.5 * (lo + hi);
}

// 1 when the only words of [start, end) that are not blank are its first two, a push `op`.
bool is_single(const InstructionList *l, int32_t start, int32_t end, int32_t op) {
  if (end - start < 2 || l->code[start] != op) return false;
  for (int32_t at = start + 2; at < end; ++at)
    if (l->code[at] != EP_NO_OP) return false;
  return true;
}

// The variable of an equality among the rows the relaxation appended that defines the code
// [start, end) of the walked row, or -1. Only an equality defines its variable (a row of
// another sense bounds it), and the walked row never defines its own sub-expression.
int32_t find_definition(const DegreeWalk &w, int32_t start, int32_t end) {
  SolverModel *model = w.model;
  if (model->relax_base_rows <= 0) return -1;
  const NlpCode *c = model->nlp_code;
  const InstructionList *con = c->lists[1];
  const CodeTables tables{&c->numbers, c->constants, &c->strings};
  for (int32_t r = model->relax_base_rows; r < con->num_rows; ++r) {
    if ((w.list == 1 && r == w.row) || con->row_type[r] != 'E') continue;
    if (con->row_flags && (con->row_flags[r] & kFlagCopy)) continue;
    int32_t expression_end = 0;
    const int32_t v = convexr_defined_var(con, r, &expression_end);
    if (v >= 0 && v < c->vars.count &&
        convexr_same_code(tables, con->code, con->row_begin[r], expression_end, w.walked()->code,
                          start, end))
      return v;
  }
  return -1;
}

// A defining row made integral by integer operands makes its new variable integral.
void take_implied_type(SolverModel *model, int32_t v) {
  NlpVarTable &vars = model->nlp_code->vars;
  int variable = -1;
  char type = 'C';
  // Reads the last constraint row, so this has to run directly after define() appended it.
  const int32_t last = model->nlp_code->lists[1]->num_rows - 1;
  if (!linearz_implied_integer_var(model, last, &variable, &type) || variable != v) return;
  if (vars.types[v] == 'C') ++vars.n_intvar;
  vars.types[v] = type;
}

// A new variable in [lo, hi] defined by a copy of [start, end) of the walked row.
int define(const DegreeWalk &w, int32_t start, int32_t end, double lo, double hi, double v,
           int32_t kind, int32_t *var) {
  // The row is built in order: variable, expression code, closing words with the kind. For list 1
  // the copy reads from and appends to the same list. The walked range must still hold the
  // expression, so callers overwrite it only afterwards.
  ZK_CALL(molecule_new_variable(w.model, lo, hi, v, var));
  InstructionList *con = w.constraints();
  ZK_CALL(linearz_copy_code(w.walked(), con, start, end));
  return molecule_close_definition(con, *var, kind);
}

// Also gives the kind of a finished row. Degrees 0 and 1 both count as linear; 3, from a sum of
// products, is the case that stays nonlinear.
int32_t definition_kind(int32_t degree) {
  return degree == 2 ? kRowKindQuadratic : degree > 2 ? kRowKindNonlinear : kRowKindLinear;
}

// What a row walk may change, to put back when the row fails.
class RowCheckpoint {
 public:
  // Only the walked row's own words are copied, because the walk rewrites no other existing row;
  // rows and variables it appends are undone by putting the counts back. The row's kind needs no
  // copy: walk_row sets it at its end, after the checks.
  explicit RowCheckpoint(const DegreeWalk &w) : w_(w) {
    const InstructionList *l = w.walked(), *con = w.constraints();
    const NlpVarTable &vars = w.model->nlp_code->vars;
    code_.assign(l->code + l->row_begin[w.row], l->code + l->row_end[w.row]);
    walked_blank_ = l->num_blank;
    con_rows_ = con->num_rows;
    con_len_ = con->code_len;
    con_blank_ = con->num_blank;
    vars_ = vars.count;
    aux_ = vars.num_aux;
    int_ = vars.n_intvar;
  }
  // Allocates nothing, so it also works after a failed allocation. The start of the next row is
  // set back to the old code length, so that the next append begins there.
  void restore() const {
    InstructionList *l = w_.walked(), *con = w_.constraints();
    NlpVarTable &vars = w_.model->nlp_code->vars;
    std::copy(code_.begin(), code_.end(), l->code + l->row_begin[w_.row]);
    l->num_blank = walked_blank_;
    con->num_rows = con_rows_;
    con->code_len = con_len_;
    con->row_begin[con_rows_] = con_len_;
    con->num_blank = con_blank_;
    vars.count = vars_;
    vars.num_aux = aux_;
    vars.n_intvar = int_;
  }

 private:
  DegreeWalk w_;
  std::vector<int32_t> code_;
  int32_t walked_blank_, con_rows_, con_len_, con_blank_, vars_, aux_, int_;
};

// Operands of an operation without a rule of its own: each one substituted, then the result.
int substitute_all(const DegreeWalk &w, int32_t p, int32_t words, int32_t slot) {
  // Afterwards each operand is a number or a single variable, so a definition made for the result
  // holds one operation on simple operands.
  for (int32_t s = slot; s <= w.stack->top; ++s) {
    Substituted out;
    ZK_CALL(molecule_substitute_operand(w, &w.degree(s), w.start(s), w.end(s, p), &out));
  }
  return molecule_substitute_result(w, p + words - 1, slot);
}

int largest_degree(const DegreeWalk &w, int32_t slot) {
  int32_t d = 0;
  for (int32_t s = slot; s <= w.stack->top; ++s) d = std::max(d, w.degree(s));
  return d;
}

// One operation of `k` operands from `slot` at `p`: its rule, then the stack drops to `slot`.
int reduce_operation(const DegreeWalk &w, int32_t op, int32_t p, int32_t words, int32_t k) {
  const int32_t slot = w.stack->top - k + 1;
  switch (op) {
    case EP_PLUS:
    case EP_MINUS:
    case EP_SUM:
    case EP_AVG:
      w.degree(slot) = largest_degree(w, slot);
      break;
    case EP_PERCENT:
    case EP_POSATE:
    case EP_NEGATE:
      break;
    case EP_MULTIPLY:
      ZK_CALL(molecule_rule_product(w, p, slot));
      break;
    case EP_SQR:
      ZK_CALL(molecule_rule_square(w, p, slot));
      break;
    case EP_DIVIDE:
      ZK_CALL(molecule_rule_divide(w, p, slot));
      break;
    case EP_POWER:
      ZK_CALL(molecule_rule_power(w, p, slot));
      break;
    case EP_VMULT:
      ZK_CALL(molecule_rule_vmult(w, p, slot, k));
      break;
    case EP_SUMPROD:
      ZK_CALL(molecule_rule_sumprod(w, p, slot));
      break;
    default:
      ZK_CALL(substitute_all(w, p, words, slot));
      break;
  }
  // Lowered only after the rule, because DegreeWalk::end() uses the top to tell where the last
  // operand ends.
  w.stack->top = slot;
  return 0;
}

int reduce_instruction(const DegreeWalk &w, int32_t p, int32_t words) {
  const int32_t op = w.walked()->code[p];
  switch (op) {
    case EP_USRCOD:
      return 0;
    case EP_VPUSH_NUM:
    case EP_VPUSH_VAR:
    case EP_VPUSH_STR:
      return ZKERR_INTERNAL_ERROR;
    case EP_SUMIF:
      return ZKERR_INSTRUCT_SYNTAX_ERROR;
    default:
      break;
  }
  if (linearz_is_push(op)) {
    w.stack->push(p, op == EP_PUSH_VAR ? 1 : 0);
    return 0;
  }
  const int32_t k = linearz_operator_operands(w.walked()->code, p);
  // An operator needs all its operands on the stack: top 0 with k = 2 would make the first slot
  // -1, which is refused before a slot is read.
  if (k < 1 || w.stack->top - k + 1 < 0) return ZKERR_INSTRUCT_SYNTAX_ERROR;
  return reduce_operation(w, op, p, words, k);
}

int32_t instruction_words(int32_t op) {
  return linearz_takes_one_operand(op) ? 2 : linearz_is_sumprod_vlookup(op) ? 3 : 1;
}

int walk_row(const DegreeWalk &w) {
  InstructionList *l = w.walked();
  const int32_t begin = l->row_begin[w.row], end = l->row_end[w.row];
  w.stack->top = -1;
  bool empty = true;
  for (int32_t pc = begin; pc < end;) {
    const int32_t op = w.walked()->code[pc];
    if (op == EP_NO_OP) {
      ++pc;
      continue;
    }
    if (op < kFirstOpcode || op > kLastOpcode) return ZKERR_INSTRUCT_SYNTAX_ERROR;
    // A vector push is counted as one word here; reduce_instruction then refuses it, so its real
    // length does not matter.
    const int32_t words = linearz_is_vector_push(op) ? 1 : instruction_words(op);
    if (pc + words > end) return ZKERR_INSTRUCT_SYNTAX_ERROR;
    ZK_CALL(reduce_instruction(w, pc, words));
    empty = false;
    // A rule rewrites the walked row only up to the end of its instruction, so the walk does not
    // meet its own output.
    pc += words;
  }
  l = w.walked();
  if (empty) {
    l->row_kind[w.row] = kRowKindLinear;
    return 0;
  }
  if (w.stack->top != 0) return ZKERR_INSTRUCT_SYNTAX_ERROR;
  const int32_t kind = definition_kind(w.degree(0));
  l->row_kind[w.row] = kind;
  l->row_nonlinear[w.row] = kind != kRowKindLinear;
  return 0;
}

}  // namespace

InstructionList *DegreeWalk::walked() const {
  return model->nlp_code->lists[list];
}

InstructionList *DegreeWalk::constraints() const {
  return model->nlp_code->lists[1];
}

int molecule_substitute_operand(const DegreeWalk &w, int32_t *degree, int32_t start, int32_t end,
                                Substituted *out) {
  double v = 0, lo = -kInfinity, hi = kInfinity;
  ZK_CALL(range_interval(w, start, end, &v, &lo, &hi));
  if (is_point(w.model, lo, hi)) {
    out->is_const = true;
    if (end - start < 2) return ZKERR_INTERNAL_ERROR;
    if (!is_single(w.walked(), start, end, EP_PUSH_NUM))
      ZK_CALL(molecule_write_number(w.model, w.walked(), start, end, point_value(v, lo, hi)));
    out->value = w.walked()->code[start + 1];
    *degree = 0;
    return 0;
  }
  out->is_const = false;
  // Kept only with hi > lo; a variable whose bounds are crossed or NaN goes on to the definition
  // search.
  if (is_single(w.walked(), start, end, EP_PUSH_VAR) && hi > lo) {
    out->value = w.walked()->code[start + 1];
    *degree = 1;
    return 0;
  }
  if (end - start < 2) return ZKERR_INTERNAL_ERROR;
  int32_t var = find_definition(w, start, end);
  if (var < 0) {
    ZK_CALL(define(w, start, end, lo, hi, v, definition_kind(*degree), &var));
    take_implied_type(w.model, var);
  }
  // Overwritten last, since both the search and the copy into a new row read this range.
  molecule_write_push(w.walked(), start, end, EP_PUSH_VAR, var);
  out->value = var;
  *degree = 1;
  return 0;
}

// Looks for an equal definition before evaluating anything, so a repeated operation that is found
// costs no interval run and adds no row.
int molecule_substitute_result(const DegreeWalk &w, int32_t last, int32_t slot) {
  const int32_t start = w.start(slot), end = last + 1;
  int32_t var = find_definition(w, start, end);
  if (var >= 0) {
    molecule_write_push(w.walked(), start, end, EP_PUSH_VAR, var);
    w.degree(slot) = 1;
    return 0;
  }
  double v = 0, lo = -kInfinity, hi = kInfinity;
  // Unlike for an operand, a failed evaluation is no error here: the result gets the full range
  // and start value 0, and still becomes a variable.
  if (range_interval(w, start, end, &v, &lo, &hi) != 0 || std::isnan(lo) || std::isnan(hi)) {
    lo = -kInfinity;
    hi = kInfinity;
    v = 0;
  }
  const double flttol = w.model->nlp_params->gop_flttol;
  if (lo == hi && (lo == 0 || lo == 1 || lo == -1)) {
    const int32_t code = lo == 0 ? kNumZero : lo == 1 ? kNumOne : kNumMinusOne;
    molecule_write_push(w.walked(), start, end, EP_PUSH_NUM, code);
    w.degree(slot) = 0;
    return 0;
  }
  // An almost fixed result becomes its midpoint, [2, 2] giving 2. The limit is 10 times gop_flttol
  // whatever the substitution mode, so this test differs from is_point.
  if (gopbbman_reldiff(2, hi, lo, flttol) < 10 * flttol) {
    ZK_CALL(molecule_write_number(w.model, w.walked(), start, end, 0.5 * (lo + hi)));
    w.degree(slot) = 0;
    return 0;
  }
  ZK_CALL(define(w, start, end, lo, hi, v, kRowKindNonlinear, &var));
  molecule_write_push(w.walked(), start, end, EP_PUSH_VAR, var);
  w.degree(slot) = 1;
  return 0;
}

int molecule_reduce_row(SolverModel *model, int list, int32_t row, OperandStack *stack) {
  if (list != 0 && list != 1) return ZKERR_INTERNAL_ERROR;
  const DegreeWalk w{model, list, row, stack};
  try {
    // Taken before the walk touches anything; if its own allocation fails there is nothing to
    // undo, and the outer handler reports it.
    const RowCheckpoint checkpoint(w);
    int rc = 0;
    try {
      rc = walk_row(w);
    } catch (const std::bad_alloc &) {
      // Caught inside, while the checkpoint still exists, so that running out of memory also puts
      // the row back.
      rc = ZKERR_OUT_OF_MEMORY;
    }
    if (rc) checkpoint.restore();
    return rc;
  } catch (const std::bad_alloc &) {
    return ZKERR_OUT_OF_MEMORY;
  }
}

int molecule_reduce_degree(SolverModel *model, GrownRowFlags *grown) {
  if (!model->instr_loaded || !model->nlp_code) return ZKERR_INSTRUCT_NOT_LOADED;
  NlpCode *c = model->nlp_code;
  try {
    // The lengths are fixed before the walk and the loops run over them, so appended rows are not
    // walked. With 10 constraints, row 3 appending 2 makes 12 rows and sets flags[3], and the loop
    // still ends after row 9.
    grown->objective.assign(static_cast<size_t>(c->lists[0]->num_rows), 0);
    grown->constraints.assign(static_cast<size_t>(c->lists[1]->num_rows), 0);
    OperandStack stack;
    for (int list = 0; list < 2; ++list) {
      std::vector<uint8_t> &flags = list == 0 ? grown->objective : grown->constraints;
      for (size_t r = 0; r < flags.size(); ++r) {
        const int32_t before = c->lists[1]->num_rows;
        ZK_CALL(molecule_reduce_row(model, list, static_cast<int32_t>(r), &stack));
        flags[r] = c->lists[1]->num_rows > before;
      }
    }
  } catch (const std::bad_alloc &) {
    return ZKERR_OUT_OF_MEMORY;
  }
  // Blanks are squeezed out only now that no walk holds code positions. An error above returns
  // first and leaves both lists uncompacted.
  ZK_CALL(linearz_compact_list(c->lists[0]));
  return linearz_compact_list(c->lists[1]);
}
