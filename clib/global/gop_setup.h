// The set-up of the global branch and bound, the first phase of every call: it fixes the values
// the whole search works with (a copy of the global settings, the tolerances and limits derived
// from them, the feature switches), prepares the input model (instruction lists, solution
// records, time limit, the settings its sub-solves inherit), solves a model without nonlinear
// rows at once, opens the debug log and announces the search.
//
// Whatever the set-up changes on the input model it saves first, and gopbbman_setup_restore
// gives it back: the search's exit calls it on every path, errors included, so a model that is
// not a throw-away copy keeps its caller's settings. Only the model's entry count
// (gop_sequence_no) stays raised: it numbers the debug files of the calls on the model.
#ifndef GLOBAL_GOP_SETUP_H
#define GLOBAL_GOP_SETUP_H

#include <cstddef>
#include <cstdint>

#include "global/gop_setup_values.h"

struct GopSearchState;
struct SolverModel;

// The set-up of a call on `st->Imodel` (the frame sets it and `st->edits`). *status (may be
// NULL) receives the status of a model solved by a shortcut. *shortcut := 1 when a model without
// nonlinear rows and quadratic terms was solved by the continuous dispatch or the integer solve:
// the search returns the code at once, with the model's internal-use mark and entry count
// untouched and nothing to give back. Otherwise *shortcut := 0, and a nonzero code (2033 when no
// instruction lists can be made, 2001, the code of the conversion to instruction lists or of a
// parameter call) sends the search to its exit; 0 goes on to the GOP presolve. The root box, the
// debug log and the model's solution records the set-up makes belong to the state from then on.
int gopbbman_setup(GopSearchState *st, int *status, int *shortcut);

// Gives back to the input model what the set-up changed (the settings its sub-solves inherited,
// the reformulation mode, the delta tolerance, the solver time limit and the internal-use mark,
// as it was at entry: a recursive call leaves its caller's mark set). Does nothing when nothing
// is held, so it may be called more than once. Returns 0, or the code of giving back the
// automatic derivative setting (whose change installs routines); every other value is back then
// too.
int gopbbman_setup_restore(GopSearchState *st);

// The steps of the set-up, for the search's phases and the tests.

// Copies the model's global settings.
void gopbbman_take_snapshot(const SolverModel *model, GopSnapshot *snap);

// The NLP iteration cap of the local solves of a model with `cols` columns whose NLP iteration
// limit is `nlp_itrlmt`: that limit, lowered to 100 per column and at most 1000.
double gopbbman_nlp_iteration_cap(double nlp_itrlmt, int cols);

// The derived values of a model with `cols` columns and `rows` rows whose NLP iteration limit
// is `nlp_itrlmt`; the sense factor is 1 (gopbbman_sense_factor gives the model's).
GopDerived gopbbman_derive_values(const GopSnapshot &snap, double nlp_itrlmt, int cols, int rows);

// -1 when the objective row of the instruction lists is a maximization ('G'), else 1; without
// instruction lists the model's objective sense.
double gopbbman_sense_factor(const SolverModel *model);

// The feature switches of the snapshot.
GopSwitches gopbbman_decode_switches(const GopSnapshot &snap);

// Clears the search counters of the model's solution records that exist: the six iteration
// counters of the LP record (its error row becomes "unknown"), the iteration and LU counters of
// the MIP record, and the counts, iterations, boxes, depth and times of the global record (the
// times of the first and best solution become 1e30).
void gopbbman_reset_solution_counters(SolverModel *model);

// The debug log's name for search mode `opt_model_mode` and entry `sequence_no` into `name`
// (`size` bytes): "gopopt_%d.log", "gopubn0_%d.log" or "gopubn1_%d.log" by the core level's bit
// value 2, "gopred_%d.log", "gopeqn_%d.log".
void gopbbman_debug_log_name(char *name, size_t size, int opt_model_mode, int corelevel,
                             int sequence_no);

#endif  // GLOBAL_GOP_SETUP_H
