// The one routine through which every cut generator of the MIP offers a cut, and the family code
// the pool keeps for each tag. The routine decides whether the cut is stored, turns a cut in one
// integer variable at the root into a bound change, keeps the solve's cut counters, records
// whether the new cut row has an integral slack, and stores the cut in the working model's cut
// pool with its flags and type code. It never touches the per-family CutStatistics: callers
// count their own cuts (divbandb_count_row_cut) when it returned 1.
#ifndef MIP_ADD_CUT_H
#define MIP_ADD_CUT_H

#include <cstdint>

struct MipBnbContext;

// The family code of a cut's tag, by exact comparison of whole strings ("GMRY RU" 7, "COVER" 0).
enum CutTypeCode : uint8_t {
  kCutTypeNone = 0,
  kCutTypeClique = 1,          // "GUB", "CLIQUE", "CLIQUE2"
  kCutTypeFlow = 2,            // "FLOS", "FLOW", "FLOWC"
  kCutTypeLift = 3,            // "LIFT"
  kCutTypePlantLocation = 4,   // "PLANLOC"
  kCutTypeDisaggregation = 5,  // "DISAGG"
  kCutTypeGomory = 7,          // "GMRY", "GMRY RU", "GMRY RD"
  kCutTypeCoefficient = 8,     // "COFR"
  kCutTypeGcd = 9,             // "GCDC"
  kCutTypeObjective = 10,      // "OBJCUT", "BOBJ", "OBJ", "OBJCUT2"
  kCutTypeDisjunctive = 12,    // "MIGC"
  kCutTypeCover = 13,          // "COV", "KCOVER"
  kCutTypeOneBinary = 14,      // "ONEBIN"
  kCutTypeBinaryRow = 15,      // "BINROW"
  kCutTypeBranch = 16,         // "BRANCH"
  kCutTypeStrongBranch = 17,   // "SB"
  kCutTypeHeuristic = 18,      // "HEU"
  kCutTypeCardinality = 19,    // "CARD", "ENUM"
  kCutTypeWh = 20,             // "WH"
  kCutTypeGlb = 21,            // "GLB"
  kCutTypeFlowPath = 22,       // "FLOP"
  kCutTypeImpliedBound = 23,   // "IBOU"
};

// The code of `tag`; kCutTypeNone for a tag outside the table or null.
CutTypeCode divbandb_cut_type_code(const char *tag);

// Offers the row sum coefs[k] x_cols[k] (sense 0 'E', < 0 'G', > 0 'L') rhs under `tag`.
//  - max_cuts: the caller's limit on *cut_count; at or above it the offer is refused.
//  - drop_tol: coefficients not above it in magnitude do not count (they still go to the pool
//    with the row; keep_small is handed to the pool for its own small-coefficient rule).
//  - row_residual: the caller's residual right-hand sides (one per model row) or null; given,
//    a cut in one integer column at the root becomes a bound change and the array follows when
//    the change fixes the column.
//  - counted: the offer counts toward counted_cuts and counted_cut_nnz and the cut gets
//    kCutFlagCounted.
// Below the root every stored cut holds only in the current node's subtree (cut_contract.h): it
// gets kCutFlagLocal and kCutFlagExcluded, is listed in ctx->cuts.local_cuts and gets an entry
// of the current node (node_bind_local_cut) that keeps it active in that subtree only; without a
// current node, or without room for the entry, it is refused.
// Returns 1 stored (*cut_count grew by one), 2 nothing to store (no counted coefficient, or a
// one-variable cut handled as a bound change, moved or not), -1 refused (the caller's or the
// relaxation's row limit, a column out of range, a failed bound change or storage failure).
int divbandb_add_cut(MipBnbContext *ctx, int max_cuts, int sense, double drop_tol, double rhs,
                     int nnz, const int *cols, const double *coefs, int *cut_count, int keep_small,
                     double *row_residual, int counted, const char *tag);

// Stores the row as a cut that holds only in the subtree of `node` (which need not be the
// current node: the cut is then left inactive until the search enters the subtree), as the
// cuts below the root are kept. Returns 1 stored, -1 refused (nothing counted in it, a column
// out of range, the row limit or storage failure).
int divbandb_add_subtree_cut(MipBnbContext *ctx, int node, int sense, double rhs, int nnz,
                             const int *cols, const double *coefs, const char *tag);

#endif
