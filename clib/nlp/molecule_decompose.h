// The expression decomposition: the model's own rows are rewritten in place so that each
// becomes a linear combination of the model's variables and auxiliary variables, every
// auxiliary defined by an equality row of its own that is linear, a square of one variable, a
// product of two, or one operation on single variables and numbers. Three passes run over the
// objective rows and then the constraint rows: constant folding (molecule_fold.h), degree
// reduction (molecule_degree.h) and the splitting of quadratic rows into squares and products
// (molecule_split.h). The convex relaxation runs it in place of its own walks when
// ZK_IPARAM_GOP_QUADMD is non-zero.
#ifndef NLP_MOLECULE_DECOMPOSE_H
#define NLP_MOLECULE_DECOMPOSE_H

struct SolverModel;

// Decomposes the rows and writes the grown-row lists of the model (obj_relaxed_rows and
// con_relaxed_rows): the ascending indices of the objective rows, and of the constraint rows
// that existed when the degree pass began, whose work appended constraint rows. The structure
// pass of the splitting runs with ZK_IPARAM_NLP_QUADCHK at 1; the parameter is put back on
// every way out. Returns 0; 2033 without instruction lists; 2001; 2015 or 2067 from a pass; an
// error of the interpreter or of the eigenvalue routine. After an error the rows written so far
// stay (the relaxation's transaction puts the model back) and the grown-row lists are as they
// were.
int molecule_decompose_rows(SolverModel *model);

#endif
