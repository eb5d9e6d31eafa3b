// GUB cover cuts: the GUB list and its column incidence, the candidate rows and their two sides,
// the partition of a row's binaries into GUB parts, the cover and its lifting.
//
// Lifting tables. Entry k of a table is the least weight of a choice of members, at most one of
// each part, whose coefficients sum to at least k (unreachable: kUnreachable). Every table starts
// as (0, unreachable, ...) and takes a part's members at once, each entry from the table before
// the part, so that two members of one part never count together. A lifting coefficient is the
// inequality's right-hand side less the most the other members can reach within the capacity
// left: a table that may underestimate a weight only weakens a coefficient, never the converse.
#include "mip/cuts/gub_cover_cuts.h"

#include <algorithm>
#include <cmath>
#include <new>
#include <vector>

#include "mip/context/cut_statistics.h"
#include "mip/context/separation_workspace.h"
#include "mip/cuts/add_cut.h"
#include "mip/cuts/clique_rows.h"
#include "mip/cuts/cut_strengthen.h"
#include "mip/cuts/separation_dispatcher.h"
#include "mip/cuts/separator_family.h"
#include "mipdata/row_classes.h"
#include "model/cut_pool.h"

namespace {

constexpr double kUnreachable = 1e300;
constexpr double kInfiniteBound = 1e28;
// Row sides within this of the binaries' activity are worth a cover.
constexpr double kTightSide = 0.5;
// Part weights of a GUB member: fractional at the point, or not.
constexpr int kFractionalWeight = 5, kIntegralWeight = 1;
// Size limits of the lifting tables.
constexpr int kRootLimit = 1000, kTreeLimit = 100, kLongGub = 5000;

enum RowCode { kRowPassed = 0, kRowUpper = 1, kRowLower = 2, kRowBoth = 3, kRowLoose = -1 };

// Status of a member during lifting.
enum MemberStatus {
  kCoverFractional = 1,
  kCoverAtOne = 2,
  kOutsidePositive = 3,
  kOutsideZero = 4,
  kLifted = 5
};

// A GUB: its entries (columns, coefficients) and the class it is read with (3 or 15).
struct Gub {
  std::vector<int> cols;
  std::vector<double> coefs;
  int cls = kRowSetPacking;
};

// One free binary of the candidate row.
struct Member {
  int col = 0;
  double coef = 0;  // sigma a of the row
  double x = 0;
  int part = -1;
  int sign = 1;  // +1 itself, -1 complemented; +-2 the part's slack member
  double w = 0, v = 0;
  int status = 0;
  long long alpha = 0;
};

using Table = std::vector<double>;

// The least value of c x over [lo, up]; -infinity when the bound it needs is infinite.
double term_min(double c, double lo, double up) {
  const double b = c > 0 ? lo : up;
  return std::fabs(b) >= kInfiniteBound ? -HUGE_VAL : c * b;
}

Table empty_table(size_t size) {
  Table t(size, kUnreachable);
  t[0] = 0;
  return t;
}

// Adds one part's members (weight, coefficient) to the table.
void add_part(Table *t, const std::vector<const Member *> &items) {
  if (items.empty()) return;
  const Table old = *t;
  const long long top = static_cast<long long>(t->size()) - 1;
  for (const Member *m : items)
    for (long long k = top; k >= 0; --k) {
      const long long from = std::max(k - m->alpha, 0LL);
      (*t)[k] = std::min((*t)[k], m->w + old[from]);
    }
}

// min over a + b = k of a[a] + b[b].
Table combine(const Table &a, const Table &b) {
  Table t(a.size(), kUnreachable);
  for (size_t i = 0; i < a.size(); ++i)
    for (size_t j = 0; i + j < t.size() && j < b.size(); ++j)
      t[i + j] = std::min(t[i + j], a[i] + b[j]);
  return t;
}

// The largest k with t[k] below cap, -1 none.
long long largest_within(const Table &t, double cap) {
  for (long long k = static_cast<long long>(t.size()) - 1; k >= 0; --k)
    if (t[k] < cap) return k;
  return -1;
}

// The lifting of one row's cover in one mode.
class CoverLift {
 public:
  CoverLift(std::vector<Member> members, double capacity, double eps, double min_violation,
            int table_limit)
      : members_(std::move(members)),
        e_(capacity),
        eps_(eps),
        min_violation_(min_violation),
        limit_(table_limit) {}

  // The cut sum alpha x <= rhs over the members, in row order; false when there is none.
  bool run(std::vector<int> *cols, std::vector<double> *coefs, double *rhs);
  void set_part_count(int parts) { part_count_ = parts; }

 private:
  void transform();
  bool choose_cover();
  std::vector<const Member *> part_members(int p, bool in_inequality, int status) const;
  void lift_up(int status, bool by_value);
  bool lift_down();
  double violation() const;
  void undo_transform();

  std::vector<Member> members_;
  double e_, eps_, min_violation_;
  int limit_;
  int part_count_ = 0;
  double z_ = 0;
  long long q_ = 0;
};

// Steps 4 to 7: weights of the literals, the slack member of a part with a negative weight, and
// the values at the point.
void CoverLift::transform() {
  for (Member &m : members_) {
    m.w = m.coef;
    if (m.sign < 0) {
      m.w = -m.w;
      e_ += m.w;
    }
  }
  for (int p = 0; p < part_count_; ++p) {
    Member *slack = nullptr;
    for (Member &m : members_)
      if (m.part == p && m.w < 0 && (!slack || m.w < slack->w)) slack = &m;
    if (!slack) continue;
    const double wk = slack->w;
    for (Member &m : members_)
      if (m.part == p && &m != slack) m.w -= wk;
    slack->w = -wk;
    e_ -= wk;
    slack->sign *= 2;
  }
  for (Member &m : members_) m.v = m.sign < 0 ? 1 - m.x : m.x;
  for (int p = 0; p < part_count_; ++p) {
    double total = 0;
    Member *slack = nullptr;
    for (Member &m : members_)
      if (m.part == p) {
        total += m.v;
        if (std::abs(m.sign) == 2) slack = &m;
      }
    if (slack) slack->v = 1 - total;
  }
}

// Steps 8 and 9: the cover, the statuses and the reduced capacity.
bool CoverLift::choose_cover() {
  std::vector<char> in(members_.size(), 0);
  double sum = 0;
  for (size_t i = 0; i < members_.size(); ++i)
    if (members_[i].v > 1 - eps_) {
      in[i] = 1;
      sum += members_[i].w;
    }
  while (sum < e_ + eps_) {
    int pick = -1;
    for (size_t i = 0; i < members_.size(); ++i)
      if (!in[i] && members_[i].v > eps_ && (pick < 0 || members_[i].v > members_[pick].v))
        pick = static_cast<int>(i);
    if (pick < 0) return false;
    in[pick] = 1;
    sum += members_[pick].w;
  }
  for (;;) {
    int pick = -1;
    for (size_t i = 0; i < members_.size(); ++i) {
      const Member &m = members_[i];
      if (!in[i] || !(sum - m.w > e_ + eps_) || !(m.v < 1 - eps_ || m.w < eps_)) continue;
      if (pick < 0 || m.v < members_[pick].v) pick = static_cast<int>(i);
    }
    if (pick < 0) break;
    in[pick] = 0;
    sum -= members_[pick].w;
  }
  z_ = e_;
  long long fractional = 0;
  for (size_t i = 0; i < members_.size(); ++i) {
    Member &m = members_[i];
    if (in[i]) {
      m.status = m.v < 1 - eps_ ? kCoverFractional : kCoverAtOne;
      m.alpha = m.status == kCoverFractional ? 1 : 0;
      if (m.status == kCoverAtOne) z_ -= m.w;
      fractional += m.status == kCoverFractional;
    } else {
      m.status = m.v > eps_ ? kOutsidePositive : kOutsideZero;
    }
  }
  q_ = fractional - 1;
  return fractional > 0;
}

// The members of part p: those in the inequality (status 1 or 5), or those of one status.
std::vector<const Member *> CoverLift::part_members(int p, bool in_inequality, int status) const {
  std::vector<const Member *> out;
  for (const Member &m : members_) {
    if (m.part != p) continue;
    const bool take =
        in_inequality ? (m.status == kCoverFractional || m.status == kLifted) : m.status == status;
    if (take) out.push_back(&m);
  }
  return out;
}

// Steps 10 and 13: lifts the members of `status` part by part (by decreasing value sum, or in
// part order) against the table of every other part's members in the inequality.
void CoverLift::lift_up(int status, bool by_value) {
  std::vector<int> order;
  std::vector<double> value_sum(part_count_, 0);
  for (int p = 0; p < part_count_; ++p) {
    const auto held = part_members(p, false, status);
    if (held.empty()) continue;
    order.push_back(p);
    for (const Member *m : held) value_sum[p] += m->v;
  }
  if (order.empty()) return;
  if (by_value)
    std::stable_sort(order.begin(), order.end(),
                     [&](int a, int b) { return value_sum[a] > value_sum[b]; });
  std::vector<char> lifted_part(part_count_, 0);
  for (int p : order) lifted_part[p] = 1;
  const size_t size = static_cast<size_t>(q_ + 1);
  Table base = empty_table(size);
  for (int p = 0; p < part_count_; ++p)
    if (!lifted_part[p]) add_part(&base, part_members(p, true, 0));
  // own[t] holds the members of the parts lifted after order[t].
  std::vector<Table> own(order.size(), base);
  for (size_t t = order.size() - 1; t-- > 0;) {
    own[t] = own[t + 1];
    add_part(&own[t], part_members(order[t + 1], true, 0));
  }
  Table running = empty_table(size);
  for (size_t t = 0; t < order.size(); ++t) {
    const Table table = t == 0 ? own[0] : combine(own[t], running);
    for (Member &m : members_) {
      if (m.part != order[t] || m.status != status) continue;
      const long long reach = largest_within(table, z_ - m.w + eps_);
      m.alpha = reach < 0 ? q_ + 1 : q_ - reach;
      m.status = kLifted;
    }
    add_part(&running, part_members(order[t], true, 0));
  }
}

// Step 12: the cover members at 1 are released one by one.
bool CoverLift::lift_down() {
  long long t = 0;
  for (int p = 0; p < part_count_; ++p) {
    long long top = 0;
    for (const Member *m : part_members(p, true, 0)) top = std::max(top, m->alpha);
    t += top;
  }
  if (t >= 2LL * limit_) return false;
  Table table = empty_table(static_cast<size_t>(t + 1));
  for (int p = 0; p < part_count_; ++p) add_part(&table, part_members(p, true, 0));
  // The members at 1 in part order, the heavier first within a part.
  std::vector<Member *> at_one;
  for (Member &m : members_)
    if (m.status == kCoverAtOne) at_one.push_back(&m);
  std::stable_sort(at_one.begin(), at_one.end(), [](const Member *a, const Member *b) {
    return a->part != b->part ? a->part < b->part : a->w > b->w;
  });
  for (Member *mp : at_one) {
    Member &m = *mp;
    z_ += m.w;
    const long long reach = largest_within(table, z_ + eps_);
    if (reach < 0) return false;
    m.alpha = reach - q_;
    if (t + std::max(m.alpha, 0LL) >= 2LL * limit_) return false;
    m.status = kLifted;
    if (m.alpha > 0) table.resize(static_cast<size_t>(t + m.alpha + 1), kUnreachable);
    add_part(&table, {&m});
    q_ += m.alpha;
    t += std::max(m.alpha, 0LL);
  }
  return true;
}

double CoverLift::violation() const {
  double lhs = 0;
  for (const Member &m : members_)
    if (m.status == kCoverFractional || m.status == kLifted) lhs += m.alpha * m.v;
  return lhs - q_;
}

// Step 15: back from the slack members and the complemented literals to the row's columns.
void CoverLift::undo_transform() {
  for (int p = 0; p < part_count_; ++p)
    for (Member &k : members_) {
      if (k.part != p || std::abs(k.sign) != 2) continue;
      k.alpha = -k.alpha;
      for (Member &m : members_)
        if (m.part == p && &m != &k) m.alpha += k.alpha;
      q_ += k.alpha;
    }
  for (Member &m : members_)
    if (m.sign < 0) {
      m.alpha = -m.alpha;
      q_ += m.alpha;
    }
}

bool CoverLift::run(std::vector<int> *cols, std::vector<double> *coefs, double *rhs) {
  transform();
  if (!choose_cover()) return false;
  lift_up(kOutsidePositive, true);
  if (violation() < min_violation_) return false;
  if (!lift_down()) return false;
  if (q_ + 1 > 2LL * limit_) return false;
  lift_up(kOutsideZero, false);
  if (violation() < min_violation_) return false;
  undo_transform();
  cols->clear();
  coefs->clear();
  for (const Member &m : members_)
    if (m.alpha != 0) {
      cols->push_back(m.col);
      coefs->push_back(static_cast<double>(m.alpha));
    }
  *rhs = static_cast<double>(q_);
  return !cols->empty();
}

// The separator's pass: the GUB list with its incidence, the candidate rows, the partition.
class GubCovers {
 public:
  GubCovers(MipBnbContext *ctx, SeparationWorkspace *ws, const double *x, double min_violation)
      : ctx_(ctx),
        ws_(ws),
        x_(x),
        min_violation_(min_violation),
        n_(ctx->lpdata.col_count),
        m_(ctx->lpdata.row_count),
        eps_(std::max(0.001, ctx->cuts.cut_small_tol)) {}

  int run(int room, int *cut_count);

 private:
  bool is_fixed(int j) const { return ws_->lower[j] == ws_->upper[j]; }
  bool is_free_binary(int j) const {
    return bnb_int_index(ctx_, j) >= 0 && ws_->lower[j] == 0 && ws_->upper[j] == 1;
  }
  void collect_gubs();
  void add_pool_gubs();
  void build_incidence();
  int prepare_row(int r, std::vector<Member> *members, double *f, double *g, int *length);
  bool overlaps(const std::vector<Member> &members) const;
  int partition(std::vector<Member> *members) const;

  MipBnbContext *ctx_;
  SeparationWorkspace *ws_;
  const double *x_;
  double min_violation_;
  int n_, m_;
  double eps_;
  std::vector<Gub> gubs_;
  std::vector<int> starts_, entries_, entry_coefs_;
  int longest_gub_ = 0;
};

void GubCovers::collect_gubs() {
  const BbLpData &lp = ctx_->lpdata;
  for (int r = 0; r < m_; ++r) {
    const int cls = static_cast<unsigned char>(lp.row_class[r]);
    if ((cls != kRowSetPacking && cls != kRowSetPackingReversed) || lp.row_sense[r] < -1) continue;
    Gub gub;
    gub.cls = cls;
    clique_for_row(ctx_, r, [&](int j, double a) {
      gub.cols.push_back(j);
      gub.coefs.push_back(a);
    });
    gubs_.push_back(std::move(gub));
  }
}

// The listed clique cuts of the pool that hold in the whole tree and read as at most one literal:
// coefficients +-1 and right-hand side 1 less the complements (sense 'L'; 'G' negated).
void GubCovers::add_pool_gubs() {
  for (int k : ws_->clique_cuts) {
    int length = 0;
    cutpool_copy_cut(ctx_->model, k, nullptr, nullptr, nullptr, nullptr, &length, nullptr, nullptr,
                     nullptr);
    if (length <= 0) continue;
    Gub gub;
    gub.cols.resize(length);
    gub.coefs.resize(length);
    uint8_t flags = 0;
    char sense = 0;
    double rhs = 0;
    cutpool_copy_cut(ctx_->model, k, nullptr, &flags, nullptr, &sense, &length, gub.cols.data(),
                     gub.coefs.data(), &rhs);
    if ((flags & (kCutFlagLocal | kCutFlagExcluded)) || (sense != 'L' && sense != 'G')) continue;
    const double s = sense == 'G' ? -1 : 1;
    double expected = 1;
    bool unit = true;
    for (double a : gub.coefs) {
      unit = unit && std::fabs(a) == 1;
      if (s * a < 0) expected -= 1;
    }
    if (!unit || s * rhs != expected) continue;
    gub.cls = sense == 'G' ? kRowSetPackingReversed : kRowSetPacking;
    gubs_.push_back(std::move(gub));
  }
}

// Per column the GUBs in which it is an eligible member (a free binary with coefficient +-1).
void GubCovers::build_incidence() {
  starts_.assign(n_ + 1, 0);
  for (const Gub &gub : gubs_) {
    longest_gub_ = std::max(longest_gub_, static_cast<int>(gub.cols.size()));
    for (size_t t = 0; t < gub.cols.size(); ++t)
      if (is_free_binary(gub.cols[t]) && std::fabs(gub.coefs[t]) == 1) ++starts_[gub.cols[t] + 1];
  }
  for (int j = 0; j < n_; ++j) starts_[j + 1] += starts_[j];
  entries_.assign(starts_[n_], 0);
  entry_coefs_.assign(starts_[n_], 0);
  std::vector<int> fill(starts_.begin(), starts_.end() - 1);
  for (size_t g = 0; g < gubs_.size(); ++g)
    for (size_t t = 0; t < gubs_[g].cols.size(); ++t) {
      const int j = gubs_[g].cols[t];
      if (!is_free_binary(j) || std::fabs(gubs_[g].coefs[t]) != 1) continue;
      entry_coefs_[fill[j]] = gubs_[g].coefs[t] > 0 ? 1 : -1;
      entries_[fill[j]++] = static_cast<int>(g);
    }
}

// The row's free binaries, the two sides f and g of their part and the row code.
int GubCovers::prepare_row(int r, std::vector<Member> *members, double *f, double *g, int *length) {
  const BbLpData &lp = ctx_->lpdata;
  const int cls = static_cast<unsigned char>(lp.row_class[r]);
  if (cls == kRowNonlinearTerms || cls == kRowSkipped ||
      !(lp.row_flags[r] & kRowManyPackingColumns))
    return kRowPassed;
  const int sense = lp.row_sense[r];
  const double sigma = sense == kSenseGreater ? -1 : 1;
  double least = 0, largest = 0, s = 0;
  *length = 0;
  members->clear();
  clique_for_row(ctx_, r, [&](int j, double a) {
    ++*length;
    const double c = sigma * a;
    if (is_free_binary(j)) {
      members->push_back(Member{j, c, x_[j]});
      s += c * x_[j];
      return;
    }
    if (is_fixed(j)) return;
    least += term_min(c, ws_->lower[j], ws_->upper[j]);
    largest -= term_min(-c, ws_->lower[j], ws_->upper[j]);
  });
  const double rr = sigma * ws_->row_rhs[r];
  *f = rr - least;
  *g = rr - largest;
  const bool upper_tight = *f - s < kTightSide, lower_tight = s - *g < kTightSide;
  if (upper_tight && lower_tight && sense == kSenseEqual) return kRowBoth;
  if (upper_tight) return kRowUpper;
  if (sense == kSenseEqual && lower_tight) return kRowLower;
  return kRowLoose;
}

// Whether some GUB holds two of the row's free binaries.
bool GubCovers::overlaps(const std::vector<Member> &members) const {
  std::vector<int> count(gubs_.size(), 0);
  for (const Member &m : members)
    for (int e = starts_[m.col]; e < starts_[m.col + 1]; ++e)
      if (++count[entries_[e]] >= 2) return true;
  return false;
}

// Steps 1 to 3 of the cover build: greedy parts from the GUBs holding most fractional members;
// the number of parts formed from GUBs (the other members are left without a part).
int GubCovers::partition(std::vector<Member> *members) const {
  std::vector<int> held(gubs_.size(), 0), weight(gubs_.size(), 0);
  std::vector<int> position(n_, -1);
  auto weight_of = [&](const Member &m) {
    return m.x > eps_ && m.x < 1 - eps_ ? kFractionalWeight : kIntegralWeight;
  };
  for (size_t i = 0; i < members->size(); ++i) {
    const Member &m = (*members)[i];
    position[m.col] = static_cast<int>(i);
    for (int e = starts_[m.col]; e < starts_[m.col + 1]; ++e) {
      ++held[entries_[e]];
      weight[entries_[e]] += weight_of(m);
    }
  }
  int parts = 0;
  for (;;) {
    int pick = -1;
    for (size_t gi = 0; gi < gubs_.size(); ++gi)
      if (held[gi] >= 2 && (pick < 0 || weight[gi] > weight[pick])) pick = static_cast<int>(gi);
    if (pick < 0) break;
    const Gub &gub = gubs_[pick];
    for (size_t t = 0; t < gub.cols.size(); ++t) {
      const int j = gub.cols[t];
      if (position[j] < 0 || !is_free_binary(j) || std::fabs(gub.coefs[t]) != 1) continue;
      Member &m = (*members)[position[j]];
      if (m.part >= 0) continue;
      m.part = parts;
      const bool itself = (gub.cls == kRowSetPacking) == (gub.coefs[t] > 0);
      m.sign = itself ? 1 : -1;
      for (int e = starts_[j]; e < starts_[j + 1]; ++e) {
        --held[entries_[e]];
        weight[entries_[e]] -= weight_of(m);
      }
    }
    held[pick] = 0;
    ++parts;
  }
  return parts;
}

int GubCovers::run(int room, int *cut_count) {
  collect_gubs();
  add_pool_gubs();
  if (gubs_.empty()) return 0;
  build_incidence();
  const int limit =
      ctx_->cuts.cut_node_depth == 0 && longest_gub_ <= kLongGub ? kRootLimit : kTreeLimit;
  int added = 0;
  for (int r = 0; r < m_; ++r) {
    std::vector<Member> members;
    double f = 0, g = 0;
    int length = 0;
    const int code = prepare_row(r, &members, &f, &g, &length);
    if (code <= 0 || members.size() < 2) continue;
    int &flags = ctx_->lpdata.row_flags[r];
    if (!(flags & kRowGubOverlap) && overlaps(members)) flags |= kRowGubOverlap;
    if (!(flags & kRowGubOverlap)) continue;
    for (int mode = 1; mode <= 2; ++mode) {
      const bool runs = mode == 1 ? (code == kRowUpper || code == kRowBoth) && length <= limit
                                  : (code == kRowLower || code == kRowBoth) && length < limit;
      if (!runs) continue;
      std::vector<Member> side = members;
      if (mode == 2)
        for (Member &m : side) m.coef = -m.coef;
      const int parts = partition(&side);
      int count = parts;
      for (Member &m : side)
        if (m.part < 0) m.part = count++;
      if (parts > std::max(longest_gub_, length)) continue;
      CoverLift lift(std::move(side), mode == 1 ? f : -g, eps_, min_violation_, limit);
      lift.set_part_count(count);
      std::vector<int> cols;
      std::vector<double> coefs;
      double rhs = 0;
      if (!lift.run(&cols, &coefs, &rhs)) continue;
      // Strengthening may zero entries or tighten the rest; the cut is offered either way.
      cutgen_strengthen_cut(static_cast<int>(cols.size()), coefs.data(), x_, nullptr, nullptr, &rhs,
                            cols.data(), 1, ctx_->cuts.cut_small_tol, mode == 1 ? "GUB1" : "GUB2",
                            ctx_, ws_, 1);
      const int result = divbandb_add_cut(ctx_, room, 1, ctx_->settings.zero_tol, rhs,
                                          static_cast<int>(cols.size()), cols.data(), coefs.data(),
                                          cut_count, 0, ws_->row_rhs, 0, "GUB");
      if (result == -1) return added;
      if (result == 1) ++added;
    }
  }
  return added;
}

}  // namespace

int cutgen_gub_cover_cuts(MipBnbContext *ctx, SeparationWorkspace *ws, const double *x, int room,
                          int *cut_count, double min_violation) {
  if (!ctx->lpdata.row_matrix || ctx->lpdata.row_class.empty() || !ws->row_rhs) return 0;
  try {
    GubCovers covers(ctx, ws, x, min_violation);
    return covers.run(room, cut_count);
  } catch (const std::bad_alloc &) {
    return -1;
  }
}

int cutgen_gub_cover_run(const MipView &view, SeparatorCall &call) {
  const SeparationCall &c = *call.pass;
  SeparationWorkspace *ws = c.ws;
  const int room_left = *c.room - *c.reserve;
  const bool gub_rows = !ws->clique_cuts.empty() || c.scratch->packing_rows > 0;
  if (!gub_rows || c.resumed != 0 || room_left <= 0 || c.dispatch_flag == 0) return 0;
  const int g = cutgen_gub_cover_cuts(view.records, ws, c.x, room_left, c.round_cuts, c.agg_tol);
  call.gub_result = g;
  if (g > 0) {
    *c.dispatch_count = g;
    c.stats->gub_cuts += g;
  }
  return 0;
}
