#include "global/gopqsub_assemble.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "core/error_path.h"
#include "dispatch/model_copy.h"
#include "global/gopqsub_linear.h"
#include "global/gopqsub_sets.h"
#include "global/gopqsub_work.h"
#include "model/load_linear.h"
#include "model/load_parts.h"
#include "model/solver_model.h"
#include "zunka.h"

namespace {

constexpr double kInfinity = 1e30;

int copy_settings(SolverModel *model, SolverModel *sub) {
  if (model->time_limit && sub->time_limit) *sub->time_limit = *model->time_limit;
  model_copy_parameter_blocks(model, sub);
  ZK_CALL(model_copy_callbacks(model, sub));
  // The parent link makes the sub-model's solves internal ones; the root is the user's model. The
  // sub-model solves in its parent's place: the user's routines it calls get the parent's handle.
  sub->parent_model = model;
  sub->hands_parent_handle = 1;
  sub->related_model1 = model->related_model1 ? model->related_model1 : model;
  return 0;
}

// Rows that left the sub-model with their quadratic terms are empty there and hold at 0.
void clear_folded_rows(QsubWork *w) {
  for (const QsubRecord &rec : w->records)
    if (rec.kind != kQsubSlackDropped && w->quad_row[rec.row]) w->rhs[rec.row] = 0.0;
}

double scaled_bound(double bound, double scale) {
  return std::fabs(bound) >= kInfinity ? bound : scale * bound;
}

// The cones of the sub-model, made from the work's cone groups. A column is a member of one
// cone at most: a column met again enters through a copy.
class ConeBuilder {
 public:
  explicit ConeBuilder(QsubWork *w) : w_(w) {}

  void build() {
    const int groups = static_cast<int>(w_->group_first.size());
    for (int k = 0; k < groups; ++k) {
      const int first = w_->group_first[k];
      const int last = k + 1 < groups ? w_->group_first[k + 1] : static_cast<int>(w_->q_val.size());
      char type = w_->group_type[k];
      if (type == 'R')
        rotated_group(first, last);
      else
        type = quadratic_group(first, last);
      types_.push_back(type);
      begins_.push_back(static_cast<int>(members_.size()));
    }
  }
  int count() const { return static_cast<int>(types_.size()); }
  const char *types() const { return types_.data(); }
  const int *begins() const { return begins_.data(); }
  const int *members() const { return members_.data(); }

 private:
  bool used(int x) const { return x < static_cast<int>(used_.size()) && used_[x]; }
  void append(int x) {
    if (x >= static_cast<int>(used_.size())) used_.resize(x + 1, 0);
    used_[x] = 1;
    members_.push_back(x);
  }
  // Appends scale * x: x itself when the scale is 1 and x is in no cone yet, else a new column
  // tied to x by a new row.
  void member(int x, double scale) {
    if (scale == 1.0 && !used(x)) {
      append(x);
      return;
    }
    const int z =
        w_->add_column(scaled_bound(w_->lower[x], scale), scaled_bound(w_->upper[x], scale));
    const int r = w_->add_row('E');
    w_->add_entry(r, z, 1.0);
    w_->add_entry(r, x, -scale);
    append(z);
  }

  // 2 t p >= sum of the members' squares with p fixed at 1/2: t bounds the group's part, and t
  // takes its place in the objective or in the row.
  void rotated_group(int first, int last) {
    const int row = w_->q_row[first];
    double bound = 0.0;
    for (int e = first; e < last; ++e) {
      const int x = w_->q_col1[e];
      const double widest = std::max(w_->lower[x] * w_->lower[x], w_->upper[x] * w_->upper[x]);
      bound += std::fabs(w_->q_val[e]) / 2 * widest;
    }
    const int t = w_->add_column(0.0, std::min(bound, kInfinity));
    const int p = w_->add_column(0.5, 0.5);
    if (row < 0)
      w_->cost[t] = w_->model->obj_sense < 0 ? -1.0 : 1.0;
    else
      w_->add_entry(row, t, w_->row_type[row] == 'L' ? 1.0 : -1.0);
    append(t);
    append(p);
    for (int e = first; e < last; ++e)
      member(w_->q_col1[e], std::sqrt(std::fabs(w_->q_val[e]) / 2));
  }

  // The head (the term of the sign opposite to the row's) bounds the others: head^2 >= sum of
  // ratio * x^2 plus 2 rhs / a, the ratio being a term's value over minus the head's a. A
  // product head makes the cone a rotated one. The groups were checked to have a head.
  char quadratic_group(int first, int last) {
    const int row = w_->q_row[first];
    const bool less = w_->row_type[row] == 'L';
    int head = first;
    while (head < last && (less ? w_->q_val[head] >= 0.0 : w_->q_val[head] <= 0.0)) ++head;
    const double a = w_->q_val[head];
    char type = 'Q';
    member(w_->q_col1[head], 1.0);
    if (w_->q_col2[head] != w_->q_col1[head]) {
      type = 'R';
      member(w_->q_col2[head], 1.0);
    }
    for (int e = first; e < last; ++e)
      if (e != head) member(w_->q_col1[e], std::sqrt(w_->q_val[e] / -a));
    if (w_->rhs[row] != 0.0) {
      const double fixed = std::sqrt(2 * w_->rhs[row] / a);
      append(w_->add_column(fixed, fixed));
    }
    w_->rhs[row] = 0.0;
    return type;
  }

  QsubWork *w_;
  std::vector<char> types_;
  std::vector<int> begins_{0};
  std::vector<int> members_;
  std::vector<char> used_;
};

// The binary formulations of the model's semicontinuous variables and sets, appended.
void add_set_rows(QsubWork *w, std::vector<char> *col_types) {
  const SolverModel *model = w->model;
  if (model->num_semicont <= 0 && model->num_sets <= 0) return;
  int rows = 0, cols = 0, nnz = 0;
  gopqsub_count_set_rows(model, &rows, &cols, &nnz);
  const size_t at = w->lin_row.size();
  w->lin_row.resize(at + nnz);
  w->lin_col.resize(at + nnz);
  w->lin_val.resize(at + nnz);
  w->row_type.resize(w->m + rows, 'E');
  w->rhs.resize(w->m + rows, 0.0);
  w->cost.resize(w->n + cols, 0.0);
  w->lower.resize(w->n + cols, 0.0);
  w->upper.resize(w->n + cols, 1.0);
  col_types->resize(w->n + cols, 'C');
  gopqsub_write_set_rows(model, w->m, w->n, w->lin_row.data() + at, w->lin_col.data() + at,
                         w->lin_val.data() + at, w->rhs.data(), w->row_type.data(),
                         col_types->data());
  w->m += rows;
  w->n += cols;
}

std::vector<char> column_types(const QsubWork &w) {
  std::vector<char> types(w.n, 'C');
  if (w.model->var_types)
    std::copy(w.model->var_types, w.model->var_types + w.model->num_cols, types.begin());
  return types;
}

void bound_binaries_and_clamp(QsubWork *w, const std::vector<char> &types) {
  for (int j = 0; j < w->n; ++j) {
    if (types[j] == 'B') {
      w->lower[j] = std::max(w->lower[j], 0.0);
      w->upper[j] = std::min(w->upper[j], 1.0);
    }
    w->lower[j] = std::clamp(w->lower[j], -kInfinity, kInfinity);
    w->upper[j] = std::clamp(w->upper[j], -kInfinity, kInfinity);
  }
}

int load(QsubWork *w, SolverModel *sub, const std::vector<char> &types, const ConeBuilder &cones,
         bool with_cones) {
  SubMatrix a;
  ZK_CALL(gopqsub_triplets_to_columns(w->m, w->n, static_cast<int>(w->lin_row.size()),
                                      w->lin_row.data(), w->lin_col.data(), w->lin_val.data(), &a));
  ZK_CALL(load_lp_data(sub, w->m, w->n, w->model->obj_sense, w->obj_const, w->cost.data(),
                       w->rhs.data(), w->row_type.data(), a.nnz, a.begin.get(), a.len.get(),
                       a.values.get(), a.rows.get(), w->lower.data(), w->upper.data()));
  ZK_CALL(load_var_types(sub, types.data()));
  if (with_cones)
    return load_cone_data(sub, cones.count(), cones.types(), cones.begins(), cones.members());
  if (w->q_val.empty()) return 0;
  return load_qc_data(sub, static_cast<int>(w->q_val.size()), w->q_row.data(), w->q_col1.data(),
                      w->q_col2.data(), w->q_val.data());
}

}  // namespace

int gopqsub_build_submodel(QsubWork *w, SolverModel **sub) {
  int error = 0;
  *sub = model_create(w->model->env, &error);
  if (!*sub) return ZKERR_OUT_OF_MEMORY;
  ZK_CALL(copy_settings(w->model, *sub));
  clear_folded_rows(w);
  w->log.timed(__LINE__, "%6d: setup cone data to model, time_used = %f\n");
  const bool with_cones = w->is_cone && !w->is_convex;
  ConeBuilder cones(w);
  if (with_cones) cones.build();
  std::vector<char> types = column_types(*w);
  add_set_rows(w, &types);
  bound_binaries_and_clamp(w, types);
  ZK_CALL(load(w, *sub, types, cones, with_cones));
  w->log.timed(__LINE__, "%6d: End load data to model, time_used = %f\n");
  return 0;
}
