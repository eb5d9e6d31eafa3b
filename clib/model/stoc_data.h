// The stochastic extension of a model (model/stoc_record.h): its creation, its release and the
// small lists the stochastic code keeps in it.
#ifndef MODEL_STOC_DATA_H
#define MODEL_STOC_DATA_H

struct SolverModel;
struct StocData;
struct IndexValueList;

// Replaces the model's stochastic data by a new record with the default settings; the record
// before is released first. Returns 0, or 2001 with the model left without stochastic data.
int spex_create_stoc_data(SolverModel *model);
// A new record for `model` with the default settings, not hung on it (a derived record). Null
// with *error 2001 when it cannot be made; *error 0 otherwise.
StocData *spex_new_stoc_data(SolverModel *model, int *error);
// Releases a record with everything it owns (the stage-ordered core copy among it) and clears
// the pointer; null is allowed.
void spex_free_stoc_data(StocData **data);
// The results of the last stochastic solve back to "none": status 12, stop scenario -5, the
// objective and its companions 1e30, no node solution of a decomposition and the short summary
// of block Benders decomposition no longer asked for. Returns 0, or 2010 for a record without
// owner model.
int spex_reset_results(StocData *data);
// The default log function of a record: the line goes to the owner model's log routine.
void spex_log_forward(StocData *data, const char *text, void *user);

// Writes a log line through the record's log function when it has one and its print level
// (ZK_IPARAM_STOC_PRINT_LEVEL) is at least `threshold`; the line is cut at 255 characters.
void spex_log(StocData *data, int threshold, const char *format, ...)
    __attribute__((format(printf, 3, 4)));
// Seconds of processor time of the process.
double spex_clock_seconds();
// Takes a working model the stochastic code made out of its environment's list of models: the
// record that keeps it owns it and frees it with spex_free_work_model, whatever the
// environment's deletion order.
void spex_detach_work_model(SolverModel *model);
// Frees a detached working model and clears the pointer; null is allowed.
void spex_free_work_model(SolverModel **model);

// Takes a deterministic equivalent out of the cache of the record that built it (nothing for
// another model), so that the record never hands out a model deleted or cleared.
void spex_detach_deteq_model(SolverModel *model);
// Frees the name tables of the model's stochastic data (the model's stage-name table among
// them) and clears them; nothing without stochastic data.
void ZKfreeStocHashMemory(SolverModel *model);
// Frees the model's stochastic data, its derived record first, and empties both fields.
void ZKfreeStocMemory(SolverModel *model);

// A list with room for `capacity` pairs, count 0 and zeroed arrays; capacity 0 (or less) gives
// null with *error 0. On 2001 the partly made list is still returned.
IndexValueList *spex_intlist_create(int capacity, int *error);
// Count 0 (a null list is ignored).
void spex_intlist_clear(IndexValueList *list);
// Capacity > 0: count 0 and both arrays made or resized to it (2001 on failure, the capacity
// left as it was); capacity 0 (or less): the list is freed and the pointer cleared. Returns 0.
int spex_intlist_resize(IndexValueList **list, int capacity);
// Frees both arrays and the list and clears the pointer; null is allowed.
void spex_free_array_pair(IndexValueList **list);

#endif
