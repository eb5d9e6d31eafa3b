// The bookkeeping of the fixing heuristics, which change the integer bounds of the
// branch-and-bound data column by column: the consequences of fixing a binary through the rows
// whose structure makes them obvious, their undo, the first row a fixing breaks, counts of fixed
// columns and of fixings a point contradicts, the release of those fixings, the candidate order
// of the fixing steps, the basis capture and the push of integer bounds into the model. Every
// integer bound change is told to the row data first (bblpdata_int_lower_changed,
// bblpdata_int_upper_changed); only the release and the push touch the model. Nothing here
// allocates.
//
// Saved bounds (saved_lb, saved_ub; per integer index) are the bounds before the caller's
// fixings; a column is saved-binary when they are 0 and 1.
#ifndef MIP_FIXING_BOOKKEEPING_H
#define MIP_FIXING_BOOKKEEPING_H

struct BbObjectiveLimits;
struct MipBnbContext;
struct SubMipShape;
struct SolverModel;

// Propagates the fixing of binary `column` through its rows: a set-packing row (class 3, or 15
// reversed) whose side the value takes fixes the row's other integer columns off; a row of an
// odd binary forcing the others (class 6, or 26) does the same for its big-coefficient column
// (|a| > 1.5), and a small-coefficient column forces the row's first big one; a covering row
// (class 4, or 22 reversed) whose activity range is exactly 1 fixes its first free integer
// column. While a run of the fixing heuristics holds the implication graph
// (FixingImplicationsScope), every binary so fixed, `column` first, has its implications
// followed through it (bandb_collect_implications). Returns the number of further columns
// fixed, 0 when `column` is continuous, free or (with saved bounds) not saved-binary, or -1 on a
// conflict, with the fixings made so far in place.
int bnbheu_propagate_fixing(MipBnbContext *ctx, int column, const int *saved_lb,
                            const int *saved_ub);

// For the time of a run of the fixing heuristics, while BnbSettings::fixing_implications is on:
// the implication graph of the context's row classes at the current bounds (integer data, the
// model's bounds of the continuous columns), which bnbheu_propagate_fixing follows; gone again
// (no clique sides) when the scope ends. A graph that cannot be sized is left out: the
// propagation then reads the rows alone.
class FixingImplicationsScope {
 public:
  explicit FixingImplicationsScope(MipBnbContext *ctx);
  ~FixingImplicationsScope();
  FixingImplicationsScope(const FixingImplicationsScope &) = delete;
  FixingImplicationsScope &operator=(const FixingImplicationsScope &) = delete;

 private:
  MipBnbContext *ctx_;
};

// Takes back what the fixing of `column` at `value` implied in its set-packing and forcing rows:
// each partner fixed now and free in the saved bounds gets them back. `column` itself must have
// been freed again. Returns the number of partners restored.
int bnbheu_undo_row_implications(MipBnbContext *ctx, int column, int value, const int *saved_lb,
                                 const int *saved_ub);

// The first row of `column` whose activity bounds (tolerance (|rhs| + 1) x feas_tol) cannot meet
// its sense, as its complement ~row; 0 when none is. Quadratic and ignored rows are passed over;
// stale rows are recomputed first.
int bnbheu_find_violated_row(MipBnbContext *ctx, int column);

// Integer columns fixed now; with saved bounds, only those the saved bounds left free.
int bnbheu_count_fixed(const MipBnbContext *ctx, const int *saved_lb, const int *saved_ub);

// Integer columns free in the saved bounds whose value in `point` lies inside the saved bounds
// (within tol) and outside the current ones; 0 for a null point.
int bnbheu_count_point_conflicts(const MipBnbContext *ctx, const double *point, double tol,
                                 const int *saved_lb, const int *saved_ub);

// Gives the columns counted by bnbheu_count_point_conflicts their saved bounds back, in the
// integer data and in the model. Returns the number released, or -1 when the model refused a
// bound.
int bnbheu_release_point_conflicts(MipBnbContext *ctx, const double *point, double tol,
                                   const int *saved_lb, const int *saved_ub);

// One candidate of the fixing steps: its integer index and its key.
struct FixingCandidate {
  int index;
  float key;
};

// Orders the integer columns (int_index per column, -1 continuous) for the fixing steps: the
// front group first (basic columns with by_basis and statuses, else columns of |score| < 1e-6),
// each group by decreasing key; a key is |score| as a float, for a front column with a point
// the distance of its value to the nearest integer. `records` has room for every integer
// column. Writes the integer indices to order_out and the front group's size to *front_count;
// returns order_out.
int *bnbheu_order_candidates(int num_cols, const int *int_index, const double *scores,
                             const double *point, int *order_out, FixingCandidate *records,
                             int by_basis, const int *statuses, int *front_count);

// The basis of `model` (ZKgetBasis statuses). A convex quadratic model gives none (0, the arrays
// untouched); on a nonlinear model whose basis query fails the column statuses are built from
// the relaxation point and the bounds. Returns 0 or the query's error.
int bnbheu_get_basis(MipBnbContext *ctx, SolverModel *model, int *col_status, int *row_status);

// One pass of the bound tightening over every integer column of the branch-and-bound data, the
// objective kept within `objective` (as bblpdata_tighten_int_bounds reads it) and the model left
// alone. Returns -1 when a column's bounds cross, 1 when a bound changed, else 0; *fixed
// receives the number of columns it fixed.
int bnbheu_tighten_int_data(MipBnbContext *ctx, const BbObjectiveLimits &objective, int *fixed);

// Writes the integer bounds lb / ub (per integer index) into the model where they differ from
// the model's bounds (compared as integers). Returns 0 or 2015.
int bnbheu_push_int_bounds(MipBnbContext *ctx, const int *lb, const int *ub);

// The shape of a restricted sub-MIP's problem (submip_shape.h): the model's, with the integer
// bounds lb / ub written as bnbheu_push_int_bounds would write them into the model. False when
// the room cannot be had.
bool bnbheu_shape_with_int_bounds(const MipBnbContext *ctx, const int *lb, const int *ub,
                                  SubMipShape *shape);

#endif
