// The special rows, their disaggregation cuts and the linked-row search.
//
// Why the cut holds. Column k governed by special row s is 0 whenever s's literal l is 0: s
// reads a_k x_k + b z + rest <= rhs with a_k > 0 and lower bound 0, and at l = 0 the rest at its
// least activity leaves a_k x_k no room above 0 (checked for each column before it is claimed:
// claiming every column of a row of the right class, whatever room the row left it, would cut
// off points where l = 0 and x_k > 0). In row r, read as sum C x <= t0, every column other than s's members is at
// least its least-activity bound, so sum_members C x <= t, t being t0 less those bounds (the
// members' own are 0); with l = 0 the members' sum is 0. So sum_members C x <= t l.
#include "mip/cuts/disagg_special_rows.h"

#include <cmath>
#include <cstdlib>
#include <new>
#include <utility>
#include <vector>

#include "core/sparse_matrix.h"
#include "mip/context/bnb_context.h"
#include "mip/context/cut_statistics.h"
#include "mip/context/separation_workspace.h"
#include "mip/cuts/add_cut.h"
#include "mip/cuts/disagg_cuts.h"
#include "mip/cuts/link_cut_terms.h"
#include "mip/cuts/separation_dispatcher.h"
#include "mip/cuts/separator_family.h"
#include "mipdata/bb_records.h"

namespace {

constexpr double kFreeBound = 1e8;  // least-activity bounds beyond it are infinite

// A negative code c stands for row -c - 1, so -4 gives row 3 and -1 gives row 0; a non-negative
// code is the row itself.
int row_of(int code) {
  return code < 0 ? -code - 1 : code;
}

// A row beyond the end of the class array reads as class 0 instead of indexing past it. The cast
// keeps class numbers above 127 from turning negative where char is signed.
int class_of(const MipBnbContext *ctx, int r) {
  const auto &classes = ctx->lpdata.row_class;
  return static_cast<size_t>(r) < classes.size() ? static_cast<unsigned char>(classes[r]) : 0;
}

int flags_of(const MipBnbContext *ctx, int r) {
  const auto &flags = ctx->lpdata.row_flags;
  return static_cast<size_t>(r) < flags.size() ? flags[r] : 0;
}

bool is_binary(const MipBnbContext *ctx, const double *lower, const double *upper, int j) {
  return bnb_int_index(ctx, j) >= 0 && lower[j] == 0 && upper[j] == 1;
}

// The one-binary tight class qualifies only while its residual right-hand side is near 0. That
// value can change with the bounds of the call, so the test is made here and not when the list is
// built.
bool is_special_class(const MipBnbContext *ctx, int r, const double *row_rhs) {
  const int cls = class_of(ctx, r);
  if (cls == kRowBinarySwitch || cls == kRowBinarySwitchTight || cls == kRowBinarySwitchWeak)
    return true;
  return cls == kRowOneBinaryTight && std::fabs(row_rhs[r]) < ctx->settings.zero_tol;
}

// Row r's free entries in its <= reading, with its residual right-hand side.
struct OrientedRow {
  std::vector<int> cols;
  std::vector<double> coefs;
  double rhs = 0;
};

// Multiplying coefficients and right-hand side by h = -1 turns x - 5 z >= 0 into -x + 5 z <= 0.
// Fixed columns are left out because row_rhs is the residual side, which already accounts for
// their terms.
OrientedRow oriented_row(const MipBnbContext *ctx, const double *lower, const double *upper,
                         const double *row_rhs, int r, double h) {
  OrientedRow row;
  const SparseMatrix *rows = ctx->lpdata.row_matrix;
  row.rhs = h * row_rhs[r];
  for (int p = rows->start[r]; p < rows->start[r + 1]; ++p) {
    const int j = lmatrix_plain_index(rows->index[p]);
    if (lower[j] == upper[j] || rows->value[p] == 0) continue;
    row.cols.push_back(j);
    row.coefs.push_back(h * rows->value[p]);
  }
  return row;
}

// The least value of C x_j; -infinity when the bound it needs is not finite.
double least_term(double c, double lower, double upper) {
  const double bound = c > 0 ? lower : upper;
  // An infinite term makes the caller's room infinite, so the test that needs this bound fails
  // instead of proving something false.
  if (!(bound > -kFreeBound && bound < kFreeBound)) return -INFINITY;
  return c * bound;
}

// What the row leaves entry k with the binary's entry kz at its literal's 0 and every other
// entry at its least activity.
double room_at_literal_zero(const OrientedRow &row, const double *lower, const double *upper, int k,
                            int kz) {
  // A positive binary coefficient has its literal 1 - z at 0 when z = 1, so it uses up b of the
  // right-hand side; a negative one has literal z at 0 and uses nothing. For 3 x + 2 y - 10 z <= 0
  // with x, y >= 0 the room for x is 0, and with right-hand side 4 it would be 4, so x could stay
  // positive.
  double room = row.rhs - std::fmax(row.coefs[kz], 0.0);
  for (size_t i = 0; i < row.cols.size(); ++i) {
    if (static_cast<int>(i) == k || static_cast<int>(i) == kz) continue;
    const int j = row.cols[i];
    room -= least_term(row.coefs[i], lower[j], upper[j]);
  }
  return room;
}

// Claims the columns special row r switches off with its first binary.
void claim_columns(const MipBnbContext *ctx, const double *lower, const double *upper,
                   const double *row_rhs, const double *x, int r, int *col_owner, int *row_literal,
                   std::vector<double> *share) {
  // An equation is read as its <= half, which it implies; only a >= row is negated.
  const double h = ctx->lpdata.row_sense[r] == kSenseGreater ? -1 : 1;
  const OrientedRow row = oriented_row(ctx, lower, upper, row_rhs, r, h);
  int kz = -1;
  // The first free binary is the switch. Further binaries are never claimed and enter the room
  // only through their least activity.
  for (size_t k = 0; k < row.cols.size() && kz < 0; ++k)
    if (is_binary(ctx, lower, upper, row.cols[k])) kz = static_cast<int>(k);
  if (kz < 0) return;
  const int z = row.cols[kz];
  const bool complemented = row.coefs[kz] > 0;
  const double g = literal_value(x, z, complemented);
  // The literal code is z + 1, negated for 1 - z, so that 0 can mean "none" even for column 0:
  // column 4 gives 5 or -5.
  const int literal = complemented ? -(z + 1) : z + 1;
  for (size_t k = 0; k < row.cols.size(); ++k) {
    const int j = row.cols[k];
    if (static_cast<int>(k) == kz || is_binary(ctx, lower, upper, j)) continue;
    if (!(row.coefs[k] > 0) || lower[j] != 0 || !(upper[j] < kFreeBound)) continue;
    // Infinite room from an unbounded entry also fails here, so a column is claimed only when the
    // row really forces it to 0 with the literal.
    if (room_at_literal_zero(row, lower, upper, static_cast<int>(k), kz) > ctx->settings.zero_tol)
      continue;
    // This is the bound u_j l at the point x. When several special rows switch the same column,
    // the one with the smallest such bound owns it, and on a tie the earlier row in the list keeps
    // it. The share entry means something only once col_owner is non-zero.
    const double value = g * upper[j];
    if (col_owner[j] != 0 && !((*share)[j] > value)) continue;
    // The content of col_owner depends on the call: with row_literal given it is the owning row +
    // 1, always positive, otherwise the signed literal code itself. A reader must know which form
    // was asked for.
    col_owner[j] = row_literal ? r + 1 : literal;
    if (row_literal) row_literal[r] = literal;
    (*share)[j] = value;
  }
}

}  // namespace

// Rows are listed by class alone, whatever their right-hand side, so the list does not depend on
// bounds; the remaining conditions are tested when the rows are marked.
void divbandb_list_special_rows(const MipBnbContext *ctx, DisaggSpecialRows *list) {
  list->codes.clear();
  list->flags.clear();
  for (int r = 0; r < ctx->lpdata.row_count; ++r) {
    const int cls = class_of(ctx, r);
    if (cls != kRowBinarySwitch && cls != kRowBinarySwitchTight && cls != kRowBinarySwitchWeak &&
        cls != kRowOneBinaryTight)
      continue;
    list->codes.push_back(r);
    list->flags.push_back(0);
  }
}

// Fills col_owner (n entries) and, when given, row_literal (m entries) from scratch, so nothing
// survives from an earlier call. The result counts the list entries looked at, including rows that
// then fail the class test or claim nothing.
int divbandb_mark_special_rows(const MipBnbContext *ctx, const double *lower, const double *upper,
                               const double *row_rhs, const double *x,
                               const DisaggSpecialRows &list, int *col_owner, int *row_literal) {
  const int n = ctx->lpdata.col_count, m = ctx->lpdata.row_count;
  for (int j = 0; j < n; ++j) col_owner[j] = 0;
  if (row_literal)
    for (int r = 0; r < m; ++r) row_literal[r] = 0;
  if (!ctx->lpdata.row_matrix) return 0;
  std::vector<double> share(n, 0);
  int visited = 0;
  for (size_t e = 0; e < list.codes.size(); ++e) {
    const int r = row_of(list.codes[e]);
    const int flags = e < list.flags.size() ? list.flags[e] : 0;
    // Entries with a negative flag are passed over only when the caller wants literal codes alone;
    // with row_literal they take part. An entry with no flag counts as 0.
    if (r < 0 || r >= m || (flags < 0 && !row_literal)) continue;
    ++visited;
    if (ctx->lpdata.row_sense[r] == kSenseFree || !is_special_class(ctx, r, row_rhs)) continue;
    claim_columns(ctx, lower, upper, row_rhs, x, r, col_owner, row_literal, &share);
  }
  return visited;
}

namespace {

// The members a row holds of one special row.
struct SpecialGroup {
  // The members and positive counts must agree for a cut to be offered, since the cut needs a
  // positive coefficient on every member. The sum is the members' activity at x without the
  // columns already marked used.
  int members = 0, positive = 0;
  double sum = 0;
};

bool processed_class(int cls) {
  switch (cls) {
    case kRowMixed:
    case kRowContinuous:
    case kRowIntegerContinuous:
    case kRowOneBinaryTight:
    case kRowContinuousUniform:
    case kRowInteger:
    case kRowBinarySwitchWeak:
    case kRowUnitInteger:
    case kRowIntegerManyContinuous:
      return true;
    default:
      return false;
  }
}

// Holds the state of one call: owner_ and literal_ are set by prepare and then only read, while
// groups_ and touched_ are scratch for one row. prepare must run before separate_row, and each row
// must leave the groups cleared for the next.
class SpecialRowSeparator {
 public:
  SpecialRowSeparator(MipBnbContext *ctx, SeparationWorkspace *ws, int max_cuts, const double *x,
                      double tol, CutStatistics *stats, int *cut_count, int mode)
      : ctx_(ctx),
        ws_(ws),
        max_cuts_(max_cuts),
        x_(x),
        tol_(tol),
        stats_(stats),
        cut_count_(cut_count),
        mode_(mode) {}

  // literal_ is passed as a real array, so owner_ holds special row + 1, the form governed and
  // offer rely on.
  int prepare(const DisaggSpecialRows &list) {
    const int n = ctx_->lpdata.col_count, m = ctx_->lpdata.row_count;
    owner_.assign(n, 0);
    literal_.assign(m, 0);
    groups_.assign(m, SpecialGroup{});
    return divbandb_mark_special_rows(ctx_, ws_->lower, ws_->upper, ws_->row_rhs, x_, list,
                                      owner_.data(), literal_.data());
  }

  // The cuts of row r; false when the call must end.
  bool separate_row(int r, int *added);

 private:
  // With workspace marks present a row is skipped only when both its mark and its row flag are
  // set, so clearing the workspace marks alone makes rows eligible again. Without them the flag
  // decides.
  bool skipped(int r) const {
    const bool marked = ws_->row_marks && (ws_->row_marks[r] & kRowMarkNoSpecialDisagg);
    return (marked || !ws_->row_marks) && (flags_of(ctx_, r) & kRowNoSpecialDisagg);
  }
  void mark_unsuitable(int r, bool on) {
    auto &flags = ctx_->lpdata.row_flags;
    if (ws_->row_marks) {
      if (on)
        ws_->row_marks[r] |= kRowMarkNoSpecialDisagg;
      else
        ws_->row_marks[r] &= static_cast<unsigned char>(~kRowMarkNoSpecialDisagg);
    }
    if (static_cast<size_t>(r) >= flags.size()) return;
    if (on)
      flags[r] |= kRowNoSpecialDisagg;
    else
      flags[r] &= ~kRowNoSpecialDisagg;
  }
  bool governed(int j) const { return owner_[j] > 0 && ws_->lower[j] == 0; }
  // col_block counts blocks from 1 and cur_block from 0, hence the + 1. Without blocks, or with no
  // current block, no column is outside.
  bool outside_block(int j) const {
    const auto &b = ctx_->blocks;
    return b.block_count > 0 && b.cur_block >= 0 && static_cast<size_t>(j) < b.col_block.size() &&
           b.col_block[j] != b.cur_block + 1;
  }
  // The orientation of row r: 0 when an equation's governed columns fix none.
  double orientation(int r) const;
  // Offers the cut of special row s over row r's members; the add-cut result, 0 none tried.
  int offer(const OrientedRow &row, int r, int s, double t);
  void clear_groups() {
    for (int s : touched_) groups_[s] = SpecialGroup{};
    touched_.clear();
  }

  MipBnbContext *ctx_;
  SeparationWorkspace *ws_;
  int max_cuts_;
  const double *x_;
  double tol_;
  CutStatistics *stats_;
  int *cut_count_;
  int mode_;
  std::vector<int> owner_, literal_, touched_;
  std::vector<SpecialGroup> groups_;
};

// An equation may be read either way, and is used only when its free entries are all governed and
// share one sign; the sign chosen makes all their coefficients positive. So -2 x1 - 3 x2 = -6
// gives -1, and one free entry that is not governed gives 0.
double SpecialRowSeparator::orientation(int r) const {
  const int sense = ctx_->lpdata.row_sense[r];
  if (sense == kSenseGreater) return -1;
  if (sense == kSenseLess) return 1;
  const SparseMatrix *rows = ctx_->lpdata.row_matrix;
  bool all_negative = true, all_positive = true;
  for (int p = rows->start[r]; p < rows->start[r + 1]; ++p) {
    const int j = lmatrix_plain_index(rows->index[p]);
    if (ws_->lower[j] == ws_->upper[j]) continue;
    const bool gov = governed(j);
    all_negative = all_negative && gov && !(rows->value[p] > 0);
    all_positive = all_positive && gov && rows->value[p] > 0;
  }
  if (all_negative) return -1;
  return all_positive ? 1 : 0;
}

// In modes of 1 and above one member with C u_j < t drops the whole cut: with t = 10, a member 3
// x_j with u_j = 3 reaches only 9. When all pass, the cut holds each member alone to (t / C) l,
// which is no looser than u_j l up to the tolerance.
int SpecialRowSeparator::offer(const OrientedRow &row, int r, int s, double t) {
  const int code = literal_[s];
  const int z = std::abs(code) - 1;
  const bool complemented = code < 0;
  std::vector<int> cols;
  std::vector<double> coefs;
  bool fresh = false;
  for (size_t k = 0; k < row.cols.size(); ++k) {
    const int j = row.cols[k];
    if (!governed(j) || owner_[j] != s + 1) continue;
    if (mode_ >= 1 && row.coefs[k] * ws_->upper[j] < t - ctx_->settings.zero_tol) return 0;
    fresh = fresh || !link_cut_used(ctx_, j);
    cols.push_back(j);
    coefs.push_back(row.coefs[k]);
  }
  // These modes also want at least one member that no disaggregation cut has used in this
  // separation call, which stops the same group from being offered again.
  if (cols.empty() || (mode_ >= 1 && !fresh)) return 0;
  // The literal's column goes in at its place by index, so ascending row entries stay ascending.
  // It cannot repeat a member, because binaries are never claimed.
  size_t at = 0;
  while (at < cols.size() && cols[at] < z) ++at;
  cols.insert(cols.begin() + static_cast<long>(at), z);
  // With l = 1 - z the cut sum C x <= t l becomes sum C x + t z <= t; with l = z it is sum C x - t
  // z <= 0. For t = 10 the entry is +10 with right-hand side 10, or -10 with right-hand side 0.
  coefs.insert(coefs.begin() + static_cast<long>(at), complemented ? t : -t);
  const int result =
      divbandb_add_cut(ctx_, max_cuts_, 1, ctx_->settings.zero_tol, complemented ? t : 0,
                       static_cast<int>(cols.size()), cols.data(), coefs.data(), cut_count_, 0,
                       nullptr, 0, "DISAGG");
  if (result != 1) return result;
  ws_->row_used[r] = 1;
  if (stats_) ++stats_->disagg_cuts;
  // cols holds the literal's column by now, so it is marked along with the members.
  for (int j : cols) link_cut_mark(ctx_, j);
  return result;
}

bool SpecialRowSeparator::separate_row(int r, int *added) {
  if (ctx_->lpdata.row_sense[r] == kSenseFree || skipped(r) || !processed_class(class_of(ctx_, r)))
    return true;
  const double h = orientation(r);
  if (h == 0) {
    mark_unsuitable(r, true);
    return true;
  }
  const OrientedRow row = oriented_row(ctx_, ws_->lower, ws_->upper, ws_->row_rhs, r, h);
  // t becomes the right-hand side less every entry's least activity. For 2 x1 + 3 x2 - y <= 4 with
  // y in [0, 6] the least term of y is -6, so t = 10 and the cut is 2 x1 + 3 x2 <= 10 l. Positive
  // members contribute 0 because their lower bound is 0.
  double t = row.rhs;
  bool bounded = true, candidate = false;
  for (size_t k = 0; k < row.cols.size(); ++k) {
    const int j = row.cols[k];
    const double c = row.coefs[k];
    // One free column of another block gives up the row before its marks are touched; the groups
    // filled so far must still be emptied.
    if (outside_block(j)) {
      clear_groups();
      return true;
    }
    if (governed(j)) {
      const int s = owner_[j] - 1;
      SpecialGroup &g = groups_[s];
      if (g.members++ == 0) touched_.push_back(s);
      // A used column still counts as a member and enters the cut, but adds nothing to the
      // measured violation, so groups already covered rank lower.
      if (!link_cut_used(ctx_, j)) g.sum += c * x_[j];
      if (c > 0 && ++g.positive >= 2) candidate = true;
    }
    const double least = least_term(c, ws_->lower[j], ws_->upper[j]);
    if (std::isinf(least))
      bounded = false;
    else
      t -= least;
  }
  // A walked row keeps its marks only while it is no candidate.
  if (ws_->row_marks) mark_unsuitable(r, !(bounded && candidate));
  // An infinite least activity leaves t without a finite value, and without two positive members
  // of one special row there is no group to combine.
  if (!bounded || !candidate) {
    clear_groups();
    return true;
  }
  bool go_on = true;
  int best = -1;
  double best_violation = tol_;
  for (int s : touched_) {
    const SpecialGroup &g = groups_[s];
    if (g.members <= 1 || g.positive != g.members || literal_[s] == 0) continue;
    const int code = literal_[s];
    const double violation = g.sum - t * literal_value(x_, std::abs(code) - 1, code < 0);
    // Mode 0 only remembers the most violated group and offers it after the loop, so a row gives
    // at most one cut. The other modes offer each group as they meet it.
    if (mode_ == 0) {
      if (violation > best_violation) {
        best = s;
        best_violation = violation;
      }
      continue;
    }
    // Mode 1 wants a violation above the tolerance; a mode above 1 offers the group whatever its
    // violation.
    if (!(violation > tol_) && mode_ <= 1) continue;
    const int result = offer(row, r, s, t);
    if (result == 1) ++*added;
    // A refusal (-1) ends the whole call, while an add that had nothing to store (2) ends only
    // this row. A result of 0 moves on to the next group.
    if (result == -1) go_on = false;
    if (result != 1 && result != 0) break;
  }
  // In mode 0 every result other than a stored cut ends the call, which is stricter than the loop
  // above.
  if (best >= 0) {
    const int result = offer(row, r, best, t);
    if (result == 1)
      ++*added;
    else
      go_on = false;
  }
  clear_groups();
  return go_on;
}

}  // namespace

int divbandb_disagg_special_rows(MipBnbContext *ctx, SeparationWorkspace *ws, const int *order,
                                 int first, int end, int max_cuts, const double *x, double tol,
                                 CutStatistics *stats, int *cut_count,
                                 const DisaggSpecialRows &list, int mode) {
  // Without residual right-hand sides or a row matrix nothing can be proved, so the call adds no
  // cut.
  if (list.codes.empty() || !ctx->lpdata.row_matrix || !ws->row_rhs) return 0;
  int added = 0;
  try {
    SpecialRowSeparator sep(ctx, ws, max_cuts, x, tol, stats, cut_count, mode);
    // Ownership is settled once, at the bounds and point of this call, and is not revised as cuts
    // are added; only the used marks change between rows.
    sep.prepare(list);
    for (int p = first; p < end; ++p) {
      const int r = order ? order[p] : p;
      if (!sep.separate_row(r, &added)) break;
    }
  } catch (const std::bad_alloc &) {
    // Cuts stored before memory ran out stay in the pool, so their count is still returned.
    return added;
  }
  return added;
}

namespace {

// The linked columns of row r for the search, with their values' sum; false when the row does
// not qualify.
bool linked_columns(const MipBnbContext *ctx, const double *lower, const double *upper,
                    const double *row_rhs, const int *vub_link, int col, int code, int r,
                    const double *x, double tol, std::vector<int> *linked, double *sum) {
  const SparseMatrix *rows = ctx->lpdata.row_matrix;
  const int n = ctx->lpdata.col_count;
  const auto &partner = ctx->branch.col_partner;
  // When col_partner has at least 2 n entries, its second half holds another partner code for each
  // column, at n + k.
  const bool secondary = static_cast<int>(partner.size()) >= 2 * n;
  double e = 0;
  for (int p = rows->start[r]; p < rows->start[r + 1]; ++p)
    if (lmatrix_plain_index(rows->index[p]) == col) e = rows->value[p];
  const int sense = ctx->lpdata.row_sense[r];
  // An inequality qualifies only when the column's coefficient and the row's sense code have
  // opposite signs; an equation qualifies either way.
  if (e == 0 || (sense != kSenseEqual && !(e * sense < 0))) return false;
  const double s = e > 0 ? 1 : -1, u = upper[col];
  // Divided by e the row has coefficient 1 on col, and its residual side must equal col's upper
  // bound u. With e = -2, a residual of -10 and u = 5, -10 * -1 / 2 = 5 fits.
  if (!(std::fabs(row_rhs[r] * s / std::fabs(e) - u) < tol)) return false;
  linked->clear();
  *sum = 0;
  for (int p = rows->start[r]; p < rows->start[r + 1]; ++p) {
    const int k = lmatrix_plain_index(rows->index[p]);
    if (k == col || lower[k] == upper[k]) continue;
    // Every other free column must have lower bound 0 and, after the same division, coefficient 1;
    // a single exception rejects the whole row.
    if (lower[k] != 0 || std::fabs(rows->value[p] * s / std::fabs(e) - 1) > tol) return false;
    // A column whose upper bound is below u, or whose link names another literal, is merely left
    // out; the row still qualifies.
    if (!(u <= upper[k])) continue;
    const bool by_partner = std::abs(partner[k]) == code ||
                            (secondary && std::abs(partner[static_cast<size_t>(n + k)]) == code);
    if (!by_partner && !(vub_link && vub_link[k] == code)) continue;
    linked->push_back(k);
    *sum += x[k];
  }
  return true;
}

}  // namespace

// Looks through the rows of column col and keeps the linked columns of the best one in *linked,
// which is emptied first. The result is their number; 0 covers missing data, no qualifying row,
// and a best row without linked columns.
int divbandb_find_linked_row(const MipBnbContext *ctx, const double *lower, const double *upper,
                             const double *row_rhs, const int *vub_link, int col, int binary,
                             int complemented, const double *x, double tol,
                             std::vector<int> *linked) {
  linked->clear();
  const int n = ctx->lpdata.col_count;
  const SparseMatrix *cols = ctx->lpdata.col_matrix;
  if (static_cast<int>(ctx->branch.col_partner.size()) < n || !cols || !ctx->lpdata.row_matrix)
    return 0;
  // Links code a literal as binary + 1, or binary + n + 1 when complemented: with n = 100, column
  // 4 gives 5 or 105. This is not the signed code the special rows use.
  const int code = complemented ? binary + n + 1 : binary + 1;
  std::vector<int> scratch;
  bool found = false;
  double best_sum = 0;
  for (int p = cols->start[col]; p < cols->start[col + 1]; ++p) {
    const int r = lmatrix_plain_index(cols->index[p]);
    if (!(flags_of(ctx, r) & kRowForcingLinks) || class_of(ctx, r) != kRowContinuousUniform)
      continue;
    double sum = 0;
    if (!linked_columns(ctx, lower, upper, row_rhs, vub_link, col, code, r, x, tol, &scratch, &sum))
      continue;
    // A larger sum of values wins by more than tol; sums within tol of each other are decided by
    // the greater number of linked columns, and a full tie keeps the earlier row.
    const bool better = !found || sum > best_sum + tol ||
                        (std::fabs(sum - best_sum) < tol && scratch.size() > linked->size());
    if (!better) continue;
    found = true;
    best_sum = sum;
    *linked = scratch;
  }
  return static_cast<int>(linked->size());
}

namespace {

// The null order means rows 0 to m - 1 by number. The count of added cuts is dropped here because
// round_cuts already carries it.
int special_rows_pass(MipBnbContext *ctx, const SeparationCall &c, int mode) {
  divbandb_disagg_special_rows(ctx, c.ws, nullptr, 0, c.scratch->m, *c.room, c.x, c.sep_tol,
                               c.stats, c.round_cuts, c.scratch->special, mode);
  return 0;
}

}  // namespace

// Mode 1 may give several cuts per row, each violated, with a fresh member and every member
// reaching t.
int divbandb_special_rows_run(const MipView &view, SeparatorCall &call) {
  return special_rows_pass(view.records, *call.pass, 1);
}

// Mode 0 gives at most the most violated cut of each row, without the conditions on reach and
// fresh members.
int divbandb_special_rows_closing_run(const MipView &view, SeparatorCall &call) {
  return special_rows_pass(view.records, *call.pass, 0);
}
