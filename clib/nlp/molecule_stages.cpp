// The stage deduction of a multistage stochastic model.
#include "nlp/molecule_stages.h"

#include <algorithm>

#include "core/error_path.h"
#include "core/molecule.h"
#include "model/handle_check.h"
#include "model/nlp_code.h"
#include "model/solver_model.h"
#include "nlp/linearz_code.h"
#include "zunka.h"

namespace {

// Completes the caller's stage arrays in place, where a negative entry means unknown. Rows are
// first raised to the parameters their code pushes; repeated passes over the equality rows then
// fix columns that stand alone as undecided, and a worklist spreads the remaining stages between
// rows and columns through the incidence. Only what is still negative after that takes the last
// stage. All steps share this state, whose given flags mark entries that later steps must not
// change, both the caller's and those the equality passes decide.
struct StageState {
  int nStages;
  int m, n;
  int *conStages;
  int *varStages;
  std::vector<char> rowGiven, colGiven;
  StageIncidence inc;
};

// Marks the given stages; a negative stage is unknown. 2334 for one from nStages on.
int mark_given(int count, const int *stages, int nStages, std::vector<char> *given) {
  given->assign(static_cast<size_t>(count), 0);
  for (int i = 0; i < count; ++i) {
    if (stages[i] >= nStages) return ZKERR_STOC_BAD_STAGE_INDEX;
    (*given)[i] = stages[i] >= 0;
  }
  return 0;
}

// Raises every undecided row to the latest stage of the stochastic parameters its code pushes.
int raise_rows_to_parameters(SolverModel *model, StageState *s, const int *stocParStages,
                             int numStocPars) {
  if (!model->instr_loaded || !model->nlp_code || !model->nlp_code->lists[1]) return 0;
  const InstructionList *list = model->nlp_code->lists[1];
  const int rows = std::min(s->m, static_cast<int>(list->num_rows));
  for (int r = 0; r < rows; ++r) {
    if (s->rowGiven[r]) continue;
    const int32_t end = list->row_end[r];
    // Steps by whole instructions, so an operand that happens to equal EP_PUSH_SVAR is not taken
    // for one.
    for (int32_t at = list->row_begin[r]; at < end;
         at += linearz_instruction_words(list->code, at, end)) {
      if (list->code[at] != EP_PUSH_SVAR || at + 1 >= end) continue;
      const int j = list->code[at + 1];
      if (!stocParStages) return ZKERR_NULL_POINTER;
      if (j < 0 || j >= numStocPars) return ZKERR_STOC_BAD_PARAM_INDEX;
      if (stocParStages[j] >= s->nStages) return ZKERR_STOC_BAD_STAGE_INDEX;
      // The row is not flagged as given, so its columns can still raise it later. A negative
      // parameter stage changes nothing here because of the maximum.
      s->conStages[r] = std::max(s->conStages[r], stocParStages[j]);
    }
  }
  return 0;
}

// The code list's type wins for rows it covers. With neither source the row counts as 'N', so the
// equality passes skip it.
char row_type(const SolverModel *model, int r) {
  if (model->instr_loaded && model->nlp_code && model->nlp_code->lists[1] &&
      r < model->nlp_code->lists[1]->num_rows)
    return model->nlp_code->lists[1]->row_type[r];
  return model->con_types ? model->con_types[r] : 'N';
}

// One pass over the equality rows; returns whether a column was decided.
bool equality_pass(const SolverModel *model, StageState *s) {
  bool decided = false;
  for (int r = 0; r < s->m; ++r) {
    if (row_type(model, r) != 'E') continue;
    // An unknown row counts as stage 0 here, so an equality row whose single column is undecided
    // and that pushes no parameter gives that column stage 0.
    int g = std::max(s->conStages[r], 0);
    int open = -1, openCount = 0;
    for (int p = s->inc.rowStart[r]; p < s->inc.rowStart[r + 1] && openCount < 2; ++p) {
      const int k = s->inc.rowCols[p];
      if (s->colGiven[k]) {
        g = std::max(g, s->varStages[k]);
      } else {
        open = k;
        ++openCount;
      }
    }
    if (openCount >= 2) continue;
    if (!s->rowGiven[r]) s->conStages[r] = g;
    s->rowGiven[r] = 1;
    // The column takes the latest stage among the row and its other columns: with a row raised to
    // 1 by a parameter, a given column at 0 and one open column, both row and open column become
    // 1. Flagging the column at once lets later rows of the same pass use it.
    if (openCount == 1) {
      s->varStages[open] = g;
      s->colGiven[open] = 1;
      decided = true;
    }
  }
  return decided;
}

// Raises rows to their columns and undecided columns to their rows until nothing moves.
void propagate(StageState *s) {
  std::vector<int> stack(static_cast<size_t>(s->m));
  std::vector<char> inStack(static_cast<size_t>(s->m), 1);
  for (int r = 0; r < s->m; ++r) stack[r] = r;
  while (!stack.empty()) {
    const int r = stack.back();
    stack.pop_back();
    inStack[r] = 0;
    int h = s->conStages[r];
    for (int p = s->inc.rowStart[r]; p < s->inc.rowStart[r + 1]; ++p)
      h = std::max(h, s->varStages[s->inc.rowCols[p]]);
    if (!s->rowGiven[r]) s->conStages[r] = h;
    for (int p = s->inc.rowStart[r]; p < s->inc.rowStart[r + 1]; ++p) {
      const int k = s->inc.rowCols[p];
      // A given row keeps its own stage, yet h still includes its later columns and raises the
      // undecided ones.
      if (s->colGiven[k] || s->varStages[k] >= h) continue;
      s->varStages[k] = h;
      // A raised column can lift every row that uses it, so those rows are queued again unless
      // already waiting.
      for (int q = s->inc.colStart[k]; q < s->inc.colStart[k + 1]; ++q) {
        const int row = s->inc.colRows[q];
        if (inStack[row]) continue;
        inStack[row] = 1;
        stack.push_back(row);
      }
    }
  }
}

void settle_undecided(int count, int *stages, int last) {
  for (int i = 0; i < count; ++i)
    if (stages[i] < 0) stages[i] = last;
}

}  // namespace

void molecule_stage_incidence(const SolverModel *model, StageIncidence *inc) {
  const int m = model->num_rows, n = model->num_cols;
  inc->colStart.assign(static_cast<size_t>(n) + 1, 0);
  inc->colRows.clear();
  for (int k = 0; k < n; ++k) {
    inc->colStart[k] = static_cast<int>(inc->colRows.size());
    const int32_t *rows = model->a_rows + model->col_begin[k];
    for (int p = 0; p < model->col_len[k]; ++p) inc->colRows.push_back(rows[p]);
  }
  inc->colStart[n] = static_cast<int>(inc->colRows.size());
  // Lengths come from the built starts rather than from col_len, so a negative column length
  // becomes 0.
  std::vector<int> lengths(static_cast<size_t>(n));
  for (int k = 0; k < n; ++k) lengths[k] = inc->colStart[k + 1] - inc->colStart[k];
  inc->rowStart.assign(static_cast<size_t>(m) + 1, 0);
  inc->rowCols.assign(inc->colRows.size(), 0);
  // Without entries every row is empty, as the zeroed starts say.
  if (inc->colRows.empty()) return;
  molecule_transpose_lengths(m, n, inc->colStart.data(), lengths.data(), inc->colRows.data(),
                             inc->rowStart.data(), inc->rowCols.data(), nullptr);
}

int molecule_deduce_stages(SolverModel *model, int nStages, int *conStages, int *varStages,
                           const int *stocParStages, int numStocPars) {
  if (!model_is_valid(model) || !conStages || !varStages) return ZKERR_NULL_POINTER;
  if (nStages <= 0) return ZKERR_STOC_STAGES_NOT_SET;
  StageState s{nStages, model->num_rows, model->num_cols, conStages, varStages, {}, {}, {}};
  ZK_CALL(mark_given(s.n, varStages, nStages, &s.colGiven));
  ZK_CALL(mark_given(s.m, conStages, nStages, &s.rowGiven));
  ZK_CALL(raise_rows_to_parameters(model, &s, stocParStages, numStocPars));
  molecule_stage_incidence(model, &s.inc);
  // Each repeated pass has decided at least one more column, so at most n + 1 passes run.
  while (equality_pass(model, &s)) {
  }
  propagate(&s);
  // Must follow the propagation; filled in earlier, the last stage would spread to undecided
  // neighbours.
  settle_undecided(s.m, conStages, nStages - 1);
  settle_undecided(s.n, varStages, nStages - 1);
  return 0;
}

extern "C" ZK_API int ZKdeduceStages(SolverModel *model, int nStages, int *conStages,
                                     int *varStages, const int *stocParStages, int nStocPars) {
  return zk_boundary([&]() {
    return molecule_deduce_stages(model, nStages, conStages, varStages, stocParStages, nStocPars);
  });
}
