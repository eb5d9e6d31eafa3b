// What the loaders and modifiers of a model's quadratic terms, cones, sets and semicontinuous
// variables tell the rest of the model once its structure has changed: the continuous solution
// no longer answers for the model and is resized to it, the integer solution goes (outside a MIP
// search, which keeps its own incumbent), and solver work kept for warm starts is released. The
// single steps are those of the change protocol (change_protocol.h); these are the combinations
// the structure changes share. None of them changes the model's status word. Beside them, the
// checks and the storage step that the member lists of cones and sets share.
#ifndef MODEL_STRUCTURE_CHANGE_H
#define MODEL_STRUCTURE_CHANGE_H

#include <cstdint>

struct SolverModel;

// Marks the continuous solution (when there is one) as belonging to changed data: model status
// 14, primal status 12 unless it is 13, method 0, and resizes it to the model's dimensions.
// Returns 0 or the resize's error.
int structure_mark_lp_solution(SolverModel *model);
// The closing steps of a successful structure load: the one above, the integer solution dropped
// (change_drop_mip_result), ZKfreeSolverMemory, then `report` (the statistics section of the kind).
// Returns the first error, else the report's result.
int structure_changed_tail(SolverModel *model, int (*report)(SolverModel *));
// The steps after structures were added to a model: the continuous solution marked and resized
// (structure_mark_lp_solution), the integer solution dropped, ZKfreeSolverMemory, and the
// statistics marked stale. Returns 0 or the resize's error.
int structure_grown(SolverModel *model);
// The steps after existing structures changed in place (members replaced, bounds changed, some
// deleted): the data marked changed with the basis kept (change_mark_data_keep_basis), the
// integer solution dropped and the derived models dropped.
void structure_changed_in_place(SolverModel *model);
// Refuses member lists whose first begin is negative (2048), which would address entries
// before the caller's array; decreasing begins show as a member count below the minimum of
// their kind. Returns 0 or 2048.
int structure_check_first_begin(const int *begins);

// Member lists kept in ranges of one slot array: list k owns the slots begin[k] .. begin[k+1] - 1
// of *slots, which has room for *capacity; the slots from begin[num] on are free.
struct MemberRanges {
  int32_t **slots;
  int32_t *capacity;
  int32_t *begin;  // num + 1
  int32_t num;
};
// Makes the range of list `index` at least `count` slots long: the missing slots come from the
// free room at the end (the array grown to `grown` slots first when that room is short), and the
// later lists move up. Returns 0, or 2001 with nothing moved.
int structure_widen_range(const MemberRanges &r, int32_t index, int32_t count, int64_t grown);

#endif
