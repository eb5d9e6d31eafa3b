// The entry points of the reformulation: ZKReformModel and linearz_reform_rows (see
// linearz_reform.h).
#include <new>

#include "core/error_path.h"
#include "core/timestamp.h"
#include "model/handle_check.h"
#include "model/nlp_code.h"
#include "model/opcodes.h"
#include "model/param_access.h"
#include "model/solver_model.h"
#include "nlp/code_snapshot.h"
#include "nlp/linearz_code.h"
#include "nlp/linearz_expand.h"
#include "nlp/linearz_reform.h"
#include "nlp/linearz_write.h"
#include "zunka.h"

namespace {

// Whether the row holds nonlinear code.
bool is_nonlinear(const InstructionList *list, int32_t row) {
  return list->row_kind[row] != kRowKindLinear;
}

// The records of one call; the working code holds the objective list's code.
class ReformRecords {
 public:
  ReformRecords() : work_{} {}
  ~ReformRecords() {
    linearz_free_term_model(&work_.terms);
    linearz_free_counters(&work_.counters[0]);
    linearz_free_counters(&work_.counters[1]);
  }
  ReformRecords(const ReformRecords &) = delete;
  ReformRecords &operator=(const ReformRecords &) = delete;

  int make(const NlpCode *code) {
    work_.start = tstamp_now();
    ZK_CALL(
        linearz_make_term_model(linearz_longest_row(code), code->lists[0]->code_len, &work_.terms));
    ZK_CALL(linearz_size_counters(&work_.counters[0], code->vars.count));
    return linearz_size_counters(&work_.counters[1], code->vars.count);
  }
  ReformWork *work() { return &work_; }

 private:
  ReformWork work_;
};

// Whether constraint row `row` goes to the row rewriter rather than to the product expansion:
// only rows the relaxation appended (the reform marker minus the count of the model's own rows)
// that it did not mark for the expansion.
bool goes_to_rewriter(const SolverModel *model, const InstructionList *list, int program,
                      int32_t row) {
  const int32_t marker = model->reform_marker;
  if (program == 0 || marker >= 0 || row < -marker) return false;
  return (list->row_flags[row] & kRowExpandAppended) == 0;
}

// Rebuilds list `program` row by row with the option bits `options` of the product expansion.
int rebuild_list(SolverModel *model, int program, int options, ReformWork *work) {
  NlpCode *code = model->nlp_code;
  InstructionList *list = code->lists[program];
  ZK_CALL(linearz_load_work_code(&work->terms, list));
  list->code_len = 0;
  const SlotWriteContext context{&code->numbers, code->constants, &code->vars, nullptr};
  for (int32_t i = 0; i < list->num_rows; ++i) {
    if (options == 0 || !is_nonlinear(list, i)) {
      ZK_CALL(linearz_copy_work_row(&work->terms, list, i));
    } else if (goes_to_rewriter(model, list, program, i)) {
      list->row_flags[i] &= ~kRowReformPending;
      ZK_CALL(linearz_reform_row(model, list, i, kReformRewrite, work, nullptr));
    } else {
      list->row_flags[i] &= ~kRowReformChanges;
      ZK_CALL(linearz_expand_row(&work->terms, context, list, i, options));
    }
  }
  list->row_begin[list->num_rows] = list->code_len;
  return 0;
}

// Rows flagged 0x20 become the number 0. A row too short to hold it in place gets it at the
// list's end.
int reduce_flagged_rows(InstructionList *list) {
  for (int32_t i = 0; i < list->num_rows; ++i) {
    if ((list->row_flags[i] & kRowReduceToZero) == 0) continue;
    const int32_t begin = list->row_begin[i], end = list->row_end[i];
    if (end - begin >= 2) {
      list->code[begin] = EP_PUSH_NUM;
      list->code[begin + 1] = kNumZero;
      linearz_blank_code(list, begin + 2, end);
      list->row_end[i] = begin + 2;
    } else {
      linearz_blank_code(list, begin, end);
      list->row_begin[i] = list->code_len;
      ZK_CALL(linearz_push_op(list, EP_PUSH_NUM, kNumZero));
      list->row_end[i] = list->code_len;
    }
    list->row_len[i] = 2;
  }
  list->row_begin[list->num_rows] = list->code_len;
  return 0;
}

int reform_lists(SolverModel *model, int options) {
  NlpCode *code = model->nlp_code;
  ReformRecords records;
  ZK_CALL(records.make(code));
  ZK_CALL(rebuild_list(model, 0, options, records.work()));
  ZK_CALL(rebuild_list(model, 1, options, records.work()));
  ZK_CALL(reduce_flagged_rows(code->lists[1]));
  return linearz_compact_code(model, kCompactDropEmptyRows | kCompactDropUserCode);
}

}  // namespace

// The reformulation on copies of the lists and tables: a failure leaves the model as it was.
int linearz_reform_model(SolverModel *model) {
  if (!model->instr_loaded || !model->nlp_code) return ZKERR_INSTRUCT_NOT_LOADED;
  int options = 0;
  ZK_CALL(model_get_int_param(model, ZK_IPARAM_NLP_CR_ALG_REFORM, &options));
  NlpCode *code = model->nlp_code;
  CodeSnapshot kept{};
  ZK_CALL(code_snapshot_take(code, &kept));
  int rc = 0;
  try {
    rc = reform_lists(model, options);
  } catch (const std::bad_alloc &) {
    rc = ZKERR_OUT_OF_MEMORY;
  }
  if (rc) code_snapshot_restore(code, &kept);
  code_snapshot_release(&kept);
  return rc;
}

namespace {

// Marks the rows of list `program` that the rewriter would change.
int mark_rows(SolverModel *model, int program, ReformWork *work, bool *marked) {
  InstructionList *list = model->nlp_code->lists[program];
  ZK_CALL(linearz_load_work_code(&work->terms, list));
  for (int32_t i = 0; i < list->num_rows; ++i) {
    list->row_flags[i] &= ~kRowReformChanges;
    if (!is_nonlinear(list, i)) continue;
    int report = 0;
    ZK_CALL(linearz_reform_row(model, list, i, kReformReport, work, &report));
    if (report) {
      list->row_flags[i] |= kRowReformChanges;
      *marked = true;
    }
  }
  return 0;
}

}  // namespace

int linearz_reform_rows(SolverModel *model, int *changed) {
  if (!model_is_valid(model)) return ZKERR_NULL_POINTER;
  if (!model->instr_loaded || !model->nlp_code) return ZKERR_INSTRUCT_NOT_LOADED;
  bool marked = false;
  int rc = 0;
  try {
    ReformRecords records;
    rc = records.make(model->nlp_code);
    if (!rc) rc = mark_rows(model, 0, records.work(), &marked);
    if (!rc) rc = mark_rows(model, 1, records.work(), &marked);
  } catch (const std::bad_alloc &) {
    rc = ZKERR_OUT_OF_MEMORY;
  }
  if (changed) *changed = marked ? 1 : 0;
  return rc;
}

extern "C" ZK_API int ZKReformModel(SolverModel *model) {
  return zk_boundary([&]() -> int {
    if (!model_is_valid(model)) return ZKERR_NULL_POINTER;
    return linearz_reform_model(model);
  });
}
