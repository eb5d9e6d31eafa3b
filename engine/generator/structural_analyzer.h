// STRANL, the structural analyzer: the first stage of generating a model. It runs the model's
// expressions through the statement executor's structural mode, pass after pass, until every
// scalar row is defined, and finds the fixed variables: those that an equality row determines
// once the variables fixed before them are known. It solves them (SECSLV), marks them fixed
// (status 4) and leaves the generator the orders COLORDER/COLPOS and ROWORDER/ROWPOS of ANABLK,
// whose first GENOFFSET positions hold the fixed variables and the rows that fix them, pair by
// pair.
//
// The fixed variables come from a matching of variables to equality rows (TRNREC), the
// block-triangular order of the dependency graph between the matched pairs (BTFORD), moved so
// that the pairs that can be solved one after another come first (SNGMOV), and a walk over that
// order that accepts a pair once every other variable of its row is accepted.
#ifndef ENGINE_GENERATOR_STRUCTURAL_ANALYZER_H
#define ENGINE_GENERATOR_STRUCTURAL_ANALYZER_H

#include <cstdint>

#include "engine/core/tpo_model.h"
#include "engine/core/tpotype.h"

// Statuses of STRANL. A run error s of the statement executor becomes s + 2 (s up to 36) or s + 5
// (s above 36).
enum AnalysisStatus : int32_t {
  kAnalysisDone = 0,
  kAnalysisNoMemory = 1,    // MSGINT(1): kMemory... below
  kAnalysisIllDefined = 2,  // MSGINT(1..3): the unfinished expression, its row name, position
  kAnalysisInterrupted = 12,
  // An internal error, as the executor's illegal-code error 14 would give: a run error that is
  // not a positive number, a submodel number outside the model (MSGINT(1)) or a malformed graph.
  kAnalysisInternal = 16,
  kAnalysisTimeLimit = 34,
  kAnalysisIterationLimit = 35,
  kAnalysisSolveFailed = 39,  // MSGINT(1..3): row, variable, evaluations with a domain error
  kAnalysisRoundAgain = 40,   // an expression asked for another round in the final round
  kAnalysisApproximate = 41,  // done, but NNONUNIQ pairs were solved only approximately
  // MSGINT(1..2): a row that leaves its fixed integer variable no integer value, so the model has
  // no feasible point (negative: clear of the statuses that carry run errors).
  kAnalysisIntegerInfeasible = -2,
};
// What ran out of memory (MSGINT(1) with kAnalysisNoMemory); 0 for the blocks of the start.
enum AnalysisMemoryPart : int32_t {
  kMemoryLists = 3,     // the pair lists after the matching
  kMemoryGraph = 4,     // the dependency graph
  kMemoryOrdering = 5,  // the ordering work and the orders
};

// The block of the per-row integer family that holds each row's variable count for the
// matching: the number of its variables for an equality, 0 for any other row.
inline constexpr RowIntBlock kRowEqualityVars = kRowInt7;

// Analyses the whole model (*count below 1: every expression but those of the submodels) or the
// expressions of the *count submodels listed in submodels[0..*count-1]. May be called once the
// model is compiled; the rows, GENOFFSET, the orders and the fixed variables' values and statuses
// stay for the generator.
void STRANL(WORKAREA *work, TPOTYPE *tpo, const int32_t *count, const int32_t *submodels,
            int32_t *status);

// The matching of variables (columns 1..*n) to equality rows (1..*m, the row numbers in
// rows[1..*m]); row i's variables are columns[row_start[i]] .. columns[row_start[i] +
// row_length[i] - 1]. Out: assignment[j] the row matched to variable j (0 none), *matched their
// count. links, lookahead and scans are work arrays of *m entries, visits of *n (all one-based).
// In linear reduction mode a pair is eligible only when SYMROW calls the row linear in the
// variable; *undecided is set to 1 when SYMROW could not tell for some pair. A user interrupt
// seen while it runs sets *interrupted to 1 and *matched to 0.
void TRNREC(WORKAREA *work, TPOTYPE *tpo, const int32_t *n, const int32_t *m, const int32_t *rows,
            const int32_t *columns, const int32_t *row_start, const int32_t *row_length,
            int32_t *assignment, int32_t *matched, int32_t *links, int32_t *lookahead,
            int32_t *visits, int32_t *scans, int32_t *undecided, int32_t *interrupted);

// Reorders BTFORD's block-triangular order (order[1..*n], block_start[1..*blocks]) of the graph
// of *n nodes (node i's neighbours columns[node_first[i]] .. columns[node_last[i]]): single nodes
// that depend on no block of two or more nodes, directly or through other single nodes, come
// first, then the blocks of two or more nodes with everything they need, then the single nodes
// that only depend on them. Each block of the result still comes after the blocks it depends on.
// work1..work3 are work arrays of *n entries (one-based).
void SNGMOV(const int32_t *n, const int32_t *columns, const int32_t *node_first,
            const int32_t *node_last, const int32_t *blocks, int32_t *order, int32_t *block_start,
            int32_t *work1, int32_t *work2, int32_t *work3);

#endif
