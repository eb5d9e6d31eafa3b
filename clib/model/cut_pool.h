// The cut pool a model keeps beside its rows: the cuts that the integer solve derives, each one
// linear row (sparse coefficients, a sense, a right-hand side) with a few per-cut attributes.
// The pool belongs to the model; every operation takes the model first and reaches the pool
// through it. The per-cut attributes are parallel arrays beside one row-wise coefficient matrix,
// so that a pass over all cuts touches only the bytes it needs.
//
// Cut indices are zero-based positions in the pool. List operations skip an index outside
// 0 .. count - 1; single-cut operations answer with the stated default. An operation on a model
// without a pool does nothing and returns 0. Error codes: 2001 out of memory, 2024 value out of
// range.
//
// The operations that change the number of cuts or their coefficients (add, delete, replace,
// rewrite, extend, set coefficient) are called only while the pool is detached from the model's
// rows; an edit of an attached pool would write entries the column lengths already count, so it
// asserts in debug builds and changes nothing in release builds. Every change that is not
// carried into the stored cut rows clears the model's cut_pool_in_sync, and the next attach
// rebuilds those rows.
#ifndef MODEL_CUT_POOL_H
#define MODEL_CUT_POOL_H

#include <cstdint>

struct SolverModel;
struct SparseMatrix;

// Bits of CutPool::flags.
enum CutFlagBits : uint8_t {
  kCutFlagDisaggregation = 0x02,  // disaggregation cut of the structure passes
  kCutFlagLocal = 0x04,           // holds only in the subtree of the node that made it
  kCutFlagExcluded = 0x08,        // takes no part in the pool's passes (branching cuts)
  kCutFlagCounted = 0x10,         // counted in the cut statistics
  kCutFlagClique = 0x20,          // clique cut
  kCutFlagBinaryOnly = 0x40,      // every counted coefficient lies on a binary column
  kCutFlagPinned = 0x80,          // no pass of the pool lists, folds or strengthens the cut
};

// Sense of a cut that the next compaction removes.
constexpr char kCutSenseRemoved = 'N';
// Stands for "no known bound" in slack_bound.
constexpr double kCutNoSlackBound = 1e30;
// Coefficients whose magnitude is not above this are left out of an added cut.
constexpr double kCutZeroTolerance = 1e-10;

// Told of every deletion of cuts, after the compaction: old cut i is now cut moved_to[i], or -1
// when it was deleted (old_count entries). The owner keeps its remembered cut positions in step.
using CutRenumberHook = void (*)(void *owner, const int32_t *moved_to, int32_t old_count);

struct CutPool {
  SparseMatrix *rows;          // cut i is vector i; null until the first reservation
  int32_t *column_cut_counts;  // per model column, the cut entries the last attach rebuild counted
  char *sense;                 // 'E', 'G', 'L'; 'N' marks a cut the next compaction removes
  double *rhs;
  double *slack_bound;   // upper bound on the slack over the column bounds; 1e30 none
  double *max_abs_coef;  // largest |coefficient| (an upper bound after a one-coefficient edit)
  int8_t *status;        // 0 inactive (a free row of the relaxation), 1 active
  uint8_t *flags;        // CutFlagBits
  uint8_t *type_code;    // the family of the cut's tag
  int32_t *age;          // consecutive solves in which the active cut's slack was basic
  int32_t count;
  int32_t capacity;  // entries allocated in every per-cut array
  int32_t column_cut_counts_size;
  int32_t *change_list;  // queue of (model row, row type) changes for the relaxation
  int32_t change_capacity;
  CutRenumberHook renumber;  // null: nobody remembers cut positions
  void *renumber_owner;
};

// A new zero-filled pool, or NULL when out of memory; a new model gets one.
CutPool *cutpool_alloc();
// Frees a pool record with everything it holds and empties the pointer; nothing else of the
// model is touched, so a model being cleared does not pay for compacting arrays it is about to
// free.
void cutpool_free(CutPool **pool);
// Frees the model's cut pool, empties its field and compacts the model (ZKcompressModel), giving
// back the room the cut rows took. A model without a pool only gets the compaction; a null model
// is ignored.
void ZKfreeCutpool(SolverModel *model);

// Room for `extra_cuts` more cuts and `extra_nonzeros` more coefficients; creates the pool when
// the model has none. 0 or 2001.
int cutpool_reserve_cuts(SolverModel *model, int extra_cuts, int extra_nonzeros);
// Grows the coefficient room by 10 (k - free) + 1000 when at most k + 1 entries are free.
void cutpool_reserve_nonzeros(SolverModel *model, int k);
// Shrinks the coefficient room to the used count + 1000 and the per-cut room to count + 100.
// 0, or 2001 when the age array cannot be shrunk (other arrays keep their size on failure).
int cutpool_trim(SolverModel *model);
// Frees the coefficient matrix alone.
void cutpool_free_rows(SolverModel *model);

// Appends n cuts as one batch: cut j has the entries begin[j] .. begin[j + 1] - 1 of
// `coefficients` and `columns`. `status` may be null (every cut active); a negative entry also
// means active. Coefficients not above kCutZeroTolerance in magnitude are left out unless
// `keep_small` is non-zero. 0, 2001, or an error of resizing the model's continuous solution.
int cutpool_add_cuts(SolverModel *model, int n, const int8_t *status, const char *sense,
                     const int *begin, const double *coefficients, const int *columns,
                     const double *rhs, int keep_small);

// The number of cuts in *count and, when `status` is not null, a copy of every status byte.
int cutpool_get_status(SolverModel *model, int *count, int8_t *status);
// Cut i through pointers into the pool's storage, valid until the pool next changes. Every output
// may be null. Out of range: only the length is written, with 0.
void cutpool_get_cut(SolverModel *model, int i, int8_t *status, char *sense, uint8_t *type_code,
                     int *length, int **columns, double **coefficients, double *rhs);
// Cut i copied into the caller's arrays; every output may be null. The length is 0 out of range.
int cutpool_copy_cut(SolverModel *model, int i, int8_t *status, uint8_t *flags, uint8_t *type_code,
                     char *sense, int *length, int *columns, double *coefficients, double *rhs);
// Output entry k receives the value of listed cut k; entries of indices out of range are left.
void cutpool_get_senses(SolverModel *model, int n, const int *index, char *out);
void cutpool_get_rhs(SolverModel *model, int n, const int *index, double *out);
void cutpool_get_flags(SolverModel *model, int n, const int *index, uint8_t *out);
// 1e30 when there is no pool or i is out of range.
double cutpool_get_slack_bound(SolverModel *model, int i);
// 1 when there is no pool or i is out of range.
double cutpool_get_max_coef(SolverModel *model, int i);

// ORs byte k into the flags of listed cut k / clears the bits of byte k / sets the type code.
void cutpool_set_flags(SolverModel *model, int n, const int *index, const uint8_t *bits);
void cutpool_clear_flags(SolverModel *model, int n, const int *index, const uint8_t *bits);
void cutpool_set_types(SolverModel *model, int n, const int *index, const uint8_t *types);
void cutpool_pin_cut(SolverModel *model, int i);

// Sets the coefficient of cut i in `column`; 0, or 2024 when the cut has no entry there. A value
// of 0 stays in place as a zero entry (the relaxation skips it) until the next compaction.
int cutpool_set_coef(SolverModel *model, int i, int column, double value);
// Overwrites cut i with a row not longer than its current vector (the rest of the vector keeps
// its columns with coefficient 0). 1 replaced; 0 no pool, out of range or too long.
int cutpool_replace_cut(SolverModel *model, int i, int length, double rhs, const int *columns,
                        const double *coefficients, char sense, uint8_t type_code);
// New coefficients on the cut's own pattern; `work` has one entry per model column and is
// overwritten. 0, or 2024 (cut unchanged) when a new column is not a column of the cut or
// appears twice.
int cutpool_rewrite_cut(SolverModel *model, int i, char sense, double rhs, int n,
                        const int *columns, const double *coefficients, int *work);
// max_abs_coef over the entries with a non-negative column and a non-zero value, after a caller
// changed coefficients in place through cutpool_get_cut.
void cutpool_recompute_max_coef(SolverModel *model, int i);
// Appends max(extra[i], 0) empty entries (column 0, coefficient 0) to every cut i. 0 or 2001.
int cutpool_extend_rows(SolverModel *model, const int *extra);
// Slack bounds of the cuts from `first` on over the given column bounds.
void cutpool_update_slack_bounds(SolverModel *model, int first, const double *lower,
                                 const double *upper);
// Removes the listed cuts (and every cut whose sense already was 'N'), keeping the order and the
// attributes of the others and their rows' statuses in the stored basis, tells the renumbering hook
// where every cut went and frees the model's solver memory. 0, or 2001 (nothing deleted) when the
// hook's map cannot be allocated.
int cutpool_delete_cuts(SolverModel *model, int n, const int *index);
// Installs the hook that every deletion calls (null `hook`: none). Whoever remembers positions of
// cuts between calls installs it, so that no deletion leaves a position naming another cut;
// without a pool nothing happens.
void cutpool_set_renumber_hook(SolverModel *model, CutRenumberHook hook, void *owner);

// ---- The cuts as rows of the model's relaxation ---------------------------------------------
//
// While attached, row m + k of the model is cut k (m the detached row count): of the cut's
// sense when active, a free row 'N' when inactive; column j holds its cut entries after its own.
// The operations below other than the attach are called while the pool is detached, and the
// rows they name are those of the attached layout.

// Lends the cuts to the model as rows when the model's cut_rows_flag is set, the pool holds cuts
// and they are not lent already. Stale stored rows are rebuilt first (the solver memory is
// freed); with current rows only the row count, column lengths and nonzero count rise, and the
// simplex work survives. 0, or 2001 (or the model routine's error) with nothing attached.
int cutpool_attach_rows(SolverModel *model);
// Takes the cut rows out of the row count, column lengths and nonzero count again; the stored
// rows stay in the room for the next attach.
void cutpool_detach_rows(SolverModel *model);
// The cut entries of column j of a detached model (rebuilding stale stored rows first, whatever
// the cut_rows_flag): their count and pointers to their rows (m + k) and values. 0 or an error.
int cutpool_get_column_entries(SolverModel *model, int j, int *count, int **rows, double **values);
// Inactive listed cuts become active with age 0 and their rows take the cut's sense; a status
// above 1 becomes 1. 0.
int cutpool_activate_cuts(SolverModel *model, int n, const int *index);
// Active listed cuts become inactive with age 0 and their rows free rows. 0.
int cutpool_deactivate_cuts(SolverModel *model, int n, const int *index);
// New senses; the rows of active cuts follow (an inactive cut's row stays free). 0.
int cutpool_set_senses(SolverModel *model, int n, const int *index, const char *senses);
// New right-hand sides (slack bound 1e30, age 0), carried into current stored rows. 0.
int cutpool_set_rhs(SolverModel *model, int n, const int *index, const double *values);
// After a node's basis is loaded, with `row_status` over the rows and cut rows of that basis
// (>= 0 basic): an inactive cut whose row was binding becomes active; an active cut whose row is
// basic becomes inactive when keep_active is 0, its age has reached `age_limit` and it has at
// least `min_length` entries. Cuts flagged excluded are left alone. Returns the activations.
int cutpool_update_active_cuts(SolverModel *model, const int *row_status, int age_limit,
                               int keep_active, int min_length);
// After a relaxation solve: an active cut whose row is binding (status < 0) gets age 0, any
// other active cut one more. Without row statuses nothing changes.
void cutpool_age_active_cuts(SolverModel *model, const int *row_status);
// Every cut's age back to 0.
void cutpool_reset_ages(SolverModel *model);

// ---- Selection passes over the pool ------------------------------------------------------
//
// Each pass visits the cuts in index order against the point x (one value per column), writes at
// most `max` entries to its list, stops when the list is full, stores the number found in
// *count and returns 1 when it found any, else 0. The violation of cut k is (a x - rhs) / D for
// an 'L' cut and (rhs - a x) / D otherwise (> 0 violated); D is max(1, largest |a| summed) for
// the violated-cut pass and max(1, |rhs|, largest |a| summed) for the others. A cut's row is
// "basic" or "binding" by the row status of row m + k in the model's stored basis.
//
// Folding: at node depth 0 the violated-cut and slack-cut passes move the terms of columns whose
// bounds are equal into the cut's right-hand side (the coefficient becomes 0; the stored rows
// become stale); the bounds given must then be the root's, which hold in the whole tree. At a
// greater depth such a column counts at its bound for the violation and the cut is left as it
// is. Pinned cuts are never folded.

// A cut of the slack-cut pass with the magnitude of its (negative) violation.
struct CutSlack {
  int cut;
  double slack;
};

// Inactive cuts (not excluded) violated by more than `tolerance` and shorter than
// `length_limit` (negative: no limit), or violated by more than max(tolerance, 0.0055625).
int cutpool_find_violated_cuts(SolverModel *model, const double *x, const double *lower,
                               const double *upper, int node_depth, int *list, int *count, int max,
                               double tolerance, int length_limit);
// 1 when cut i is not binding: v < -min(tolerance_a, 1e-4), or v <= -tolerance_b with its row
// basic. 0 for an inactive cut unless `include_inactive`, an excluded or pinned cut, an 'E' cut,
// or a cut whose row is binding in the stored basis.
int cutpool_cut_is_loose(SolverModel *model, const double *x, int i, int include_inactive,
                         double tolerance_a, double tolerance_b);
// Active slack cuts with the magnitude of their slack: v < -min(tolerance, 1e-4), or
// (v < -tolerance or a clique cut) with a basic row. Cuts shorter than `min_length` are skipped
// unless they are clique or implied-bound cuts; excluded, pinned, 'E' and binding cuts too.
int cutpool_find_slack_cuts(SolverModel *model, const double *x, const double *lower,
                            const double *upper, int node_depth, CutSlack *pairs, int *count,
                            int max, double tolerance, int min_length);
// Inactive counted cuts of at least `min_length` entries (not excluded, pinned or 'E') with
// v < -tolerance.
int cutpool_find_slack_counted_cuts(SolverModel *model, int *list, int *count, int max,
                                    int min_length, const double *x, double tolerance);
// Old or slack cuts. Cuts before max(first, 0), only when age_limit > 0: those older than the
// limit, active ones outright and inactive ones when v <= -tolerance. Cuts from there on: active
// ones longer than `long_length`, others when v < -tolerance. Active cuts count only with a
// basic row; short, excluded, pinned and 'E' cuts are skipped.
int cutpool_find_weak_cuts(SolverModel *model, int first, int *list, int *count, int max,
                           int min_length, int long_length, int age_limit, const double *x,
                           double tolerance);
// Cuts of one type code: with mode above 0 every inactive one at once; otherwise those with
// v <= -tolerance, or active with a basic row and v <= 1e-7. With mode at most 1 an active cut
// without a basic row is skipped; excluded, pinned and 'E' cuts always.
int cutpool_find_cuts_of_type(SolverModel *model, int *list, int *count, int max, int mode,
                              const double *x, double tolerance, uint8_t type_code);
// In the last `last_n` cuts except `keep_cut`: removes zero coefficients and folds the terms of
// columns whose bounds are equal into the right-hand side (kept in an active cut when the column
// is basic by `col_status`, >= 0 basic). The bounds must hold in the whole tree. Frees the
// solver memory when entries went; returns 1 when any entry was removed.
int cutpool_remove_fixed_columns(SolverModel *model, int last_n, const double *lower,
                                 const double *upper, const int *col_status, int keep_cut);

#endif
