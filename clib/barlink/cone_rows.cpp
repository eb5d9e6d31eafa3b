// Classification of quadratic blocks into cone forms: the terms of each block are counted by
// kind (squares with positive or negative coefficient, cross terms) after the block is turned
// to the direction in which it bounds a convex set, and the counts name the form.
#include "barlink/cone_rows.h"

#include <cmath>

#include "model/handle_check.h"
#include "model/solver_model.h"

namespace {

constexpr int32_t kClassified = -1;
// Coefficients of squares whose sizes differ by less than this (relatively) count as equal.
constexpr double kSameSize = 1e-12;

// What a block's terms are made of, with the signs already turned.
struct TermCounts {
  int positive_squares = 0;
  int negative_squares = 0;
  int negative_cross = 0;
  int positive_cross = 0;
  double smallest_positive = 0.0;
  double largest_positive = 0.0;

  void add(bool square, double coef) {
    if (!square) {
      (coef < 0 ? negative_cross : positive_cross) += 1;
      return;
    }
    if (coef < 0) {
      ++negative_squares;
      return;
    }
    if (positive_squares++ == 0) smallest_positive = largest_positive = coef;
    smallest_positive = std::fmin(smallest_positive, coef);
    largest_positive = std::fmax(largest_positive, coef);
  }
  bool sizes_differ() const {
    return largest_positive - smallest_positive > kSameSize * largest_positive;
  }
};

// +1 when the block bounds a convex set as it stands, -1 when its negation does.
double direction(const SolverModel *model, int32_t row) {
  if (row < 0) return model->obj_sense < 0 ? -1.0 : 1.0;
  const char type = model->con_types ? model->con_types[row] : 'L';
  return type == 'G' ? -1.0 : 1.0;
}

int32_t form_of(const TermCounts &c) {
  int32_t form = kConeNone;
  if (c.positive_cross > 0) return kConeNone;
  if (c.negative_cross == 0 && c.negative_squares == 0 && c.positive_squares > 0)
    form = kConeSumOfSquares;
  else if (c.negative_cross == 0 && c.negative_squares == 1 && c.positive_squares > 0)
    form = kConeQuadratic;
  else if (c.negative_cross == 1 && c.negative_squares == 0 && c.positive_squares > 0)
    form = kConeRotated;
  else if (c.negative_cross == 1 && c.negative_squares == 0 && c.positive_squares == 0)
    form = kConeHyperbolic;
  return c.sizes_differ() ? -form : form;
}

int32_t classify_block(const SolverModel *model, int32_t block) {
  const double sign = direction(model, model->qc_block_row[block]);
  TermCounts counts;
  const int32_t begin = model->qc_block_start[block];
  for (int32_t t = begin; t < begin + model->qc_block_len[block]; ++t) {
    const double coef = sign * model->qc_term_coef[t];
    if (coef == 0.0) continue;
    counts.add(model->qc_term_col1[t] == model->qc_term_col2[t], coef);
  }
  return form_of(counts);
}

}  // namespace

void barlink_detect_cone_rows(SolverModel *model) {
  if (!model_is_valid(model) || model->qc_cone_state == kClassified) return;
  if (model->qc_nz > 0 && model->qc_block_aux)
    for (int32_t k = 0; k < model->qc_num_blocks; ++k)
      model->qc_block_aux[k] = classify_block(model, k);
  model->qc_cone_state = kClassified;
}
