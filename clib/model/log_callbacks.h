// The routines through which the library reports lines to a model's log routine: the adaptor
// installed in a model's log slot while a user routine is set, and the forwarder that the
// barrier binding links to the barrier library's output streams.
#ifndef MODEL_LOG_CALLBACKS_H
#define MODEL_LOG_CALLBACKS_H

struct SolverModel;

// Calls the model's user log routine with (handle, text, user_data) in the callback query state
// of the model, the handle being the one model/routine_handle.h gives the model's routines, and
// returns its result; without a user routine returns callback_query_mode.
// query_state is 0 afterwards.
int model_log_adaptor(SolverModel *model, const char *text, void *user_data);
// Sends `text` to the log routine of `model` (a SolverModel given as the stream handle); does
// nothing when there is no model or no log routine.
void model_forward_log_line(void *model, const char *text);

#endif
