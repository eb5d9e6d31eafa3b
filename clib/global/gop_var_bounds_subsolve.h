// The bounds of a defined variable by a global sub-solve: the interpreter's interval mode -3 asks
// for a tighter range of an auxiliary variable of the global search's relaxation than interval
// arithmetic gives (nlp/interval_ops.h). The variable's defining expression, expanded down to the
// model's own variables, becomes a model of one row (the variable = its expression), and a nested
// run of the global search minimizes and maximizes the variable over the current bounds of the
// model's variable table.
//
// Only proven bounds are taken. A side's new bound is the nested run's best bound in that sense
// (its floor, never its incumbent, which may lie anywhere within the optimality gap), moved
// outward by what the run leaves unproven (the gap within which it closes boxes, ten optimality
// tolerances, and the feasibility tolerance), and only from a run that proved its optimum or
// stopped softly after its own search: a run that leaves its box open keeps the incoming bound.
// The answer always lies inside the interval passed in, so a call can only tighten it; an infinite
// bound is passed as +-1e30 (0 is a bound like any other).
#ifndef GLOBAL_GOP_VAR_BOUNDS_SUBSOLVE_H
#define GLOBAL_GOP_VAR_BOUNDS_SUBSOLVE_H

struct MipModelEdits;
struct SolverModel;

// Tightens [*lower, *upper], the current interval of variable v of `model`'s variable table, to
// the range of v's definition over the table's bounds (the bounds of every other variable; the
// interpreter's caller evaluates over them). v must be defined by an equality row
// "expression - v = 0" of the constraint list, and the list must name its first defined variable. A
// side with a bound beyond +-1e20 is not solved. The nested runs relax integrality, fix the
// variables that v's definition does not read, stop after 200 branches, start no nested runs of
// their own, print nothing and keep to what is left of `model`'s time limit (counted from its
// creation); their integer solves use `edits`. The model's lists, numbers and bounds are left as
// they were. Returns 0 with the tightened pair; 2015 for NULL pointers; 2015 (bounds 0 and 0) for a
// variable outside the table; 2015 (the interval as passed) when v has no definition row; 2015 with
// the crossed pair when the definition cannot reach the interval; 2017 when the time limit is spent
// before a solve; 2001; the code of a sub-solve that is not a soft stop (the bounds reached so
// far written).
int linearz_var_bounds_by_subsolve(SolverModel *model, int v, double *lower, double *upper,
                                   const MipModelEdits &edits);

#endif
