// The splitting of quadratic rows: a row that the structure pass finds to be a quadratic
// polynomial becomes a linear form in its linear terms and in new variables, each defined by a
// row of its own. The variables linked by products fall into connected groups; a small dense
// group is diagonalised into a weighted sum of squares of new linear variables (by Cholesky when
// its matrix is definite, by its eigenvectors otherwise), any other group gets one product row
// per term, reusing a product row the constraints hold already.
#ifndef NLP_MOLECULE_SPLIT_H
#define NLP_MOLECULE_SPLIT_H

struct SolverModel;
struct InstructionList;

// Splits row `row` of list `list` (0 objective, 1 constraints). The structure pass runs on the
// row (with ZK_IPARAM_NLP_QUADCHK 1, which the caller sets); a row it does not find quadratic,
// or without a quadratic term, is left alone. New variables are continuous and free (squares
// bounded below by 0); new rows are equality constraints of kind 0 (linear) or 2 (squares and
// products). The row keeps a tail "- z" untouched, and takes the new linear form in place when
// it fits its code, else one new variable defined by a new row; a split row has kind 0 (linear)
// afterwards. Returns 0; 2015 for a list other
// than 0 or 1, or a row of 2 words or fewer whose form does not fit; 2001; the structure pass's
// or the eigenvalue routine's error. What was written before an error stays.
int molecule_split_quadratic_row(SolverModel *model, int list, int row);

// The variable w of the first equality row of `list` whose code is exactly EP_PUSH_VAR a,
// EP_PUSH_VAR b, EP_MULTIPLY, EP_PUSH_VAR w, EP_MINUS (a and b in either order), or -1.
int molecule_find_product_row(const InstructionList *list, int a, int b);

#endif
