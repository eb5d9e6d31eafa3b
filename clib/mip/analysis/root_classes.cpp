// The column steps of the root structure analysis (see root_classes.h).
#include "mip/analysis/root_classes.h"

#include <algorithm>
#include <cmath>
#include <new>
#include <vector>

#include "core/sparse_matrix.h"
#include "mip/analysis/bound_links.h"
#include "mip/analysis/column_links.h"
#include "mip/analysis/column_rows.h"
#include "mip/analysis/objective_step.h"
#include "mip/analysis/structure_passes.h"
#include "mip/context/bnb_context.h"
#include "mipdata/bblpdata_activity.h"
#include "mipdata/column_classes.h"
#include "model/modify.h"
#include "zunka.h"

namespace {

// Works out, from the classified rows and the bounds in ctx->node, what the search later reads
// about the columns: their classes, on/off pairs, packing slots, whole slacks and rows turned into
// equalities. The classification has to come first, since the singleton marks, the tight rows and
// the flow columns read root_analysis.col_class. That array and lpdata.col_class hold the same
// classes, so a step that changes one changes both. Steps that catch an allocation failure return
// ZKERR_OUT_OF_MEMORY.
constexpr double kBigMLeast = 10000;
constexpr double kLinkedUpperLimit = 1e28;  // a switched column bounded above below this

int row_class(const BbLpData &lp, int i) {
  return static_cast<unsigned char>(lp.row_class[i]);
}

// The comparison is exact: a column with a tiny but positive range still counts as open.
bool fixed(const MipBnbContext *ctx, int j) {
  return ctx->node.col_lower[j] == ctx->node.col_upper[j];
}

// The node's own right-hand sides win once they exist. The pointer goes stale when that vector is
// resized, so it is fetched anew for each use.
const double *row_rhs(const MipBnbContext *ctx) {
  return ctx->node.row_rhs.empty() ? ctx->lpdata.rhs.data() : ctx->node.row_rhs.data();
}

// Counts the stored entries, those in ignored or free rows included.
int entry_count(const BbLpData &lp, int j) {
  return lp.col_matrix->start[j + 1] - lp.col_matrix->start[j];
}

// The input only borrows the arrays of ctx; none of them may be reallocated while it is in use.
BbColClassInput class_input(MipBnbContext *ctx) {
  BbColClassInput in;
  in.model = ctx->model;
  in.row_classes = ctx->lpdata.row_class.data();
  in.int_map = ctx->ipdata.int_map.empty() ? nullptr : ctx->ipdata.int_map.data();
  in.lower = ctx->node.col_lower.data();
  in.upper = ctx->node.col_upper.data();
  in.rhs = row_rhs(ctx);
  return in;
}

// The counter group of column class c, -1 none.
int class_group(int c) {
  switch (c) {
    case kColLockedUp:
    case kColLockedDown:
      return 0;
    case kColEqualityOnly:
      return 1;
    case kColLockedBoth:
    case kColFlowLinked:
    case kColFlowGrouped:
      return 2;
    case kColLockedEquality:
      return 3;
    case kColSingleBounded:
    case kColSingleEquality:
    case kColSingleOpen:
      return 4;
    case kColDominatedDown:
    case 13:
      return 5;
    case kColVbDownLock:
    case kColVbUpLock:
      return 6;
    case kColRefinedUp:
    case kColRefinedDown:
      return 7;
    case kColRefinedUpLoose:
    case kColRefinedDownLoose:
      return 8;
    default:
      return -1;
  }
}

// Starts from zero, so it can run again after classes change. Columns whose class has no group are
// in no counter, and the sum may fall short of the column count.
void count_classes(MipBnbContext *ctx) {
  BnbRootAnalysis &ra = ctx->root_analysis;
  std::fill(ra.colclass_count, ra.colclass_count + kColClassGroups, 0);
  for (int j = 0; j < ctx->lpdata.col_count; ++j)
    if (const int g = class_group(ra.col_class[j]); g >= 0) ++ra.colclass_count[g];
}

void integer_objective_range(MipBnbContext *ctx) {
  BnbRootAnalysis &ra = ctx->root_analysis;
  ra.int_obj_max = ra.int_obj_min = 0;
  // The first cost above zero_tol seeds both ends; without this the minimum would stay at its
  // initial 0. Costs 0, -3 and 5 give the range 3 to 5, and no costed integer column leaves 0 and
  // 0.
  bool any = false;
  for (int p = 0; p < ctx->ipdata.int_col_count; ++p) {
    const double c = std::fabs(bblpdata_objective_coef(&ctx->lpdata, ctx->ipdata.int_col_list[p]));
    if (c <= ctx->settings.zero_tol) continue;
    ra.int_obj_max = any ? std::max(ra.int_obj_max, c) : c;
    ra.int_obj_min = any ? std::min(ra.int_obj_min, c) : c;
    any = true;
  }
}

bool pure_integer(const MipBnbContext *ctx) {
  const BbLpData &lp = ctx->lpdata;
  if (ctx->ipdata.int_col_count != lp.col_count) return false;
  // Free rows may have any coefficients, as they restrict nothing.
  for (int i = 0; i < lp.row_count; ++i)
    if (lp.row_sense[i] != kSenseFree && !(lp.row_flags[i] & kRowIntegralCoefs)) return false;
  return true;
}

bool leaves_column_free(const BbLpData &lp, int i) {
  return (lp.row_flags[i] & kRowIgnored) || lp.row_sense[i] != kSenseEqual ||
         (lp.row_flags[i] & kRowHasAbsorbingColumn);
}

// The least whole value at or above l, l within tol of a whole value taking it.
double threshold_of(double l, double tol) {
  // With tol = 1e-5, l = 2.3 gives 3, l = 2.000005 gives 2, and l = 0.000005 gives 0, which the
  // caller takes as no threshold.
  return std::ceil(l - tol);
}

void record_onoff(MipBnbContext *ctx, const VbPairList &pairs) {
  BnbBranchState &br = ctx->branch;
  br.implied_lower_list.clear();
  br.implied_lower_of.assign(ctx->lpdata.col_count, 0);
  for (int k = 0; k < pairs.count; ++k) {
    const VbPair &p = pairs.items[k];
    // The first pair with a lower row wins for each switched column; later ones are passed over,
    // so a column has at most one record.
    if (p.lower_row < 0 || br.implied_lower_of[p.switched_col] != 0) continue;
    br.implied_lower_list.push_back(
        {p.switch_col, p.switched_col, p.lower_row, p.upper_row, p.ratio});
    // The position is stored plus one, taken after the push: the first record is 1, and 0 stays
    // free to mean no record.
    br.implied_lower_of[p.switched_col] = static_cast<int>(br.implied_lower_list.size());
  }
  // An empty map stands for no records at all, so readers must test for it before indexing by
  // column.
  if (br.implied_lower_list.empty()) br.implied_lower_of.clear();
}

// The longest set-packing row of column j: +-(row + 1) as in col_pack_row, 0 none; *rows
// counts the set-packing rows it lies in.
int pack_row_of(const MipBnbContext *ctx, int j, int *rows) {
  const BbLpData &lp = ctx->lpdata;
  const SparseMatrix *matrix = lp.row_matrix;
  int best = 0, best_length = -1;
  *rows = 0;
  for_column_rows(lp, j, [&](int i, double a) {
    const int c = row_class(lp, i);
    if (c != kRowSetPacking && c != kRowSetPackingReversed) return;
    // Counted before the length test, because the caller needs the number of packing rows and not
    // just whether a longer one was found.
    ++*rows;
    const int length = matrix->start[i + 1] - matrix->start[i];
    // On equal lengths the row met first is kept.
    if (length <= best_length) return;
    best_length = length;
    const double s = c == kRowSetPackingReversed ? -1 : 1;
    // A reversed row has its signs turned, so there a coefficient of -1 means the column itself.
    // In row 4, a plain +1 gives 5 and a plain -1 gives -5; the offset of one lets row 0 carry a
    // sign.
    best = s * a > 0 ? i + 1 : -(i + 1);
  });
  return best;
}

bool integral_valued(const MipBnbContext *ctx, int j) {
  return bnb_int_index(ctx, j) >= 0 || (ctx->lpdata.col_flags[j] & kColIntegralValued);
}

bool integer_slack_row(const MipBnbContext *ctx, int i) {
  const BbLpData &lp = ctx->lpdata;
  // Only the two inequality senses pass; an equality has no slack to mark and a free row no limit.
  if (std::abs(lp.row_sense[i]) != 1 || (lp.row_flags[i] & (kRowIgnored | kRowNonlinear)))
    return false;
  const SparseMatrix *rows = lp.row_matrix;
  double rest = row_rhs(ctx)[i];
  for (int e = rows->start[i]; e < rows->start[i + 1]; ++e) {
    const int j = lmatrix_plain_index(rows->index[e]);
    const double a = rows->value[e];
    // A fixed column may have a fractional coefficient or value, since only the sum of the
    // constants has to be whole. In 2x + 0.5z <= 7.5 with z fixed at 1 the rest is 7, and the
    // slack 7 - 2x is whole for integer x.
    if (fixed(ctx, j)) {
      rest -= a * ctx->node.col_lower[j];
    } else if (!integral_valued(ctx, j) || std::fabs(a - std::nearbyint(a)) > lp.coef_tol) {
      return false;
    }
  }
  const double r = std::nearbyint(rest);
  // The tolerance grows with the size of the right-hand side but stops at 1e-8: with zero_tol =
  // 1e-9, r = 4 allows 5e-9 and any |r| from 9 on allows 1e-8.
  return std::fabs(rest - r) < std::min(1e-8, (std::fabs(r) + 1) * ctx->settings.zero_tol);
}

// The row becomes an equality in the model and the row data.
int make_equality(MipBnbContext *ctx, int i) {
  BbLpData &lp = ctx->lpdata;
  const char type = 'E';
  // The model is changed first, so that a failure returns before the row data is touched and the
  // two still agree.
  if (modify_constraint_types(ctx->model, 1, &i, &type)) return ZKERR_INTERNAL_ERROR;
  lp.row_sense[i] = kSenseEqual;
  bblpdata_rows_changed(&lp);
  // An equality leaves no slack, so its upper limit drops to 0; the size test covers a slack_upper
  // that is not filled for this row.
  if (i < static_cast<int>(ctx->structure.slack_upper.size())) ctx->structure.slack_upper[i] = 0;
  const BbIpData &ip = ctx->ipdata;
  // Runs after the new sense is stored, so that the row's data is rebuilt as an equality's.
  bblpdata_recompute_row(&lp, row_rhs(ctx), ctx->node.col_lower.data(), ctx->node.col_upper.data(),
                         ip.int_map.empty() ? nullptr : ip.int_map.data(), ip.int_lower.data(),
                         ip.int_upper.data(), i, nullptr);
  return 0;
}

// Row i switches its columns off with a binary's literal at 0: a variable-bound row
// s a_x x + s a_y y <= s rest of x at lower bound 0 (finite upper bound) with s a_x > 0, or a
// group row of class 7, 19, 20 or 27 read through its first open binary; the literal is y when
// s a_y <= 0 and rest = 0, 1 - y when s a_y > 0 and rest = a_y.
bool switching_row(const MipBnbContext *ctx, int i) {
  const BbLpData &lp = ctx->lpdata;
  const int sense = lp.row_sense[i], cls = row_class(lp, i);
  if (std::abs(sense) != 1) return false;
  int y = -1, x = -1;
  double a_y = 0, a_x = 0, rest = row_rhs(ctx)[i];
  if (cls == kRowVariableBound) {
    // sense * a_x > 0 means that the row limits x from above. Only then, with x at lower bound 0,
    // can the binary force x to 0.
    if (!bandb_link_row_columns(ctx, i, &y, &x, &a_y, &a_x, &rest) || sense * a_x <= 0 ||
        ctx->node.col_lower[x] != 0 || ctx->node.col_upper[x] >= kLinkedUpperLimit)
      return false;
  } else if (cls == kRowBinarySwitch || cls == kRowBinarySwitchTight || cls == kRowOneBinaryTight ||
             cls == kRowBinarySwitchWeak) {
    const SparseMatrix *rows = lp.row_matrix;
    for (int e = rows->start[i]; e < rows->start[i + 1]; ++e) {
      const int j = lmatrix_plain_index(rows->index[e]);
      if (fixed(ctx, j)) {
        // Only the first open binary becomes y, while fixed columns move into rest. Other open
        // columns are not examined, so the result leans on the row's class.
        rest -= rows->value[e] * ctx->node.col_lower[j];
      } else if (y < 0 && bnb_int_index(ctx, j) >= 0 && ctx->node.col_lower[j] == 0 &&
                 ctx->node.col_upper[j] == 1) {
        y = j;
        a_y = rows->value[e];
      }
    }
    if (y < 0) return false;
  } else {
    return false;
  }
  const double z = ctx->settings.zero_tol, sy = sense * a_y, sr = sense * rest;
  // x - 5y <= 0 has sy = -5 and sr = 0: y = 0 leaves x no room. x + 5y <= 5 has sy = 5 and sr = 5:
  // here y = 1 does the same. x - 5y <= 2 fails, since x could still reach 2 with y at 0.
  return (sy <= 0 && std::fabs(sr) < z) || (sy > 0 && std::fabs(sr - sy) < z);
}

// kRowBinarySwitchTight is left out on purpose of the flag: switching_row accepts it, yet a column
// whose switching rows are of that class alone still gets kColFlowColumn.
bool group_switch_class(int cls) {
  return cls == kRowBinarySwitch || cls == kRowOneBinaryTight || cls == kRowBinarySwitchWeak;
}

// The class a flow column j of class c takes (c itself when j is none) and whether it gets
// kColFlowColumn; false when j is no flow column.
bool flow_class(const MipBnbContext *ctx, int j, short c, short *retype, bool *flag) {
  const BbLpData &lp = ctx->lpdata;
  bool equality = false, switched = true, grouped = false;
  for_column_rows(lp, j, [&](int i, double a) {
    const int sense = lp.row_sense[i];
    if (a == 0 || sense == kSenseFree || (lp.row_flags[i] & kRowIgnored)) return;
    if (sense == kSenseEqual) equality = true;
    // Growth of the column only relaxes such a row, so the row need not switch it.
    if (sense * a <= 0) return;
    switched = switched && switching_row(ctx, i);
    grouped = grouped || group_switch_class(row_class(lp, i));
  });
  // switched starts true, so a column that no row limits from above passes this test as well.
  if (equality || !switched) return false;
  *flag = !grouped;
  *retype = c == kColLockedBoth ? c : (grouped ? kColFlowGrouped : kColFlowLinked);
  return true;
}

}  // namespace

// Needs col_class filled. The row loop must finish before the column loop, which reads the new row
// flags through leaves_column_free. In x + y + s = 10 with s in no other row, s takes up any
// change of x, and the row no longer ties x down as far as the flags are concerned.
void bandb_mark_singleton_rows(MipBnbContext *ctx) {
  BbLpData &lp = ctx->lpdata;
  const SparseMatrix *rows = lp.row_matrix;
  const std::vector<short> &cls = ctx->root_analysis.col_class;
  for (int i = 0; i < lp.row_count; ++i) {
    if (lp.row_sense[i] != kSenseEqual ||
        (lp.row_flags[i] & (kRowNonlinear | kRowHasAbsorbingColumn)))
      continue;
    for (int e = rows->start[i]; e < rows->start[i + 1]; ++e) {
      const int j = lmatrix_plain_index(rows->index[e]);
      if (lp.col_flags[j] & kColNonlinear) continue;
      if (entry_count(lp, j) == 1 || (lp.col_flags[j] & kColPartnerEquality)) {
        lp.row_flags[i] |= kRowHasAbsorbingColumn;
        // One absorbing column is enough to mark the row.
        break;
      }
    }
  }
  for (int j = 0; j < lp.col_count; ++j) {
    if ((lp.col_flags[j] & (kColPartnerEquality | kColNonlinear)) ||
        (cls[j] != kColEqualityOnly && cls[j] != kColLockedEquality))
      continue;
    bool free = true;
    for_column_rows(lp, j, [&](int i, double) { free = free && leaves_column_free(lp, i); });
    if (free) lp.col_flags[j] |= kColEqualitiesAbsorbed;
  }
}

int bandb_classify_root_columns(MipBnbContext *ctx) {
  BbLpData &lp = ctx->lpdata;
  BnbRootAnalysis &ra = ctx->root_analysis;
  const int n = lp.col_count;
  std::vector<int> partner;
  try {
    ra.col_class.assign(n, 0);
    // Two entries per column, as scratch space for the classification; it is dropped on return.
    partner.assign(2 * static_cast<size_t>(n), -1);
  } catch (const std::bad_alloc &) {
    return ZKERR_OUT_OF_MEMORY;
  }
  const BbColClassInput in = class_input(ctx);
  bblpdata_classify_columns(&lp, ra.col_class.data(), partner.data(), in);
  bandb_mark_singleton_rows(ctx);
  // Counts the classes as first assigned. The refinement further down may alter some of them, and
  // the counters are next renewed in bandb_retype_flow_columns.
  count_classes(ctx);
  integer_objective_range(ctx);
  ra.pure_integer = pure_integer(ctx) ? 1 : 0;
  if (ra.pure_integer && ctx->settings.search_structure && ctx->settings.max_nonimp_cut_pass > 0)
    ctx->settings.max_nonimp_cut_pass += 2;
  bblpdata_refine_column_classes(&lp, ra.col_class.data(), in);
  // The pumps, the shift and polish moves, the fixing driver, the separators and the branching
  // all read their column classes here; left at 0 they would treat every column as locked.
  std::copy(ra.col_class.begin(), ra.col_class.end(), lp.col_class.begin());
  return 0;
}

int bandb_find_onoff_columns(MipBnbContext *ctx) {
  BbLpData &lp = ctx->lpdata;
  BnbRootAnalysis &ra = ctx->root_analysis;
  ra.onoff_count = 0;
  ra.semicont_threshold.clear();
  VbPairList pairs;
  std::vector<int> work;
  try {
    work.assign(lp.col_count, 0);
    bblpdata_find_vb_pairs(&lp, &ctx->ipdata, ctx->node.col_lower.data(),
                           ctx->node.col_upper.data(), row_rhs(ctx), &pairs, work.data());
    // Keeps the rounding tolerance between 1e-5 and 1e-4: an inttol of 1e-6 is raised to the
    // first, one of 0.01 cut to the second.
    const double tol = std::min(1e-4, std::max(ctx->settings.inttol, 1e-5));
    for (int k = 0; k < pairs.count; ++k) {
      const VbPair &p = pairs.items[k];
      // Without a lower row the column is merely capped by its switch and may take small positive
      // values, so it is no on/off column.
      if (p.lower_row < 0) continue;
      ++ra.onoff_count;
      const int pos = bnb_int_index(ctx, p.switched_col);
      if (pos < 0 || threshold_of(p.ratio, tol) <= 0) continue;
      // Allocated at the first real threshold, so an empty vector means that no integer column has
      // one. The index is the integer position, not the column.
      if (ra.semicont_threshold.empty()) ra.semicont_threshold.assign(ctx->ipdata.int_col_count, 0);
      // Several pairs may switch the same column, and the strongest threshold is kept: ratios 2.3
      // and 4 give 4.
      ra.semicont_threshold[pos] = std::max(ra.semicont_threshold[pos], threshold_of(p.ratio, tol));
    }
    if (ctx->settings.search_structure) record_onoff(ctx, pairs);
    if (const int rc = bandb_keep_bin_links(ctx, pairs)) return rc;
  } catch (const std::bad_alloc &) {
    // Drops both parts of the records together, so that no map entry points into a half-built
    // list.
    ctx->branch.implied_lower_list.clear();
    ctx->branch.implied_lower_of.clear();
    return ZKERR_OUT_OF_MEMORY;
  }
  return 0;
}

void bandb_mark_root_big_m(MipBnbContext *ctx) {
  // A bigm_for_int_tol of 1e6 gives the limits 1e6 and 1e4; any value below 10000 gives 10000 and
  // 100.
  const double limit = std::max(kBigMLeast, ctx->settings.bigm_for_int_tol);
  const int result =
      bblpdata_mark_big_m(&ctx->lpdata, &ctx->ipdata, limit, limit / 100,
                          ctx->node.col_lower.data(), ctx->node.col_upper.data(), row_rhs(ctx));
  // The count stored is the result less one; a result of 0 also gives 0.
  ctx->root_analysis.bigm_count = std::max(0, result - 1);
}

int bandb_build_gub_structures(MipBnbContext *ctx) {
  const BbLpData &lp = ctx->lpdata;
  BnbRootAnalysis &ra = ctx->root_analysis;
  BnbBranchState &br = ctx->branch;
  ra.gub_count = ra.plant_count = 0;
  try {
    br.row_pack_slot.assign(lp.row_count, 0);
    br.pack_slot_rows.clear();
    for (int i = 0; i < lp.row_count; ++i) {
      const int c = row_class(lp, i);
      if (c == kRowSetPacking || c == kRowSetPackingReversed) {
        br.pack_slot_rows.push_back(i);
        // Slots count from 1 and 0 means no packing row, while pack_slot_rows counts from 0. With
        // packing rows 1 and 4, row_pack_slot[4] = 2 and pack_slot_rows[1] = 4.
        br.row_pack_slot[i] = ++ra.gub_count;
      }
      ra.plant_count += c == kRowOddBinaryForcing || c == kRowOddBinaryForcingReversed;
    }
    br.pack_score_a.assign(ra.gub_count, 0.0f);
    br.pack_score_b.assign(ra.gub_count, 0.0f);
    br.pack_stats.assign(ra.gub_count, PackSlotStats{});
    br.pack_flags.assign(ra.gub_count, 0);
    br.col_pack_row.clear();
    br.gubs_disjoint = 0;
    // Without packing rows col_pack_row stays empty and gubs_disjoint 0, so the size must be
    // checked before a lookup by column.
    if (ra.gub_count == 0) return 0;
    br.col_pack_row.assign(lp.col_count, 0);
  } catch (const std::bad_alloc &) {
    return ZKERR_OUT_OF_MEMORY;
  }
  // Holds until an integer column turns up in a second packing row.
  br.gubs_disjoint = 1;
  for (int p = 0; p < ctx->ipdata.int_col_count; ++p) {
    const int j = ctx->ipdata.int_col_list[p];
    if (!(lp.col_flags[j] & kColInPackingRow)) continue;
    int rows = 0;
    br.col_pack_row[j] = pack_row_of(ctx, j, &rows);
    if (rows > 1) br.gubs_disjoint = 0;
  }
  return 0;
}

void bandb_mark_integer_slack_rows(MipBnbContext *ctx) {
  const int n = ctx->lpdata.col_count;
  std::vector<int> &map = ctx->ipdata.int_map;
  ctx->root_analysis.int_slack_rows = 0;
  for (int i = 0; i < ctx->lpdata.row_count && n + i < static_cast<int>(map.size()); ++i) {
    // The mark is the row number itself, so row 0 is marked by 0 and tests must ask for >= 0.
    map[n + i] = integer_slack_row(ctx, i) ? i : -1;
    ctx->root_analysis.int_slack_rows += map[n + i] >= 0;
  }
}

void bandb_recheck_integer_slack_row(MipBnbContext *ctx, int i) {
  const size_t at = static_cast<size_t>(ctx->lpdata.col_count) + i;
  std::vector<int> &map = ctx->ipdata.int_map;
  // Rows past the end of the map and unmarked rows leave early, so the counter drops once per mark
  // removed.
  if (at >= map.size() || map[at] < 0 || integer_slack_row(ctx, i)) return;
  map[at] = -1;
  --ctx->root_analysis.int_slack_rows;
}

int bandb_make_tight_rows_equalities(MipBnbContext *ctx) {
  BbLpData &lp = ctx->lpdata;
  ctx->root_analysis.rows_made_equal = 0;
  std::vector<int> col_locks;
  try {
    col_locks.assign(lp.col_count, 0);
  } catch (const std::bad_alloc &) {
    return ZKERR_OUT_OF_MEMORY;
  }
  BbTightRowInput in;
  in.row_classes = lp.row_class.data();
  in.col_classes = ctx->root_analysis.col_class.data();
  in.ip = &ctx->ipdata;
  in.lower = ctx->node.col_lower.data();
  in.upper = ctx->node.col_upper.data();
  in.rhs = row_rhs(ctx);
  int marked = 0;
  bblpdata_mark_tight_rows(&lp, in, &marked, col_locks.data());
  for (int i = 0; i < lp.row_count; ++i) {
    // Rows that are equalities already may carry kRowTight too; the sense test keeps them from
    // being changed and counted.
    if (!(lp.row_flags[i] & kRowTight) || std::abs(lp.row_sense[i]) != 1) continue;
    // A failure part way leaves the earlier rows as equalities, with rows_made_equal telling how
    // many.
    if (const int rc = make_equality(ctx, i)) return rc;
    ++ctx->root_analysis.rows_made_equal;
  }
  return 0;
}

int bandb_retype_flow_columns(MipBnbContext *ctx) {
  BbLpData &lp = ctx->lpdata;
  BnbRootAnalysis &ra = ctx->root_analysis;
  const std::vector<int> &partner = ctx->branch.col_partner;
  if (partner.empty() || ra.col_class.empty()) return 0;
  int retyped = 0;
  for (int p = 0; p < ctx->ipdata.int_col_count; ++p) {
    const int j = ctx->ipdata.int_col_list[p];
    const short c = ra.col_class[j];
    short retype = c;
    bool flag = false;
    // A range of at most 1 rules out binaries and fixed columns. The last test drops a column that
    // would gain neither a new class nor the flag: a kColLockedBoth column with a group switching
    // row.
    if (partner[j] == 0 || ctx->node.col_upper[j] - ctx->node.col_lower[j] <= 1 ||
        (c != kColLockedBoth && c != kColVbDownLock && c != kColVbUpLock) ||
        !flow_class(ctx, j, c, &retype, &flag) || (retype == c && !flag))
      continue;
    ++retyped;
    ra.col_class[j] = lp.col_class[j] = retype;
    if (flag) lp.col_flags[j] |= kColFlowColumn;
  }
  // Retyped columns have moved from one counter group to another, so the counters are rebuilt.
  count_classes(ctx);
  return retyped;
}
