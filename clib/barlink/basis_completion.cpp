// Basis completion by a left-looking sparse elimination: each candidate column is reduced by
// the eliminations of the columns kept so far, in the order they were kept; what is left on
// the rows without a pivot says whether it is independent, and an entry of it at least a tenth
// of the largest, in the row of fewest entries (the least fill), becomes its pivot. Only the
// multipliers (L) are kept, which is all the test needs.
#include "barlink/basis_completion.h"

#include <cmath>
#include <functional>
#include <queue>

#include "model/solver_model.h"

namespace {

// A remainder below this, relative to the candidate's largest entry, counts as zero: the
// column depends on those kept before it.
constexpr double kDependentTolerance = 1e-9;
// Multipliers below this are dropped from the factors.
constexpr double kDropTolerance = 1e-14;
// A pivot at least this share of the largest remainder, in the row of fewest entries.
constexpr double kPivotThreshold = 0.1;
// The elimination gives up past this work (entries of the factors visited: a few per entry
// of the model on a network matrix, thousands on a random sparse one) or this fill, both per
// entry and row of the model and each with an allowance: the work's about half a second, the
// fill's some 24 MB.
constexpr double kWorkPerEntry = 200.0;
constexpr double kWorkAllowance = 2e8;
constexpr double kFillPerEntry = 10.0;
constexpr double kFillAllowance = 2e6;

// Column j's entries fill a_rows and a_values from col_begin[j] on, this many.
int column_length(const SolverModel *model, int j) {
  return model->col_len ? model->col_len[j] : model->col_begin[j + 1] - model->col_begin[j];
}

class Elimination {
 public:
  explicit Elimination(const SolverModel *model)
      : model_(model),
        m_(model->num_rows),
        pivot_of_row_(m_, -1),
        work_(m_, 0.0),
        touched_mark_(m_, 0),
        row_count_(m_, 0) {
    for (int j = 0; j < model->num_cols; ++j) {
      const int begin = model->col_begin[j], end = begin + column_length(model, j);
      for (int p = begin; p < end; ++p) ++row_count_[model->a_rows[p]];
    }
    const double entries = static_cast<double>(model->num_nz) + m_;
    work_budget_ = kWorkPerEntry * entries + kWorkAllowance;
    fill_budget_ = kFillPerEntry * entries + kFillAllowance;
    l_start_.push_back(0);
  }

  bool full() const { return kept() == m_; }
  bool over_budget() const { return over_budget_; }

  // Reduces variable `var`'s column and keeps it when independent of the kept ones.
  bool offer(int var) {
    load(var);
    if (touched_.empty()) return false;
    eliminate();
    const int pivot = pivot_row();
    const bool keep = pivot >= 0 && !over_budget_;
    if (keep) store(pivot);
    clear();
    return keep;
  }

 private:
  int kept() const { return static_cast<int>(pivot_row_.size()); }

  void touch(int i, double v) {
    if (!touched_mark_[i]) {
      touched_mark_[i] = 1;
      touched_.push_back(i);
    }
    work_[i] += v;
  }

  void load(int var) {
    largest_ = 0.0;
    const int n = model_->num_cols;
    if (var >= n) {
      touch(var - n, 1.0);
      largest_ = 1.0;
      return;
    }
    const int begin = model_->col_begin[var];
    const int end = begin + column_length(model_, var);
    for (int p = begin; p < end; ++p) {
      const double v = model_->a_values[p];
      if (v == 0.0) continue;
      touch(model_->a_rows[p], v);
      largest_ = std::max(largest_, std::fabs(v));
    }
  }

  // Applies the kept eliminations that reach the column, in the order they were kept.
  void eliminate() {
    for (const int i : touched_)
      if (pivot_of_row_[i] >= 0) due_.push(pivot_of_row_[i]);
    int last = -1;
    while (!due_.empty()) {
      const int k = due_.top();
      due_.pop();
      if (k == last) continue;
      last = k;
      const double alpha = work_[pivot_row_[k]];
      if (alpha == 0.0) continue;
      work_done_ += l_start_[k + 1] - l_start_[k];
      for (int p = l_start_[k]; p < l_start_[k + 1]; ++p) {
        const int i = l_row_[p];
        const bool fresh = !touched_mark_[i];
        touch(i, -alpha * l_value_[p]);
        if (fresh && pivot_of_row_[i] >= 0) due_.push(pivot_of_row_[i]);
      }
    }
    if (work_done_ > work_budget_) over_budget_ = true;
  }

  // Among the rows off the pivot rows whose remainder is at least a tenth of the largest, the
  // one of fewest entries; -1 when the column is dependent.
  int pivot_row() const {
    double size = kDependentTolerance * largest_;
    for (const int i : touched_)
      if (pivot_of_row_[i] < 0) size = std::max(size, std::fabs(work_[i]));
    if (size <= kDependentTolerance * largest_) return -1;
    int best = -1;
    for (const int i : touched_) {
      if (pivot_of_row_[i] >= 0 || std::fabs(work_[i]) < kPivotThreshold * size) continue;
      if (best < 0 || row_count_[i] < row_count_[best]) best = i;
    }
    return best;
  }

  void store(int pivot) {
    const double pivot_value = work_[pivot];
    for (const int i : touched_) {
      if (i == pivot || pivot_of_row_[i] >= 0) continue;
      const double multiplier = work_[i] / pivot_value;
      if (std::fabs(multiplier) <= kDropTolerance) continue;
      l_row_.push_back(i);
      l_value_.push_back(multiplier);
    }
    pivot_of_row_[pivot] = kept();
    pivot_row_.push_back(pivot);
    l_start_.push_back(static_cast<int>(l_row_.size()));
    if (static_cast<double>(l_row_.size()) > fill_budget_) over_budget_ = true;
  }

  void clear() {
    for (const int i : touched_) {
      work_[i] = 0.0;
      touched_mark_[i] = 0;
    }
    touched_.clear();
  }

  const SolverModel *model_;
  int m_;
  std::vector<int> pivot_of_row_;  // the kept column pivoting on row i, or -1
  std::vector<int> pivot_row_;     // per kept column
  std::vector<int> l_start_, l_row_;
  std::vector<double> l_value_;
  std::vector<double> work_;
  std::vector<char> touched_mark_;
  std::vector<int> touched_;
  std::vector<int> row_count_;  // the model's entries per row
  // The kept columns whose eliminations reach the candidate, smallest first; empty between
  // candidates, kept to reuse its storage.
  std::priority_queue<int, std::vector<int>, std::greater<int>> due_;
  double largest_ = 0.0;
  double work_done_ = 0.0, work_budget_ = 0.0, fill_budget_ = 0.0;
  bool over_budget_ = false;
};

}  // namespace

std::vector<int> independent_basis(const SolverModel *model, const std::vector<int> &preference) {
  Elimination elimination(model);
  std::vector<int> kept;
  for (const int var : preference) {
    if (elimination.full()) break;
    if (elimination.offer(var)) kept.push_back(var);
    if (elimination.over_budget()) return {};
  }
  if (!elimination.full()) return {};
  return kept;
}
