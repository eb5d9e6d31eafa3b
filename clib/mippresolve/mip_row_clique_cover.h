// The clique cover of one row of the MIP presolve: the row's entries split into clique groups,
// whose binary literals lie in one GUB list (mippresolve/mip_gub_lists.h) so that at most one of
// them is 1 (exactly one in a partition group, taken from an equation every literal of which is
// in the row), and singleton groups for every other entry. On the cover the row's activity
// bounds are tighter than the plain ones: a clique group contributes only its largest (smallest)
// literal coefficient instead of their sum.
//
// Entry k of row r is its k-th stored entry (column c_k, coefficient a_k). A member entry has a
// live column and a nonzero coefficient. Its type code is 0 while ungrouped; +-1 in a packing
// group, +-2 in a partition group (the sign is the literal's: -1 for 1 - x, whose coefficient
// a_k moves into the constant, so that its literal coefficient is -a_k); in a singleton group 1
// for a binary column, 3 for another integer column, 4 for a continuous one. Groups are numbered
// 1 .. q for the clique groups, then the singletons.
//
// The list index and the shared position map and list counts belong to the caller and are reused
// for every row: the shared arrays are zero on entry and mipgub_cover_clear returns them zero.
// The position map holds ~k for a member entry k of the row under study while it is ungrouped
// and its group number once it is grouped.
#ifndef PRESOLVE_MIP_ROW_CLIQUE_COVER_H
#define PRESOLVE_MIP_ROW_CLIQUE_COVER_H

#include <vector>

#include "core/sparse_matrix.h"
#include "mipdata/mip_presolve_context.h"

// The GUB lists of the model and their incidence by column (mippresolve/mip_gub_lists.h).
struct MipCliqueListIndex {
  int lists = 0;
  std::vector<int> list_row;   // per list: its row, or ~row for a pair list
  std::vector<int> start;      // per column + 1
  std::vector<int> incidence;  // the lists of each column
};

// Builds the index over the current rows, classes and bounds.
void mipgub_build_list_index(const MipPresolveContext *ctx, MipCliqueListIndex *index);

// The per-column and per-list arrays every row's cover shares, zero between rows.
struct MipRowCliqueShared {
  std::vector<int> position;    // per column
  std::vector<int> list_count;  // per list: ungrouped unfixed member columns of the row it holds
};

constexpr int kEntryBinarySingleton = 1;
constexpr int kEntryIntegerSingleton = 3;
constexpr int kEntryContinuousSingleton = 4;

struct MipRowCover {
  int row = -1;
  int base = 0;                 // the row's first stored entry in the row-wise copy
  int length = 0;               // its stored entries
  int structural = 0;           // its entry count without the slack
  int binaries = 0;             // member entries of integer columns of range exactly one
  std::vector<int> type;        // per entry
  std::vector<int> group;       // per entry: its group, 0 none
  std::vector<char> withdrawn;  // per entry: kept out of every clique group
  std::vector<int> touched;     // the touched lists, first met first
  std::vector<int> seen;        // the columns whose position map the row set
  int clique_groups = 0;        // q
  int groups = 0;               // q + singletons
  std::vector<int> group_list;  // per clique group (g - 1): the list-to-row value of its list
  std::vector<int> positions;   // clique members' entries in the order they were grouped
  // Per group (g - 1): its entries of smallest and largest literal coefficient (-1 none) and that
  // largest coefficient.
  std::vector<int> min_entry, max_entry;
  std::vector<double> extreme;
  // Right-hand side minus the finite part of the largest (smallest) activity, and the singleton
  // groups whose contribution to it is finite.
  double max_slack = 0, min_slack = 0;
  int finite_max = 0, finite_min = 0;
};

// Steps before any grouping: the member scan and the touched lists with their counts.
void mipgub_cover_start(const MipPresolveContext *ctx, const MipCliqueListIndex &index,
                        MipRowCliqueShared *shared, int r, MipRowCover *cover);

// The clique groups (largest list count first, ties to the first touched) and, when any was
// formed or the row is an inequality of class 1, 2 or 23, a singleton group for every member
// entry left, the withdrawn ones included.
void mipgub_cover_group(const MipPresolveContext *ctx, const MipCliqueListIndex &index,
                        MipRowCliqueShared *shared, MipRowCover *cover);

// The group extremes and the group-aware activity of the current bounds and coefficients; entries
// whose column was removed take no part.
void mipgub_cover_extremes(const MipPresolveContext *ctx, MipRowCover *cover);

// Column j left the row: its position map is cleared and the counts of its lists drop.
void mipgub_cover_drop_column(const MipPresolveContext *ctx, const MipCliqueListIndex &index,
                              MipRowCliqueShared *shared, const MipRowCover &cover, int j);

// Returns the shared arrays to zero.
void mipgub_cover_clear(MipRowCliqueShared *shared, MipRowCover *cover);

// ---- Reading the cover -------------------------------------------------------------------

inline int mipgub_entry_column(const MipPresolveContext *ctx, const MipRowCover &c, int k) {
  return ctx->lp->row_matrix->index[c.base + k];
}
inline double mipgub_entry_coef(const MipPresolveContext *ctx, const MipRowCover &c, int k) {
  return ctx->lp->row_matrix->value[c.base + k];
}
// The literal coefficient of a grouped entry.
inline double mipgub_literal_coef(const MipPresolveContext *ctx, const MipRowCover &c, int k) {
  const double a = mipgub_entry_coef(ctx, c, k);
  return c.type[k] < 0 ? -a : a;
}
inline bool mipgub_in_clique_group(const MipRowCover &c, int k) {
  return c.group[k] >= 1 && c.group[k] <= c.clique_groups;
}
inline bool mipgub_partition_group(const MipRowCover &c, int g) {
  const int e = c.min_entry[g - 1];
  return e >= 0 && (c.type[e] == 2 || c.type[e] == -2);
}
inline int mipgub_singleton_count(const MipRowCover &c) {
  return c.groups - c.clique_groups;
}
// The contribution of clique group g to the smallest and largest activity: its extreme literal
// coefficient, bounded by 0 for a packing group (all its literals may be 0).
double mipgub_group_min_value(const MipPresolveContext *ctx, const MipRowCover &c, int g);
double mipgub_group_max_value(const MipPresolveContext *ctx, const MipRowCover &c, int g);

#endif
