// The stage deduction of a multistage stochastic model: the stages a user left unknown for rows
// and columns, completed from the rows' columns and the stochastic parameters their code uses.
#ifndef NLP_MOLECULE_STAGES_H
#define NLP_MOLECULE_STAGES_H

#include <vector>

struct SolverModel;

// The column-row incidence of the model's coefficient pattern in both directions: column k's
// rows are colRows[colStart[k] .. colStart[k + 1]), row i's columns (in increasing order)
// rowCols[rowStart[i] .. rowStart[i + 1]). Columns of length 0 or less contribute none.
struct StageIncidence {
  std::vector<int> colStart, colRows, rowStart, rowCols;
};
void molecule_stage_incidence(const SolverModel *model, StageIncidence *inc);

// Completes conStages (m entries) and varStages (n entries), where a negative entry is unknown,
// to stages 0 .. nStages - 1: a row lies no earlier than its columns and the stochastic
// parameters its code pushes, a column used by a row rises to that row's stage, an equality row
// with one undecided column passes its stage to it, and what stays undecided takes the last
// stage. Given stages never change. stocParStages holds numStocPars stages, indexed by the
// operand of EP_PUSH_SVAR. Returns 0; 2010 for a null model or stage array, or a null
// stocParStages when a row pushes a parameter; 2362 for nStages <= 0; 2334 for a given stage (or
// a pushed parameter's stage) from nStages on; 2317 for a pushed parameter from numStocPars on.
int molecule_deduce_stages(SolverModel *model, int nStages, int *conStages, int *varStages,
                           const int *stocParStages, int numStocPars);

#endif
