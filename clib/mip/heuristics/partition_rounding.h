// The rounding pass for models made of partition rows (equality rows of row class 3 or 15 over
// 0/1 columns that choose one member): the free 0/1 columns are ranked by their relaxation value
// and switched on greedily where no partition row is covered yet and no inequality row breaks;
// uncovered partition rows are repaired by swapping a switched column for partners that cover
// more rows, violated inequality rows by one-sided columns moved their harmless way, the
// remaining integer columns are rounded, and the point is polished and offered.
//
// It runs on the relaxation point the rounding driver hands it when that point has more hard
// general candidates than the driver's effort allows. It gives up at once on a model whose free
// integer columns are not all such 0/1 columns (the candidate test), and on every failure returns
// 0 with nothing offered. It writes the caller's work arrays and borrows work.row_mark and
// work.col_mark, which it leaves zero.
#ifndef MIP_PARTITION_ROUNDING_H
#define MIP_PARTITION_ROUNDING_H

struct MipBnbContext;

// A candidate of the pass: its column, its direction count (+k or -k: the number of its
// partition rows, negative when it enters them as its complement) and its score.
struct PartitionCandidate {
  int col;
  int direction;
  float score;
};

// The order of the candidates: score largest first, then direction count largest first.
bool bnbround_compare_score_desc(const PartitionCandidate &a, const PartitionCandidate &b);

// Rounds `point` (num_cols values, read only) with int_work (at least num_rows + 3 x the integer
// columns) and dbl_work (more than num_rows + 3 x num_cols). Returns 1 when its offer became the
// incumbent, else 0; *status receives the incumbent update's status (0 or its error).
int bnbround_candidate_list_pass(MipBnbContext *ctx, const double *point, int int_work_size,
                                 int dbl_work_size, int *int_work, double *dbl_work, int *status);

#endif
