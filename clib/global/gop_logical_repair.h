// The repair of a relaxation point whose auxiliary variables of IF operations and comparisons
// disagree with their operands: before the search uses such a point as a candidate it moves
// the auxiliaries (and the variable operand of a comparison) so that each row the relaxation
// wrote for them holds at the point.
#ifndef GLOBAL_GOP_LOGICAL_REPAIR_H
#define GLOBAL_GOP_LOGICAL_REPAIR_H

struct SolverModel;

// Works on the rows `amodel` added beyond `omodel`'s constraint rows: first every row
// v = IF(c, L, M), whose condition c and value v follow the branch v lies at, then every row
// v = (P op Q) of one variable and one number, whose variable moves so that the comparison takes
// the truth value v lies at. Closeness uses ZK_DPARAM_GOP_WIDTOL relative above
// ZK_DPARAM_GOP_FLTTOL. Returns 0.
int gopbbman_repair_logical_point(const SolverModel *omodel, SolverModel *amodel, double *x);

#endif
