// The one set of names and contracts that every part of the cut code codes against: the cut
// manager and its row separators, the cover and clique generators, the node code and the
// heuristics. Where two descriptions of the same thing used different words, this header says
// which one the code uses; mip/cuts/cut_names.md lists the decisions. The records here are plain
// values.
#ifndef MIP_CUT_CONTRACT_H
#define MIP_CUT_CONTRACT_H

#include <cstdint>

// Tolerances of the cut code without a parameter of their own (copied into BnbCutState):
//  - zero_tol (BnbSettings, 1e-10): coefficients at or below it do not count;
//  - bound_round_tol (1e-7): tightness and feasibility tests and the rounding of one-variable
//    bounds; the same value is called rhs_tol in some descriptions;
//  - cut_small_tol (1e-6): the base tolerance of cut rounding and strengthening; also called
//    cut_tol.
constexpr double kCutBoundRoundTol = 1e-7;
constexpr double kCutSmallTol = 1e-6;

// Room of a candidate's bound list.
constexpr int kCutBoundCandidates = 1000;

// The best cut found so far by a separator that tries several candidates, and the one-column
// bound candidates it met on the way. One record lives as long as its owner's separation pass;
// the owner points cols and coefs at arrays long enough for the longest cut it offers and clears
// sense and score before asking for a cut. A one-variable cut is never stored here: it becomes a
// bound candidate. (Other descriptions call this record BestCutRecord, with kept_count,
// integer_count, nonzero_integer_count, length, indices, coefficients, violation and bound_codes
// for free_count, int_count, active_int_count, nnz, cols, coefs, score and bound_cols.)
struct CutCandidate {
  int32_t free_count = 0;        // entries on columns that are not fixed
  int32_t int_count = 0;         // entries on integer columns or row slacks
  int32_t binary_count = 0;      // integer entries whose current range is exactly 1
  int32_t active_int_count = 0;  // integer column entries whose rounded value is not 0
  int32_t nnz = 0;               // entries of the stored cut, zero entries included
  // Entry k: column j < n, the slack n + i of model row i, or n + m + k' of pool cut k'.
  int32_t *cols = nullptr;
  double *coefs = nullptr;
  double rhs = 0;
  int32_t sense = 0;     // 0 no cut stored; > 0 the cut reads sum <= rhs, < 0 sum >= rhs
  double score = 0;      // the stored cut's scaled violation at the point it was found for
  char tag[8] = {};      // NUL-terminated tag of the method that made it
  int32_t capacity = 0;  // entries cols and coefs have room for (kept by owners that grow them)
  int32_t bound_count = 0;
  // Column j for a new upper bound on j, ~j for a new lower bound; for a column already listed
  // the tighter value is kept.
  int32_t bound_cols[kCutBoundCandidates] = {};
  double bound_values[kCutBoundCandidates] = {};
  void *cover_slot = nullptr;  // the knapsack cover separator's own pointer
  int32_t hold = 0;            // set by the tableau cut driver: the held cut is not replaced
  double hold_value = 0;
  int32_t *row_use_marks = nullptr;  // optional, per row: 1 a row not to be used again
};

// Positions of pool cuts that the cut code remembers between calls (the objective cut and the
// objective bound cuts), in a fixed slot order. A slot holds 0 for none, or k + 1 for pool cut k,
// negated when the slot's owner marks the cut so (-(k + 1)). Every routine that deletes pool
// cuts renumbers the slots (a slot whose cut went becomes 0), in one place.
enum RememberedCutSlot : int {
  kRememberedObjectiveCut = 0,
  kRememberedBoundCutFirst = 1,  // the five objective bound cuts: slots 1 to 5
  kRememberedBoundCutLast = 5,
  kRememberedNodeCutFirst = 6,  // two slots of the node code
  kRememberedCutSlots = 8,
};

// Pool flag 0x80 (kCutFlagPinned of model/cut_pool.h) means pinned: no pass of the pool lists,
// folds or strengthens the cut. A cut to be removed is marked by the sense 'N'
// (kCutSenseRemoved), never by a flag.

// Where a cut holds. A cut made at the root from the root's bounds holds in the whole tree and
// goes to the pool as it is. A cut derived below the root from the node's bounds holds only in
// the node's subtree: it is stored with kCutFlagLocal and kCutFlagExcluded (no pass of the pool
// lists it, so it is never activated elsewhere) and listed with its node in
// BnbCutState::local_cuts; a fixing entry of the node (node_bind_local_cut, node_changes.h)
// deactivates it whenever the path switch leaves the subtree and activates it on the way back.
// The one-variable rule of the add-cut routine follows this: at the root a cut on one integer
// column becomes a bound change (valid everywhere); below the root it is stored as a local
// one-entry cut, and never moves a bound without a node change record.
struct BnbLocalCut {
  int cut;   // pool index
  int node;  // the node whose subtree the cut holds in
};

#endif
