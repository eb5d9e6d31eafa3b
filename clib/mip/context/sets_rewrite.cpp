// The rewriting of sets and semicontinuous variables as rows and binaries (see sets_rewrite.h).
#include "mip/context/sets_rewrite.h"

#include <algorithm>
#include <string>
#include <vector>

#include "core/alloc.h"
#include "core/error_path.h"
#include "core/work_array.h"
#include "mip/context/log_format.h"
#include "mip/context/mip_params.h"
#include "mipdata/implied_bounds.h"
#include "model/log_callbacks.h"
#include "model/modify.h"
#include "model/set_rules.h"
#include "model/solution_records.h"
#include "model/solver_model.h"

namespace {

constexpr double kZeroTol = 1e-10;       // the zero tolerance of the MIP settings
constexpr double kLinkBoundCap = 1e8;    // largest big-M of a link row
constexpr double kInfiniteBound = 1e30;  // an upper bound at or above this is infinite
// The first row of a semicontinuous column without a finite upper bound: 1e-8 x - 1e8 z <= 0.
constexpr double kScInfiniteScale = 1e-8;

enum class GroupKind { kSos1, kSos2, kSos3, kCard, kSemicont };

// One qualifying set or semicontinuous column: its members (the column itself for the latter)
// and where its binaries start among the new columns.
struct Group {
  GroupKind kind;
  std::vector<int> members;
  int limit = 0;         // the right-hand side of the set row (SOS1 1, the cardinality)
  double threshold = 0;  // of a semicontinuous column
  int first_col = 0;
};

GroupKind kind_of(char type) {
  switch (type) {
    case kSetSos1:
      return GroupKind::kSos1;
    case kSetSos2:
      return GroupKind::kSos2;
    case kSetSos3:
      return GroupKind::kSos3;
    default:
      return GroupKind::kCard;
  }
}

std::vector<Group> qualifying_groups(const SolverModel *model) {
  std::vector<Group> groups;
  for (int k = 0; k < model->num_sets; ++k) {
    const char type = model->set_types[k];
    const int len = model->set_len[k];
    const int card = type == kSetCardinality && model->set_card ? model->set_card[k] : 1;
    if (!bnbsolve_set_qualifies(type, len, card)) continue;
    Group g{kind_of(type), {}, type == kSetCardinality ? card : 1, 0, 0};
    const int *first = model->set_cols + model->set_begin[k];
    g.members.assign(first, first + len);
    groups.push_back(std::move(g));
  }
  for (int k = 0; k < model->num_semicont; ++k) {
    if (!(model->semicont_lower[k] > 0)) continue;
    groups.push_back(
        Group{GroupKind::kSemicont, {model->semicont_cols[k]}, 0, model->semicont_lower[k], 0});
  }
  return groups;
}

// The rows (entries on the model's own columns) and the binary columns (entries on the new rows,
// numbered from 0) of the rewriting.
struct Addition {
  std::vector<int> row_begin{0};
  std::vector<int> row_cols;
  std::vector<double> row_vals;
  std::string row_types;
  std::vector<double> rhs;
  std::vector<int> col_begin{0};
  std::vector<int> col_rows;
  std::vector<double> col_vals;

  int rows() const { return static_cast<int>(rhs.size()); }
  int cols() const { return static_cast<int>(col_begin.size()) - 1; }
  void add_row(char type, double value, std::initializer_list<std::pair<int, double>> entries) {
    for (const auto &[j, a] : entries) {
      row_cols.push_back(j);
      row_vals.push_back(a);
    }
    row_begin.push_back(static_cast<int>(row_cols.size()));
    row_types.push_back(type);
    rhs.push_back(value);
  }
  void add_col(std::initializer_list<std::pair<int, double>> entries) {
    for (const auto &[i, a] : entries) {
      col_rows.push_back(i);
      col_vals.push_back(a);
    }
    col_begin.push_back(static_cast<int>(col_rows.size()));
  }
};

// SOS1 and cardinality sets: one link row per member, the set row, one binary per member.
void add_member_set(const Group &g, const std::vector<double> &cap, Addition *a) {
  const int f = static_cast<int>(g.members.size());
  const int r0 = a->rows();
  for (int k = 0; k < f; ++k) a->add_row('L', 0, {{g.members[k], 1.0}});
  a->add_row('L', g.limit, {});
  for (int k = 0; k < f; ++k) a->add_col({{r0 + k, -cap[g.members[k]]}, {r0 + f, 1.0}});
}

// SOS2 sets: one link row per member, the set row, one binary per segment between neighbours.
void add_segment_set(const Group &g, const std::vector<double> &cap, Addition *a) {
  const int f = static_cast<int>(g.members.size());
  const int r0 = a->rows();
  for (int k = 0; k < f; ++k) a->add_row('L', 0, {{g.members[k], 1.0}});
  a->add_row('L', 1, {});
  for (int k = 0; k + 1 < f; ++k)
    a->add_col({{r0 + k, -cap[g.members[k]]}, {r0 + k + 1, -cap[g.members[k + 1]]}, {r0 + f, 1.0}});
}

// SOS3 sets: one equality row over the members, which become 0/1 columns themselves.
int add_choice_set(SolverModel *model, const Group &g, Addition *a) {
  const int r = a->rows();
  a->add_row('E', 1, {});
  for (int j : g.members) {
    a->row_cols.push_back(j);
    a->row_vals.push_back(1.0);
    const double zero = 0, one = 1;
    const char binary = 'B';
    if (model->lower[j] != 0) ZK_CALL(modify_lower_bounds(model, 1, &j, &zero));
    if (model->upper[j] != 1) ZK_CALL(modify_upper_bounds(model, 1, &j, &one));
    const char type = model->var_types ? model->var_types[j] : 'C';
    if (type != 'B' && type != 'I') ZK_CALL(modify_variable_types(model, 1, &j, &binary));
  }
  a->row_begin[r + 1] = static_cast<int>(a->row_cols.size());
  return 0;
}

void add_semicont(const SolverModel *model, const Group &g, Addition *a) {
  const int j = g.members[0];
  const double upper = model->upper[j];
  const bool finite = upper < kInfiniteBound;
  const int r0 = a->rows();
  a->add_row('L', 0, {{j, finite ? 1.0 : kScInfiniteScale}});
  a->add_row('G', 0, {{j, 1.0}});
  a->add_col({{r0, finite ? -upper : -kLinkBoundCap}, {r0 + 1, -g.threshold}});
}

// The clipped implied upper bounds U' of the model's columns.
int link_caps(SolverModel *model, std::vector<double> *cap) {
  cap->assign(static_cast<size_t>(model->num_cols), 0.0);
  const ImpliedBoundsTols tols{kZeroTol, model->lp_params->solver_feastol,
                               model->mip_params->mip_inttol};
  ZK_CALL(presolve_implied_bounds(model, tols, nullptr, cap->data()));
  for (double &u : *cap) u = std::min(std::max(u, 0.0), kLinkBoundCap);
  return 0;
}

int build_addition(SolverModel *model, std::vector<Group> *groups, Addition *a) {
  std::vector<double> cap;
  ZK_CALL(link_caps(model, &cap));
  for (Group &g : *groups) {
    g.first_col = a->cols();
    switch (g.kind) {
      case GroupKind::kSos1:
      case GroupKind::kCard:
        add_member_set(g, cap, a);
        break;
      case GroupKind::kSos2:
        add_segment_set(g, cap, a);
        break;
      case GroupKind::kSos3:
        ZK_CALL(add_choice_set(model, g, a));
        break;
      case GroupKind::kSemicont:
        add_semicont(model, g, a);
        break;
    }
  }
  return 0;
}

void log_counts(SolverModel *model, const std::vector<Group> &groups) {
  long long count[5] = {};
  for (const Group &g : groups) ++count[static_cast<int>(g.kind)];
  const auto at = [&](GroupKind k) { return count[static_cast<int>(k)]; };
  const std::string line =
      "\nInserting (Sets (s1,s2,s3,card), SC )= (" + log_int(at(GroupKind::kSos1), 5) + "," +
      log_int(at(GroupKind::kSos2), 5) + "," + log_int(at(GroupKind::kSos3), 5) + "," +
      log_int(at(GroupKind::kCard), 5) + "), " + log_int(at(GroupKind::kSemicont), 6) + " \n";
  model_forward_log_line(model, line.c_str());
}

int append(SolverModel *model, const Addition &a, const MipModelEdits &edits) {
  const int n = model->num_cols, m = model->num_rows;
  const int new_nz = static_cast<int>(a.row_cols.size() + a.col_rows.size());
  ZK_CALL(
      model_set_alloc_sizes(model, n + a.cols(), m + a.rows(), -1, model->num_nz + new_nz, -1, -1));
  ZK_CALL(edits.add_rows(model, a.rows(), a.row_types.c_str(), nullptr, a.row_begin.data(),
                         a.row_vals.data(), a.row_cols.data(), a.rhs.data()));
  if (a.cols() == 0) return 0;
  std::vector<int> rows(a.col_rows);
  for (int &i : rows) i += m;
  const std::string types(static_cast<size_t>(a.cols()), 'B');
  const std::vector<double> zeros(static_cast<size_t>(a.cols()), 0.0);
  const std::vector<double> ones(static_cast<size_t>(a.cols()), 1.0);
  return edits.add_cols(model, a.cols(), types.c_str(), nullptr, a.col_begin.data(), nullptr,
                        a.col_vals.data(), rows.data(), zeros.data(), zeros.data(), ones.data());
}

// The values of the new binaries that the old columns' values x imply (d the threshold).
void fill_binaries(const std::vector<Group> &groups, int n, double d, double *x) {
  for (const Group &g : groups) {
    double *z = x + n + g.first_col;
    const auto on = [&](int k) { return x[g.members[k]] > d; };
    const int f = static_cast<int>(g.members.size());
    switch (g.kind) {
      case GroupKind::kSos1:
      case GroupKind::kCard:
      case GroupKind::kSemicont:
        for (int k = 0; k < f; ++k) z[k] = on(k) ? 1 : 0;
        break;
      case GroupKind::kSos2:
        std::fill(z, z + f - 1, 0.0);
        if (on(0)) z[0] = 1;
        if (on(f - 1)) z[f - 2] = 1;
        for (int j = 1; j <= f - 2; ++j)
          if (on(j) && z[j - 1] == 0 && (j == f - 2 || z[j + 1] == 0)) z[j] = 1;
        break;
      case GroupKind::kSos3:
        break;
    }
  }
}

// How many binaries the rewriting appends for a group.
int binaries_of(const Group &g) {
  const int f = static_cast<int>(g.members.size());
  switch (g.kind) {
    case GroupKind::kSos2:
      return f - 1;
    case GroupKind::kSos3:
      return 0;
    case GroupKind::kSemicont:
      return 1;
    default:
      return f;
  }
}

// The caller's solution widened to the new columns; the binaries filled only when the whole
// addition reached the model.
int widen_solution(SolverModel *model, double **solution, int n, bool complete,
                   const std::vector<Group> &groups) {
  double *wide = nullptr;
  if (mem_calloc_doubles(&wide, static_cast<uint64_t>(model->num_cols), __FILE__, __LINE__) != 0)
    return ZKERR_OUT_OF_MEMORY;
  std::copy(*solution, *solution + n, wide);
  mem_free_and_null(solution);
  *solution = wide;
  if (complete) fill_binaries(groups, n, model->lp_params->solver_feastol, wide);
  return 0;
}

// The start point grown to the model's column room, with the values its own columns imply for
// the new binaries when the whole addition reached the model (zeros would make every start
// point with a set member or semicontinuous column away from 0 look infeasible); dropped when
// it cannot grow, since nothing may read past its end.
void widen_start_point(SolverModel *model, double **start, int n, bool complete,
                       const std::vector<Group> &groups) {
  if (!*start) return;
  if (mem_realloc_doubles(start, static_cast<uint64_t>(model->col_capacity), __FILE__, __LINE__) !=
      0) {
    mem_free_and_null(start);
    return;
  }
  std::fill(*start + n, *start + model->col_capacity, 0.0);
  if (complete) fill_binaries(groups, n, model->lp_params->solver_feastol, *start);
}

// The solution record and start point, out of the model's reach while rows and columns change.
class DetachedRecords {
 public:
  explicit DetachedRecords(SolverModel *model)
      : model_(model), mip_(model->mip_solution), start_(model->start_point) {
    model->mip_solution = nullptr;
    model->start_point = nullptr;
  }
  ~DetachedRecords() {
    model_->mip_solution = mip_;
    model_->start_point = start_;
  }
  DetachedRecords(const DetachedRecords &) = delete;
  DetachedRecords &operator=(const DetachedRecords &) = delete;
  MipSolution *mip() const { return mip_; }
  double **start() { return &start_; }

 private:
  SolverModel *model_;
  MipSolution *mip_;
  double *start_;
};

}  // namespace

bool bnbsolve_set_qualifies(char type, int members, int card) {
  switch (type) {
    case kSetSos1:
      return members >= 2;
    case kSetCardinality:
      return members >= 2 || (members == 1 && card == 0);
    case kSetSos2:
      return members >= 3;
    case kSetSos3:
      return true;
    default:
      return false;
  }
}

int bnbsolve_insert_sets_sc(SolverModel *model, double **solution, const MipModelEdits &edits) {
  if (model->num_sets <= 0 && model->num_semicont <= 0) return 0;
  // A nested solve (the start-point repair inside the MIP solve) finds the rewriting in place.
  if (model->inserted_rows != 0 || model->inserted_columns != 0) return 0;
  std::vector<Group> groups = qualifying_groups(model);
  if (groups.empty()) return 0;
  if (model->mip_params->mip_printlevel >= 1 && model->log_cb && !solution)
    log_counts(model, groups);
  const int n = model->num_cols, m = model->num_rows;
  int rc = 0;
  {
    DetachedRecords held(model);
    Addition a;
    ZK_CALL(build_addition(model, &groups, &a));
    rc = append(model, a, edits);
    if (rc == 0) {
      model->sets_rewritten = 1;
      model->sc_loading = 1;
    }
    model->inserted_rows = model->num_rows - m;
    model->inserted_columns = model->num_cols - n;
    if (model->inserted_columns > 0 && rc != ZKERR_OUT_OF_MEMORY) {
      widen_start_point(model, held.start(), n, rc == 0, groups);
      if (solution && *solution) {
        const int widen_rc = widen_solution(model, solution, n, rc == 0, groups);
        if (rc == 0) rc = widen_rc;
      }
    }
  }
  if (!solution && model->inserted_columns > 0 && rc != ZKERR_OUT_OF_MEMORY &&
      model->mip_solution) {
    const int reset_rc = model_reset_mipsolution(model);
    if (rc == 0) rc = reset_rc;
  }
  return rc;
}

bool bnbsolve_fill_added_binaries(const SolverModel *model, int n, double *x) {
  std::vector<Group> groups = qualifying_groups(model);
  int added = 0;
  for (Group &g : groups) {
    g.first_col = added;
    added += binaries_of(g);
  }
  if (n + added != model->num_cols) return false;
  fill_binaries(groups, n, model->lp_params->solver_feastol, x);
  return true;
}

namespace {

// The SOS2 binaries z (f - 1 segments) with segment k at `on` (1 or 0), when the members away
// from 0 (`on_members`, ascending) allow it: they must lie in one segment, k or another.
bool refill_segments(const std::vector<int> &on_members, int segments, int k, bool on,
                     double *z) {
  const int first = on_members.empty() ? -1 : on_members.front();
  const int last = on_members.empty() ? -1 : on_members.back();
  int segment = -1;
  if (on) {
    if (first >= 0 && (first < k || last > k + 1)) return false;
    segment = k;
  } else if (first >= 0) {
    if (last > first + 1) return false;
    // The segments that hold every member away from 0, other than k.
    for (const int s : {first, first - 1})
      if (s >= 0 && s < segments && s != k && s + 1 >= last) segment = s;
    if (segment < 0) return false;
  }
  std::fill(z, z + segments, 0.0);
  if (segment >= 0) z[segment] = 1;
  return true;
}

}  // namespace

bool bnbsolve_refill_added_binary(const SolverModel *model, int n, int column, double value,
                                  double *x) {
  std::vector<Group> groups = qualifying_groups(model);
  const double d = model->lp_params->solver_feastol;
  int added = 0;
  for (Group &g : groups) {
    g.first_col = added;
    const int count = binaries_of(g), k = column - n - added;
    added += count;
    if (k < 0 || k >= count) continue;
    const bool on = value > 0.5;
    double *z = x + n + g.first_col;
    std::vector<int> on_members;
    for (int m = 0; m < static_cast<int>(g.members.size()); ++m)
      if (x[g.members[m]] > d) on_members.push_back(m);
    const bool member_on = std::find(on_members.begin(), on_members.end(), k) != on_members.end();
    switch (g.kind) {
      case GroupKind::kSos2:
        return refill_segments(on_members, count, k, on, z);
      case GroupKind::kSos3:
        return false;
      default: {
        // A binary at 1 counts against the set's limit (a semicontinuous column's holds the
        // column at its threshold or above); one at 0 holds its member at 0.
        const bool spare = g.kind != GroupKind::kSemicont &&
                           static_cast<int>(on_members.size()) + 1 <= g.limit;
        if (on ? !(member_on || spare) : member_on) return false;
        z[k] = on ? 1 : 0;
        return true;
      }
    }
  }
  return false;
}

int bnbsolve_remove_added_rows_columns(SolverModel *model, const MipModelEdits &edits) {
  const int cols = model->inserted_columns, rows = model->inserted_rows;
  if (cols <= 0 && rows == 0) return 0;
  WorkArray<int> list;
  if (list.allocate(static_cast<uint64_t>(std::max(cols, rows))) != 0) return ZKERR_OUT_OF_MEMORY;
  int rc = 0;
  {
    DetachedRecords held(model);
    if (cols > 0) {
      for (int k = 0; k < cols; ++k) list[k] = model->num_cols - cols + k;
      rc = edits.delete_cols(model, cols, list.get());
    }
    if (rc == 0 && rows > 0) {
      for (int k = 0; k < rows; ++k) list[k] = model->num_rows - rows + k;
      rc = edits.delete_rows(model, rows, list.get());
    }
  }
  if (rc != 0) return rc;
  model->inserted_rows = model->inserted_columns = 0;
  model->sets_rewritten = 0;
  model->sc_loading = 0;
  return 0;
}
