// The branching data of one branch-and-bound solve: the pseudo-cost history, column links and
// priorities, implied lower bounds, the set-packing slots and their scores that row branching
// reads, and the strong-branching counts. The branching decision, the branch groups and the
// pseudo-costs own it.
#ifndef MIP_BRANCH_STATE_H
#define MIP_BRANCH_STATE_H

#include <cstdint>
#include <utility>
#include <vector>

// A lower bound that a binary implies: when `trigger` is at 1, `target` is at least `value`.
// The scratch of the tentative solves of one branching step, sized once for the context.
struct TentativeScratch {
  std::vector<int> save_lower, save_upper;  // per integer position: the node's bounds
  std::vector<int> cur_lower, cur_upper;    // per integer position: the bounds being tried
  std::vector<int> int_buffer;              // per integer position
  std::vector<double> double_buffer;        // per integer position
  std::vector<double> x;                    // per column: the solved point
  std::vector<int> frac_list;               // per integer position: the point's fractional columns
  std::vector<int> relax_work;              // the relaxation solve's int work (2 x columns)
};

struct ImpliedLowerRecord {
  int32_t trigger = -1;
  int32_t target = -1;
  int32_t lower_row = -1;
  int32_t upper_row = -1;
  double value = 0;
};

// Per set-packing slot, rebuilt at every branching decision: the candidates the row holds, the
// other free integer columns of the row and the largest attraction of a candidate in it.
struct PackSlotStats {
  int32_t count = 0;
  int32_t free_count = 0;
  float attraction = 0;
};

// What strong branching learnt about one candidate it evaluated fully, for objective branching:
// the candidate's column, the integer part of its relaxation value and the fraction above it
// (the down child holds the column at the integer part, the up child one above), and each
// child's objective (model sense) when it was solved or gave a valid bound.
struct SbLogEntry {
  int column = -1;
  int int_part = 0;
  double frac = 0;
  bool down_recorded = false, up_recorded = false;
  double down_obj = 0, up_obj = 0;
};

// The set-packing split's scratch, sized at its first use: a mark per column, the side of each
// position of the chosen row and the row's candidates sorted by their fractionality.
struct PackSplitScratch {
  std::vector<int> mark;  // per column: 1 + the candidate's list position, 0 none
  std::vector<int> side;  // per position of the chosen row: 1 first half, -1 second, 0 none
  std::vector<std::pair<float, int>> entries;  // {fractionality, position}
  std::vector<int> first, second;              // the halves' fixings
};

// The reduced costs of a node's relaxation near the top of the tree (internal sense, by
// integer column with a cost above 1e-6 in magnitude), for literal-set branching: the
// columns with their values, how many integer columns cost nothing, the largest magnitude.
struct RcCandidateList {
  std::vector<float> values;
  std::vector<int> columns;
  int small_count = 0;
  float largest = 0;
};

struct BnbBranchState {
  // The pseudo-costs are ipdata.int_obj_cost (up) and ipdata.int_obj_cost_copy (down).
  double pscost_avg_weight = 0.5;  // weight of a new observation in the average
  int pseudocost_rule = 0;
  std::vector<float> pscost_up_last, pscost_down_last;  // per integer: {previous, last}, < 0 none
  double dive_obj_limit = 1e30;  // children of nodes bounded below it may dive
  int branch_row_nodes = 0;      // nodes made by row branching

  std::vector<int> col_partner;          // per column signed link code, 0 none (empty: no links)
  std::vector<double> col_partner_coef;  // per column ratio of a link to an integer (bound_links.h)
  int col_links_single = 0;              // every linked column had one candidate
  std::vector<int> col_priority;         // branching priority per column (empty: none)
  std::vector<ImpliedLowerRecord> implied_lower_list;
  std::vector<int> implied_lower_of;  // per column: 1 + its record, 0 none
  int use_partner_filter = 0;  // the model is a network with switched arcs (root_structure.h)
  int mixed_rows_ok = 0;       // the 0-1 columns meet the rows in the mixed-row patterns

  std::vector<int> special_rows;  // rows of the structure analysis
  int special_rows_pack_first = 0, special_rows_pack_count = 0, special_rows_pack_count2 = 0;
  std::vector<int> col_pack_row;  // empty: no set-packing marks
  int gubs_disjoint = 0;  // set-packing rows exist and no integer column lies in two of them
  std::vector<int> pack_slot_rows;  // set-packing slots: the row of each
  std::vector<int> row_pack_slot;   // per row: 1 + its slot, 0 none
  std::vector<PackSlotStats> pack_stats;
  std::vector<float> pack_score_a, pack_score_b;
  std::vector<uint8_t> pack_flags;
  std::vector<int> pack_cand_slots;  // slots eligible for row branching
  std::vector<int> col_cand_pos;     // per column: 1 + list position of a set-packing candidate

  // The reduced costs (model sense) of the last branched node's relaxation and the objective
  // bound they belong to (internal sense), kept by the branching decision for its children.
  std::vector<double> saved_redcost;
  double saved_redcost_obj = -1e30;
  int saved_redcost_valid = 0;
  // When no row that holds only in that node's subtree carried a dual: the relaxation's
  // objective less its reduced costs' terms at its point (model sense), with which the reduced
  // costs bound the objective over any box (node_fixing.h); saved_redcost_global says it holds.
  double saved_redcost_dual_value = 0;
  int saved_redcost_global = 0;
  std::vector<int> step_work;      // the branching step's int scratch (branch_step.h)
  std::vector<SbLogEntry> sb_log;  // the last strong-branching walk's candidates
  PackSplitScratch pack_split;
  RcCandidateList rc_list;                             // the current node's (empty when not built)
  std::vector<std::pair<float, int>> literal_entries;  // literal-set scratch
  std::vector<int> literal_cols, literal_set;
  std::vector<double> literal_coefs;
  // The objective-group row test's scratch (objective_group_rows.h), and whether it tried an
  // integral row value in this solve (it does so once).
  std::vector<int> group_list, group_kept, group_tier;
  std::vector<double> group_coefs;
  TentativeScratch group_trial;
  int int_row_tried = 0;

  int fix_events = 0;    // columns fixed by strong branching at the root
  int sb_avg_iters = 0;  // average simplex iterations of a strong-branching child
};

// Bit of the per-integer flag byte: the column was branched on (or carries a bound-change node).
constexpr unsigned char kIntBranched = 0x10;

// Flag of a BRANCH row in the cut pool.
constexpr int kCutFlagBranch = 8;

#endif
