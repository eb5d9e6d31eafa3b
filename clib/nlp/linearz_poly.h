// The univariate polynomial rewrite of the slot term writer. When a slot's leading terms form a
// polynomial of degree 2 or more in one variable x, it is written as a sum of shifted powers
// c (x + d)^k, or failing that from completed squares, so that interval evaluation and the convex
// relaxation bound it more tightly than a sum of separate powers.
#ifndef NLP_LINEARZ_POLY_H
#define NLP_LINEARZ_POLY_H

#include <cstdint>

#include "nlp/linearz_terms.h"

struct NumberTable;
struct NlpVarTable;

// Collects the terms from `start` on (up to `end`) that are products of pushes of one variable x
// and of numbers, with degree at least 1; the first other term ends the run. When the run has
// two terms or more and degree 2 or more, its polynomial is appended to `work` as postfix code
// of the same value, the collected terms' signs are set to plus, *rewritten is 1 and *next_term
// the term after the run; otherwise nothing is written, *rewritten is 0 and *next_term `start`.
// `vars` gives x's bounds: a completed square that would divide by a power of x is written only
// when x stays far enough from 0 over them (it has no value at 0, and near 0 it loses the
// polynomial's value); otherwise the plain sum of powers is written. New numbers are appended to
// `numbers`; `constants` is the constant block the special number codes read. Returns 0 or 2001
// (after a failure while writing, *rewritten is 1 and the code written so far stays).
int linearz_rewrite_univariate_poly(WorkCode *work, const TermCode *code, TermTable *terms,
                                    int32_t start, int32_t end, NumberTable *numbers,
                                    const double *constants, const NlpVarTable *vars,
                                    int *rewritten, int32_t *next_term);

#endif
