// The convex relaxation of a model (see convexr_model.h): the objective modes, the reformulation
// once per model, the walks over the rows of the current stage, and the transaction around it
// all.
#include "nlp/convexr_model.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <new>
#include <vector>

#include "core/alloc.h"
#include "core/error_path.h"
#include "core/timestamp.h"
#include "model/handle_check.h"
#include "model/nlp_code.h"
#include "model/param_access.h"
#include "model/solver_model.h"
#include "nlp/code_snapshot.h"
#include "nlp/convexr_dispatch.h"
#include "nlp/execute_instruct.h"
#include "nlp/interval_kernels.h"
#include "nlp/linearz_code.h"
#include "nlp/linearz_emit.h"
#include "nlp/linearz_model.h"
#include "nlp/linearz_products.h"
#include "nlp/linearz_reform.h"
#include "nlp/linearz_rewrite.h"
#include "nlp/linearz_terms.h"
#include "nlp/linearz_write.h"
#include "nlp/molecule_decompose.h"
#include "nlp/nlp_params.h"
#include "nlp/var_table_snap.h"
#include "zunka.h"

namespace {

// A relaxation rewrites the model's instruction lists in place, and its mode chooses between
// replacing the objective and walking the rows to append relaxation rows. Before the walks, a
// reformulation guarded by reform_marker may append rewritten copies of nonlinear rows. Two
// counters on the model, relax_base_rows and relax_done_rows, divide the constraint rows into
// stages, so that a later run walks what the first level appended. The run works between a
// snapshot and a restore: a failure puts back code, tables and fields, while success compacts the
// code and tidies the list of relaxed operators.
constexpr double kInfinity = 1e30;
constexpr int kDomainFault = 11;  // the interpreter's value went through a domain fault
constexpr int32_t kRelaxedOpRoom = 100;
constexpr int kReformForRelaxation = 0x20;  // bit of ZK_IPARAM_NLP_CR_ALG_REFORM
// Row flag bits of the relaxation.
constexpr int32_t kFlagCopy = 0x2;
// The two bits 0x4 and 0x8 each ask for a copy of the row in needs_copy, while 0x10 and 0x40 each
// rule it out.
constexpr int32_t kFlagRewriterChanges = 0x4;
constexpr int32_t kFlagExpand = 0x8;
constexpr int32_t kFlagIntegerSum = 0x10;
constexpr int32_t kFlagExpandAppended = 0x40;

bool is_nonlinear(const InstructionList *list, int32_t row) {
  return list->row_kind[row] != kRowKindLinear;
}

// The root model: the one the user created, whose rows and right-hand sides the violation mode
// reads.
SolverModel *root_of(SolverModel *model) {
  // A model without a related model is its own root.
  return model->related_model1 ? model->related_model1 : model;
}

// Objective row 0 becomes one push (op, operand); the rest of its words blank.
int set_objective_push(InstructionList *obj, int32_t op, int32_t operand) {
  // A row with room is overwritten in place and keeps its extent: for words 10 to 14, the push
  // takes 10 and 11, and 12 to 14 are blanked. A shorter row has to grow at the end of the code,
  // which works only when it is the list's single row; otherwise the words of the next row would
  // be cut off.
  const int32_t b = obj->row_begin[0], e = obj->row_end[0];
  if (e - b < 2) {
    if (obj->num_rows != 1) return ZKERR_INSTRUCT_SYNTAX_ERROR;
    obj->code_len = b;
    ZK_CALL(linearz_push_op(obj, op, operand));
    obj->row_end[0] = obj->row_begin[1] = obj->code_len;
    obj->row_len[0] = 2;
    return 0;
  }
  obj->code[b] = op;
  obj->code[b + 1] = operand;
  if (e > b + 2) linearz_blank_code(obj, b + 2, e);
  return 0;
}

// Modes -4, -3 and -2 share this; the constant stays an ordinary one-push row, so objective_test
// can still evaluate it.
int zero_objective(SolverModel *model) {
  return set_objective_push(model->nlp_code->lists[0], EP_PUSH_NUM, kNumZero);
}

int objective_as_new_variable(SolverModel *model, double lo, double hi, int32_t *w) {
  ZK_CALL(linearz_add_variable(&model->nlp_code->vars, lo, hi, 'C', w));
  return set_objective_push(model->nlp_code->lists[0], EP_PUSH_VAR, *w);
}

// Appends the constraint row (code of `from`'s row r, EP_PUSH_VAR w, `op`) of type `type`.
int append_row_with(SolverModel *model, const InstructionList *from, int32_t r, int32_t w,
                    int32_t op, char type, int32_t nonlinear_kind) {
  // The code is postfix, so copying row r and then pushing w and the operator yields "row r op w".
  // The source list may be the constraint list itself, as in minimize_violation. The kind can be
  // set only after linearz_end_row, when the new row is the last one.
  InstructionList *con = model->nlp_code->lists[1];
  ZK_CALL(linearz_copy_code(from, con, from->row_begin[r], from->row_end[r]));
  ZK_CALL(linearz_push_op(con, EP_PUSH_VAR, w));
  ZK_CALL(linearz_push_op(con, op, 0));
  ZK_CALL(linearz_end_row(con, type));
  con->row_kind[con->num_rows - 1] = nonlinear_kind;
  con->row_nonlinear[con->num_rows - 1] = nonlinear_kind != kRowKindLinear;
  return 0;
}

// The bound of the violation variable from the largest right-hand side U of the root model. A
// bound that jumps at U = 1 (from 10 down to a tiny value and back to 10.1 just above) would
// hold the violation of a system whose largest right-hand side is 1 at nearly 0, so 10 U holds
// there as it does above.
double violation_bound(const SolverModel *root) {
  // The cap is tested first. U = 0 gives 10, U = 0.5 gives 1e30, U = 1 gives 10, U = 50 gives 500,
  // and U = 200000 would give 2e6 and is cut to 1e6.
  double u = 0;
  for (int32_t i = 0; i < root->num_rows; ++i) u = std::max(u, std::fabs(root->rhs[i]));
  if (10 * u > 1e6) return 1e6;
  if (u == 0) return 10;
  if (u < 1) return kInfinity;
  return 10 * u;
}

// Mode -1 with a constant small objective: minimize the violation w of the nonlinear equalities.
int minimize_violation(SolverModel *model, SolverModel *root) {
  // Each nonlinear equality with code g is replaced by the pair g - w of type 'L' and g + w of
  // type 'G', so one shared w >= 0 loosens both sides of all of them and becomes the minimized
  // objective.
  NlpCode *c = model->nlp_code;
  int32_t w = -1;
  ZK_CALL(objective_as_new_variable(model, 0, violation_bound(root), &w));
  c->lists[0]->row_type[0] = 'L';
  model->obj_sense = 1;
  const InstructionList *marks = root->nlp_code->lists[1];
  // The count is taken before the loop because the loop appends rows; the new ones must not be
  // visited.
  const int32_t rows = c->lists[1]->num_rows;
  for (int32_t r = 0; r < rows; ++r) {
    InstructionList *con = c->lists[1];
    // Nonlinearity is read from the root's rows, so a row past the root's last one has no mark and
    // stays as it is.
    if (con->row_type[r] != 'E' || r >= marks->num_rows || !is_nonlinear(marks, r)) continue;
    if (con->row_end[r] <= con->row_begin[r]) continue;
    ZK_CALL(append_row_with(model, con, r, w, EP_MINUS, 'L', con->row_kind[r]));
    ZK_CALL(append_row_with(model, c->lists[1], r, w, EP_PLUS, 'G', c->lists[1]->row_kind[r]));
    InstructionList *after = c->lists[1];
    // Blanking comes last since both appended rows are copied from this code.
    linearz_blank_code(after, after->row_begin[r], after->row_end[r]);
  }
  return 0;
}

// Mode -1: the objective is tested over the box and rewritten by what it is.
int objective_test(SolverModel *model) {
  // Evaluates the objective's enclosure over the variable bounds. A constant near zero leads to
  // the violation problem; any other objective moves into a constraint of its own, unless it is
  // already a single variable.
  NlpCode *c = model->nlp_code;
  if (c->lists[0]->num_rows == 0) return 0;
  ZK_CALL(gopbbman_snap_relax_point(model));
  double value = 0, lo = -kInfinity, hi = kInfinity, boxtol = 0;
  const int rc = executenlp_run(model, 3, 0, 0, 0, 0, 0, c->vars.start, c->vars.lower,
                                c->vars.upper, &value, nullptr, &lo, &hi);
  // A domain fault still leaves bounds to work with, and the clamp below keeps them within 1e30 in
  // size; other codes end the test.
  if (rc != 0 && rc != kDomainFault) return rc;
  lo = std::clamp(lo, -kInfinity, kInfinity);
  hi = std::clamp(hi, -kInfinity, kInfinity);
  ZK_CALL(model_get_double_param(model, ZK_DPARAM_GOP_BOXTOL, &boxtol));
  const double flttol = model->nlp_params->gop_flttol;
  const bool constant = gopbbman_reldiff(2, hi, lo, flttol) <= flttol;
  SolverModel *root = root_of(model);
  // Being constant is not enough: an objective fixed at a value above boxtol takes the path with
  // the new variable below.
  if (constant && std::max(std::fabs(lo), std::fabs(hi)) <= boxtol) {
    // Without the root's lists there are no nonlinearity marks to read, and the objective stays as
    // it is.
    if (!root->instr_loaded || !root->nlp_code) return 0;
    return minimize_violation(model, root);
  }
  const InstructionList *obj = c->lists[0];
  const int32_t b = obj->row_begin[0], e = obj->row_end[0];
  if (e - b <= 2 && obj->code[b] == EP_PUSH_VAR) return 0;
  int32_t w = -1;
  ZK_CALL(linearz_add_variable(&c->vars, -kInfinity, kInfinity, 'C', &w));
  // The row "objective - w = 0" must be copied out before the next statement overwrites the
  // objective's code with the push of w.
  ZK_CALL(append_row_with(model, obj, 0, w, EP_MINUS, 'E', obj->row_kind[0]));
  return set_objective_push(c->lists[0], EP_PUSH_VAR, w);
}

// The scan's verdict on a row, kept in its flag word: 8 while the row needs the expansion, 16
// when it is a sum or product over an integer variable.
void update_scan_flags(int32_t *flags, int report) {
  // A report holding only kScanIntegerSum leaves the expansion bit as it was: it is neither set
  // nor cleared. Only an empty report clears it, and the integer-sum bit is never cleared here.
  if (report & ~kScanIntegerSum) {
    *flags |= kFlagExpand;
  } else if (report == 0) {
    *flags &= ~kFlagExpand;
  }
  if (report & kScanIntegerSum) *flags |= kFlagIntegerSum;
}

// The caller fixes the number of rows, and one work area sized for the longest row serves them
// all. Linear rows keep their flags untouched.
int scan_list(SolverModel *model, InstructionList *list, int32_t rows, TermModel *work) {
  for (int32_t r = 0; r < rows; ++r) {
    if (!is_nonlinear(list, r)) continue;
    int report = 0;
    ZK_CALL(linearz_scan_row(list->code, list->row_begin[r], list->row_end[r], 0,
                             &model->nlp_code->vars, work, &report));
    update_scan_flags(&list->row_flags[r], report);
  }
  return 0;
}

bool needs_copy(const InstructionList *con, int32_t r) {
  // Flags 0x8 or 0x4 on a nonlinear row call for a copy; 0x18 does not, because of the integer
  // sum, nor does 0x48, whose expansion is already appended.
  const int32_t f = con->row_flags[r];
  return is_nonlinear(con, r) && !(f & kFlagIntegerSum) &&
         (f & (kFlagRewriterChanges | kFlagExpand)) && !(f & kFlagExpandAppended);
}

// A copy of constraint row r, written through the load-time rewriting, flagged as a copy.
int append_copy(SolverModel *model, int32_t r, RowSlotStack *stack, RowScratch *scratch) {
  InstructionList *con = model->nlp_code->lists[1];
  // The words are taken out first because the steps below append to the same list, which can move
  // its code array.
  const std::vector<int32_t> words(con->code + con->row_begin[r], con->code + con->row_end[r]);
  const char type = con->row_type[r];
  const int32_t kind = con->row_kind[r], flags = con->row_flags[r];
  // An empty row is closed first to obtain index k, and linearz_emit_row then fills that row from
  // the saved words.
  ZK_CALL(linearz_end_row(con, type));
  const int32_t k = con->num_rows - 1;
  con->row_kind[k] = kind;
  con->row_nonlinear[k] = 1;
  // The addition amounts to setting the bit only while row r does not carry it already.
  con->row_flags[k] = flags + kFlagCopy;
  // The origin is stored shifted by 2: a copy of row 0 holds 2 and a copy of row 5 holds 7.
  con->row_origin[k] = r + 2;
  return linearz_emit_row(model, k, 1, words.data(), 0, static_cast<int32_t>(words.size()), stack,
                          scratch);
}

int copy_rows(SolverModel *model, int32_t rows, bool *appended) {
  RowSlotStack stack{};
  RowScratch scratch{};
  int rc = linearz_make_row_work(100, 100, &stack, &scratch);
  for (int32_t r = 0; r < rows && !rc; ++r) {
    if (!needs_copy(model->nlp_code->lists[1], r)) continue;
    rc = append_copy(model, r, &stack, &scratch);
    *appended = true;
  }
  // Reached on failure too, even when the work areas could not be made in full.
  linearz_free_row_work(&stack, &scratch);
  return rc;
}

// The reformulation, once per model, when ZK_IPARAM_NLP_CR_ALG_REFORM asks for it.
int reformulate_once(SolverModel *model) {
  int options = 0;
  ZK_CALL(model_get_int_param(model, ZK_IPARAM_NLP_CR_ALG_REFORM, &options));
  // The sign test matters because a negative option has high bits set: -1 would pass the mask
  // alone. A value of 0x21 asks for the reformulation, 0x01 does not.
  if (model->reform_marker != 0 || options <= 0 || !(options & kReformForRelaxation)) return 0;
  ZK_CALL(linearz_reform_rows(model, nullptr));
  NlpCode *c = model->nlp_code;
  TermModel work{};
  int rc = linearz_make_term_model(linearz_longest_row(c), 1, &work);
  if (!rc) rc = scan_list(model, c->lists[0], c->lists[0]->num_rows, &work);
  if (!rc) rc = linearz_add_row_var_products(model);
  // Counted after the products step, so the scan covers the list as that step left it, and
  // copy_rows gets the same limit and never copies a copy.
  const int32_t rows = c->lists[1]->num_rows;
  if (!rc) rc = scan_list(model, c->lists[1], rows, &work);
  // The work area is freed before rc is examined, so an early return does not leak it.
  linearz_free_term_model(&work);
  ZK_CALL(rc);
  bool appended = false;
  ZK_CALL(copy_rows(model, rows, &appended));
  // Either value is nonzero and so blocks a second run: -12 when copies follow 12 earlier rows, 1
  // when none were made. Copies imply at least one row, so -rows cannot be 0.
  model->reform_marker = appended ? -rows : 1;
  return linearz_reform_model(model);
}

// tidy_relaxed_ops shrinks or frees the list after a successful run, so the next run that walks
// rows usually has to grow it again here.
int ensure_relaxed_op_room(SolverModel *model) {
  if (model->relaxed_op_capacity >= kRelaxedOpRoom) return 0;
  ZK_CALL(mem_realloc_ints(&model->relaxed_ops, kRelaxedOpRoom, __FILE__, __LINE__));
  model->relaxed_op_capacity = kRelaxedOpRoom;
  return 0;
}

// The relaxed-operator list after a run: sorted and shrunk to its count, or freed when empty.
void tidy_relaxed_ops(SolverModel *model) {
  if (model->num_relaxed_ops == 0) {
    mem_free_and_null(&model->relaxed_ops);
    model->relaxed_op_capacity = 0;
    return;
  }
  std::sort(model->relaxed_ops, model->relaxed_ops + model->num_relaxed_ops);
  // A failed shrink is harmless to the result: the old block stays in use and the recorded
  // capacity still matches it.
  if (mem_realloc_ints(&model->relaxed_ops, model->num_relaxed_ops, __FILE__, __LINE__) == 0)
    model->relaxed_op_capacity = model->num_relaxed_ops;
}

// One run over the rows of the current stage. The time stamp taken at construction covers all the
// walks together, and the stack is shared by them and freed by the destructor, also when a walk
// fails.
class Walks {
 public:
  Walks(SolverModel *model, int mode) : model_(model), mode_(mode), start_(tstamp_now()) {}
  ~Walks() { convexr_stack_free(&stack_); }
  Walks(const Walks &) = delete;
  Walks &operator=(const Walks &) = delete;

  int run() {
    ZK_CALL(convexr_stack_init(&stack_));
    InstructionList *con = model_->nlp_code->lists[1];
    // Example: with 10 rows, the first mode 1 run sets the base to 10 and walks rows 0 to 9. If 15
    // rows are appended, relax_and_compact records 25 as done, and a later mode 2 run walks rows
    // 10 to 24 only.
    const bool first_stage = model_->relax_base_rows == 0 || model_->relax_done_rows == 0;
    const int32_t from = first_stage ? 0 : model_->relax_base_rows;
    const int32_t to = first_stage ? con->num_rows : model_->relax_done_rows;
    if (model_->relax_base_rows == 0 && model_->relax_done_rows == 0)
      model_->relax_base_rows = con->num_rows;
    int quadmd = 0;
    ZK_CALL(model_get_int_param(model_, ZK_IPARAM_GOP_QUADMD, &quadmd));
    // The decomposition takes the place of every walk in mode 1, but the base row count has
    // already been set.
    if (quadmd != 0 && mode_ == 1) return molecule_decompose_rows(model_);
    const int32_t rows_at_entry = con->num_rows;
    if (first_stage) {
      for (int32_t r = 0; r < model_->nlp_code->lists[0]->num_rows; ++r) {
        const int32_t before = constraint_rows();
        ZK_CALL(walk(0, r, mode_));
        // Growth of the constraint list is the sign that the walk relaxed something in row r; only
        // such rows enter the grown-row lists.
        if (constraint_rows() > before)
          ZK_CALL(note_row(&model_->obj_relaxed_rows, &model_->num_obj_relaxed_rows, r));
      }
    }
    for (int32_t r = from; r < to; ++r) {
      // The test is for equality, not for one bit: flags of exactly 0x2 give level 3, while 0xA
      // keeps the mode as the level.
      const int level =
          mode_ > 1 && model_->nlp_code->lists[1]->row_flags[r] == kFlagCopy ? 3 : mode_;
      const int32_t before = constraint_rows();
      ZK_CALL(walk(1, r, level));
      if (r < rows_at_entry && constraint_rows() > before)
        ZK_CALL(note_row(&model_->con_relaxed_rows, &model_->num_con_relaxed_rows, r));
    }
    // The closing pass at level -1 belongs to the first mode 1 run. It relies on relax_done_rows
    // still being 0, and it also covers the rows just appended, up to the count taken before its
    // own loop.
    if (mode_ != 1 || model_->relax_done_rows != 0) return 0;
    for (int32_t r = 0; r < model_->nlp_code->lists[0]->num_rows; ++r) ZK_CALL(walk(0, r, -1));
    const int32_t rows = constraint_rows();
    for (int32_t r = 0; r < rows; ++r) ZK_CALL(walk(1, r, -1));
    return 0;
  }

 private:
  int32_t constraint_rows() const { return model_->nlp_code->lists[1]->num_rows; }
  static int note_row(int32_t **rows, int32_t *count, int32_t r) {
    // The array grows by one before the count does, so a failed allocation leaves the list as it
    // was.
    ZK_CALL(mem_realloc_ints(rows, static_cast<uint64_t>(*count) + 1, __FILE__, __LINE__));
    (*rows)[(*count)++] = r;
    return 0;
  }
  int walk(int list, int32_t row, int level) {
    ZK_CALL(linearz_check_time(model_, start_));
    return convexr_relax_expr(model_, list, row, 0, 0, &stack_, -1, level);
  }

  SolverModel *model_;
  int mode_;
  PackedTimeStamp start_;
  RelaxStack stack_{};
};

// Modes 0, -1, -3, -4 and -5 return from the switch without touching the rows through the walks.
// The remaining modes reach them, except -2 when the objective has at least two words: it is
// zeroed and the run ends.
int relax_by_mode(SolverModel *model, int mode) {
  switch (mode) {
    case 0:
      return 0;
    case -4:
      return zero_objective(model);
    case -5: {
      int32_t w = -1;
      return objective_as_new_variable(model, 0, kInfinity, &w);
    }
    case -3:
      // The zeroed objective evaluates to a constant 0, so the test that follows goes on to the
      // violation problem when the root's lists are loaded.
      ZK_CALL(zero_objective(model));
      return objective_test(model);
    case -1:
      return objective_test(model);
    default:
      break;
  }
  const InstructionList *obj = model->nlp_code->lists[0];
  if (mode == -2 && obj->num_rows > 0 && obj->row_end[0] - obj->row_begin[0] >= 2)
    return zero_objective(model);
  ZK_CALL(ensure_relaxed_op_room(model));
  ZK_CALL(gopbbman_snap_relax_point(model));
  // The reformulation must precede the walks, since they take their row limits from the list, and
  // the copies have to be counted in.
  ZK_CALL(reformulate_once(model));
  Walks walks(model, mode);
  return walks.run();
}

int relax_and_compact(SolverModel *model, int mode) {
  const int32_t done_before = model->relax_done_rows;
  ZK_CALL(relax_by_mode(model, mode));
  ZK_CALL(linearz_compact_code(model, 0));
  // Set after the walks and the compaction, because Walks reads the field as 0 to recognize the
  // first stage. A later mode 1 run does not move it, so the stage limits stay fixed.
  if (mode == 1 && done_before == 0) model->relax_done_rows = model->nlp_code->lists[1]->num_rows;
  return 0;
}

// The model's relaxation fields outside the lists and tables, put back after a failure.
struct RelaxFields {
  int32_t reform_marker, base_rows, done_rows, obj_sense;
  // The grown-row lists: the relaxation appends to them, the decomposition writes them anew.
  std::vector<int32_t> obj_relaxed_rows, con_relaxed_rows;
  // Tells a missing list from an allocated one with no entries, which ops alone cannot do.
  bool had_ops;
  std::vector<int32_t> ops;

  explicit RelaxFields(const SolverModel *m)
      : reform_marker(m->reform_marker),
        base_rows(m->relax_base_rows),
        done_rows(m->relax_done_rows),
        obj_sense(m->obj_sense),
        obj_relaxed_rows(m->obj_relaxed_rows, m->obj_relaxed_rows + m->num_obj_relaxed_rows),
        con_relaxed_rows(m->con_relaxed_rows, m->con_relaxed_rows + m->num_con_relaxed_rows),
        had_ops(m->relaxed_ops != nullptr),
        ops(m->relaxed_ops, m->relaxed_ops + (m->relaxed_ops ? m->num_relaxed_ops : 0)) {}

  void restore(SolverModel *m) const {
    m->reform_marker = reform_marker;
    m->relax_base_rows = base_rows;
    m->relax_done_rows = done_rows;
    m->obj_sense = obj_sense;
    // A failed run only grew the lists' arrays: the kept entries fit.
    std::copy(obj_relaxed_rows.begin(), obj_relaxed_rows.end(), m->obj_relaxed_rows);
    std::copy(con_relaxed_rows.begin(), con_relaxed_rows.end(), m->con_relaxed_rows);
    m->num_obj_relaxed_rows = static_cast<int32_t>(obj_relaxed_rows.size());
    m->num_con_relaxed_rows = static_cast<int32_t>(con_relaxed_rows.size());
    // The operator list may have been grown by the run, so it is rebuilt rather than copied over.
    // If that allocation fails, the model is left with no list and zero counts, which agree with
    // each other.
    mem_free_and_null(&m->relaxed_ops);
    m->num_relaxed_ops = m->relaxed_op_capacity = 0;
    const int32_t n = static_cast<int32_t>(ops.size());
    if (!had_ops || mem_calloc_ints(&m->relaxed_ops, std::max(n, 1), __FILE__, __LINE__) != 0)
      return;
    std::copy(ops.begin(), ops.end(), m->relaxed_ops);
    m->num_relaxed_ops = n;
    m->relaxed_op_capacity = std::max(n, 1);
  }
};

}  // namespace

// The fields and the snapshot are taken before any change, so a failed snapshot can return at
// once.
int convexr_relax_model(SolverModel *model, int mode) {
  if (!model->instr_loaded || !model->nlp_code) return ZKERR_INSTRUCT_NOT_LOADED;
  NlpCode *code = model->nlp_code;
  const RelaxFields fields(model);
  CodeSnapshot kept{};
  ZK_CALL(code_snapshot_take(code, &kept));
  int rc = 0;
  // Vectors used on the way, such as the saved words in append_copy, can throw; turning that into
  // a code here lets the restore below run as for other failures.
  try {
    rc = relax_and_compact(model, mode);
  } catch (const std::bad_alloc &) {
    rc = ZKERR_OUT_OF_MEMORY;
  }
  if (rc) {
    code_snapshot_restore(code, &kept);
    fields.restore(model);
  } else {
    tidy_relaxed_ops(model);
  }
  code_snapshot_release(&kept);
  return rc;
}

int convexr_relax_on_load(SolverModel *model) {
  int asked = 0, subout = 0;
  ZK_CALL(model_get_int_param(model, ZK_IPARAM_NLP_CONVEXRELAX, &asked));
  if (asked == 0) return 0;
  // Read before the runs below, because a mode 1 run sets the field that this test looks at.
  const bool level_one_ran = model->relax_done_rows != 0;
  if (asked < 0) return level_one_ran ? 0 : convexr_relax_model(model, asked);
  ZK_CALL(model_get_int_param(model, ZK_IPARAM_GOP_SUBOUT_MODE, &subout));
  if (!level_one_ran) {
    ZK_CALL(convexr_relax_model(model, 1));
  } else if (subout != 0) {
    ZK_CALL(convexr_relax_model(model, 0));
  }
  // With a setting of 2 on a fresh model, mode 1 runs first and mode 2 then walks the rows it
  // appended.
  return asked >= 2 ? convexr_relax_model(model, asked) : 0;
}

// The handle is checked here because convexr_relax_model reads the model's fields straight away.
extern "C" ZK_API int ZKconvexrelaxModel(SolverModel *model, int mode) {
  return zk_boundary([&]() -> int {
    if (!model_is_valid(model)) return ZKERR_NULL_POINTER;
    return convexr_relax_model(model, mode);
  });
}
