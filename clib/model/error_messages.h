// The text of an error code, for the library's own callers: the work of ZKgetErrorMessage
// without the exported boundary. An environment that is not valid gives the built-in texts.
// Returns 0, 2010 for a NULL buffer, or the code's lookup error.
#ifndef MODEL_ERROR_MESSAGES_H
#define MODEL_ERROR_MESSAGES_H

struct SolverEnv;

int model_error_message(SolverEnv *env, int code, char *message);

#endif
