// The stage of a row or column, the place of a random entry in the stage blocks and the two
// directions of the distribution-name table, shared by the event cores and the STOCH files.
#include <cstring>

#include "model/stoc_record.h"
#include "sampling/distr_codes.h"
#include "stochastic/spex.h"
#include "zunka.h"

namespace {

constexpr int kBlocksSection = 19;

// The blocks form a lower triangle numbered row by row: stage t owns t + 1 of them, one for each
// column stage 0 to t, and the diagonal one comes last. Stage 2 gives 2 * 3 / 2 + 2 = 5.
int diagonal_block(int stage) {
  return stage * (stage + 1) / 2 + stage;
}

// The starts hold one entry more than there are stages. With starts {0, 2, 5}, index 2 lies in
// stage 1 and index 5 gives -1. Without starts, the list kept for each index answers instead, and
// may itself hold -1.
int stage_in(const std::vector<int> &starts, const std::vector<int> &stage_of, int index) {
  if (index < 0) return -1;
  if (!starts.empty()) {
    for (size_t s = 0; s + 1 < starts.size(); ++s)
      if (index < starts[s + 1]) return static_cast<int>(s);
    return -1;
  }
  return index < static_cast<int>(stage_of.size()) ? stage_of[index] : -1;
}

int first_of(const std::vector<int> &starts, int stage) {
  return starts.empty() ? 0 : starts[stage];
}

// Whether local index `local` lies in stage `stage` (always, without stage starts).
bool in_stage(const std::vector<int> &starts, int stage, int local) {
  return starts.empty() || (local >= 0 && local < starts[stage + 1] - starts[stage]);
}

// The block when the decomposition has it, else null.
const StageBlock *built_block(const StocStructure *s, int block) {
  if (!(s->flags & kStocDecomposed) || block < 0 || block >= static_cast<int>(s->blocks.size()))
    return nullptr;
  return &s->blocks[block];
}

// The core value is optional: without a pointer, or with an index past the list, nothing is
// written and what the caller had there stays.
void put_core_value(const std::vector<double> &values, int local, double *core_value) {
  if (core_value && local >= 0 && local < static_cast<int>(values.size()))
    *core_value = values[local];
}

int coefficient_position(const StocStructure *s, int stage, int row, int col, int *block,
                         int *local, double *core_value) {
  *local = -1;
  // The column's own stage picks the block within the row's stage: a stage 3 row with a stage 1
  // column lands in block 3 * 4 / 2 + 1 = 7.
  const int col_stage = spexio_stage_of_index(s, col, 0);
  if (!in_stage(s->row_stage_start, stage, row - first_of(s->row_stage_start, stage)))
    return ZKERR_INDEX_OUT_OF_RANGE;
  // A column of a later stage would lie above the diagonal, where no block exists.
  if (col_stage < 0 || col_stage > stage) return ZKERR_STOC_PARAM_NOT_IN_STOC;
  *block = stage * (stage + 1) / 2 + col_stage;
  const StageBlock *b = built_block(s, *block);
  // A coefficient's place is its number among the block's nonzeros, so unlike a bound or
  // right-hand side it can't be located before the blocks are built.
  if (!b) return ZKERR_STOC_PARAM_NOT_IN_STOC;
  const int j = col - first_of(s->col_stage_start, col_stage);
  const int i = row - first_of(s->row_stage_start, stage);
  if (j < 0 || j >= b->cols) return ZKERR_STOC_PARAM_NOT_IN_STOC;
  // The local result is the position k in the block's nonzero arrays, not the row. An entry
  // missing from the core's pattern is an error, so a random coefficient must already be a stored
  // nonzero there.
  for (int k = b->col_start[j]; k < b->col_start[j + 1]; ++k) {
    if (b->nz_row[k] != i) continue;
    *local = k;
    if (core_value) *core_value = b->values[k];
    return 0;
  }
  return ZKERR_STOC_PARAM_NOT_IN_STOC;
}

// The STOCH word of a code, "UNKNOWN" for a code without one; the block codes take their words
// from the BLOCKS section, not from this table.
const char *distribution_word(int code) {
  if (code == kDistrDiscreteBlock || code == kDistrLinearTransform) return "UNKNOWN";
  return distr_keyword(code);
}

}  // namespace

// Any kind other than kStageOfRow is answered from the column lists.
int spexio_stage_of_index(const StocStructure *s, int index, int kind) {
  if (kind == kStageOfRow) return stage_in(s->row_stage_start, s->row_stage, index);
  return stage_in(s->col_stage_start, s->col_stage, index);
}

int spexio_block_position(const StocStructure *s, int stage, int row, int col, int *block,
                          int *local, int8_t *kind, double *core_value) {
  // This may be null. Positions on the diagonal block are still found then, and only the core
  // value is left out.
  const StageBlock *diagonal = built_block(s, diagonal_block(stage));
  if (row == kStocPosObjective) {
    if (col == kStocPosParameter) return ZKERR_INTERNAL_ERROR;
    *block = diagonal_block(stage);
    *local = col - first_of(s->col_stage_start, stage);
    *kind = kStocPosObjective;
    if (!in_stage(s->col_stage_start, stage, *local)) return ZKERR_INDEX_OUT_OF_RANGE;
    if (diagonal) put_core_value(diagonal->cost, *local, core_value);
    return 0;
  }
  // Bounds are told by a range of row markers, which become the kind. A fixed bound reports the
  // upper bound as its core value.
  if (row >= kStocPosUpper && row <= kStocPosFixed) {
    *block = diagonal_block(stage);
    *local = col - first_of(s->col_stage_start, stage);
    *kind = static_cast<int8_t>(row);
    if (!in_stage(s->col_stage_start, stage, *local)) return ZKERR_INDEX_OUT_OF_RANGE;
    if (diagonal)
      put_core_value(row == kStocPosLower ? diagonal->lower : diagonal->upper, *local, core_value);
    return 0;
  }
  if (col == kStocPosRhs) {
    *block = diagonal_block(stage);
    *local = row - first_of(s->row_stage_start, stage);
    *kind = kStocPosRhs;
    if (!in_stage(s->row_stage_start, stage, *local)) return ZKERR_INDEX_OUT_OF_RANGE;
    if (diagonal) put_core_value(diagonal->rhs, *local, core_value);
    return 0;
  }
  // A stochastic parameter has no place in a block: its number, passed as the row, serves as both
  // block and local index, and no core value is given.
  if (col == kStocPosParameter) {
    *block = row;
    *local = row;
    *kind = kStocPosParameter;
    return 0;
  }
  *kind = kStocPosCoefficient;
  return coefficient_position(s, stage, row, col, block, local, core_value);
}

int spexio_distribution_code(const char *word, int section) {
  if (section == kBlocksSection) {
    if (std::strcmp(word, "DISCRETE") == 0) return kDistrDiscreteBlock;
    if (std::strcmp(word, "LINTRAN") == 0) return kDistrBlockOfEvents;
    return kDistrLinearTransform;
  }
  // This inverts distribution_word by trying each code, both ends included, with a case-sensitive
  // comparison.
  for (int code = kDistrBinomial; code <= kDistrWilcoxon; ++code) {
    const char *name = distribution_word(code);
    // Codes without a word are skipped; otherwise the text "UNKNOWN" would match the first of them
    // instead of giving kDistrUnknown.
    if (std::strcmp(name, "UNKNOWN") != 0 && std::strcmp(word, name) == 0) return code;
  }
  return kDistrUnknown;
}

// The caller's buffer must hold the longest word and its terminating null, as no length is passed.
int spexio_distribution_name(int code, char *text) {
  std::strcpy(text, distribution_word(code));
  return 0;
}
