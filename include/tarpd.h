/*
 * tarpd.h: the public C interface of the callable modelling library libtarpd64_12.
 *
 * A program runs command scripts of the modelling system through this library, without the
 * graphical program: it creates an environment (one engine), may register addresses of its own
 * memory as numbered pointers that a script reads and writes, may register a progress callback
 * and an error callback, may divert the engine's output to a log file, and hands a whole command
 * script over as one string. Whatever the engine prints goes to the process's standard output,
 * or to the log file while one is open.
 *
 * Every operation returns one of the TPO_... result codes below unless it says otherwise.
 * Texts are NUL-terminated. An environment is used by one thread at a time; the library takes no
 * locks and keeps no state outside its environments. Every operation clears the floating-point
 * exception flags before it returns, so that flags raised inside the engine do not reach the
 * caller (ZKgetCallbackVarPrimalTpo excepted).
 */
#ifndef TARPD_H
#define TARPD_H

#ifdef __cplusplus
extern "C" {
#endif

#if defined(__GNUC__)
#define TARPD_API __attribute__((visibility("default")))
#else
#define TARPD_API
#endif

/* ---- Handles and callbacks --------------------------------------------------------------- */

/* One environment: an engine with its parameters, pointers, callbacks and log file. Callers hold
 * it only through pointers. */
typedef struct TpoEnv TpoEnv;

/* Progress callback: called while a script generates or solves a model. The second argument is
 * always 0. A non-zero result asks the engine to interrupt the run. */
typedef int (*solverCallbackFn)(TpoEnv *env, int reserved, void *user_data);

/* Error callback: called once for every engine message that a script raises, with the message
 * number as shown and its lines, each ending in CR LF, the last one a single blank (" \r\n").
 * Its result is not used. */
typedef int (*errorCallbackFn)(TpoEnv *env, void *user_data, int message, const char *text);

/* ---- Result codes ------------------------------------------------------------------------ */

/* Codes are never renumbered or reused. */
#define TPO_OK 0
#define TPO_ERR_NO_MEMORY 1     /* out of memory, or the engine did not run the script */
#define TPO_ERR_LOG_FILE 2      /* the log file did not open */
#define TPO_ERR_NULL_ARGUMENT 3 /* a required argument is null */
#define TPO_ERR_UNKNOWN_CODE 4  /* unknown information code */
#define TPO_ERR_NO_VALUE 5      /* value not available (not reported yet, or no solution) */
#define TPO_ERR_UNKNOWN_NAME 8  /* unknown variable or attribute name */
#define TPO_ERR_BUSY 9          /* the environment is running a script (called from a callback) */

/* ---- Callback information codes ---------------------------------------------------------- */

/* Codes 0 to 8 deliver an int, codes 9 to 12 a double. */
#define TPO_INFO_NUM_VARS 0        /* variables of the generated model */
#define TPO_INFO_NUM_INT_VARS 1    /* integer variables */
#define TPO_INFO_NUM_NL_VARS 2     /* nonlinear variables */
#define TPO_INFO_NUM_CONS 3        /* constraints */
#define TPO_INFO_NUM_NL_CONS 4     /* nonlinear constraints */
#define TPO_INFO_NUM_NONZEROS 5    /* nonzeros */
#define TPO_INFO_NUM_NL_NONZEROS 6 /* nonlinear nonzeros */
#define TPO_INFO_ITERATIONS 7      /* solver iterations */
#define TPO_INFO_STEPS 8           /* solver steps (branches), as the solver reports them */
#define TPO_INFO_INFEASIBILITY 9   /* current infeasibility */
#define TPO_INFO_OBJECTIVE 10      /* current objective value */
#define TPO_INFO_BOUND 11          /* objective bound */
#define TPO_INFO_BEST_OBJECTIVE 12 /* best objective found */

/* ---- Environments ------------------------------------------------------------------------ */

/* A new environment, or NULL when memory runs out. Its progress values are 0, except the bound
 * and the best objective, which are not available until a solver reports them. */
TARPD_API TpoEnv *ZKcreateEnvTpo(void);

/* Closes the environment's log file, releases its engine (with the engine's solver-library
 * environment) and its pointer table, and frees it. Returns 0; 3 for a NULL environment; 9 when
 * called from a callback of a script that this environment is running. */
TARPD_API int ZKdeleteEnvTpo(TpoEnv *env);

/* Runs the command script (lines separated by LF, CR or CR LF; empty lines are skipped) through
 * the engine; returns when the script has been run: at its QUIT, or at its end when it has no
 * QUIT. Errors inside the script do not change the result; they reach the error callback.
 * Returns 0 when the engine ran the script; 1 when memory for the script runs out or the engine
 * could not obtain its work memory; 3 for a NULL environment or script; 9 when called from a
 * callback of a script that this environment is running. Pointers, callbacks, the log file and
 * the engine's parameters persist from one script to the next. */
TARPD_API int ZKexecuteScriptTpo(TpoEnv *env, const char *script);

/* Diverts all engine output to a new file at path (closing this environment's previous log
 * first). Returns 0; 2 when the file cannot be opened (output then stays where it was); 3 for a
 * NULL environment or path. The log stays open across scripts until ZKcloseLogFileTpo, another
 * ZKopenLogFileTpo or ZKdeleteEnvTpo. */
TARPD_API int ZKopenLogFileTpo(TpoEnv *env, const char *path);

/* Ends the log file; output goes to the standard output again. Returns 0, also without a log. */
TARPD_API int ZKcloseLogFileTpo(TpoEnv *env);

/* ---- Pointers ---------------------------------------------------------------------------- */

/* Registers the caller's memory at address as the next pointer, whose number (1, 2, ...) goes to
 * *number. A script reads and writes the memory by that number, and the library copies no more
 * than `bytes` bytes (a negative size counts as 0) in or out of it: a script that asks for more
 * gets a failure. Returns 0; 1
 * when memory runs out (*number 0; the pointers registered before stay); 3 for a NULL
 * environment, address or number. */
TARPD_API int ZKsetPointerSizeTpo(TpoEnv *env, void *address, long long bytes, int *number);

/* As ZKsetPointerSizeTpo without a size: the library copies as much as the script asks for, so
 * the caller makes sure the memory holds it. */
TARPD_API int ZKsetPointerTpo(TpoEnv *env, void *address, int *number);

/* Forgets every pointer; numbering starts again at 1. Returns 0 (3 for a NULL environment). */
TARPD_API int ZKclearPointersTpo(TpoEnv *env);

/* ---- Callbacks --------------------------------------------------------------------------- */

/* Installs the progress callback with its user data (NULL removes it). Returns 0 (3 for a NULL
 * environment). The callback must not call ZKexecuteScriptTpo or ZKdeleteEnvTpo on its own
 * environment (they return 9). */
TARPD_API int ZKsetCallbackSolverTpo(TpoEnv *env, solverCallbackFn callback, void *user_data);

/* Installs the error callback with its user data (NULL removes it). Returns 0 (3 for a NULL
 * environment). */
TARPD_API int ZKsetCallbackErrorTpo(TpoEnv *env, errorCallbackFn callback, void *user_data);

/* One progress value by information code into *value: an int for codes 0 to 8, a double for
 * codes 9 to 12. Inside the progress callback the values are those just reported; afterwards
 * the last values stay readable. Returns 0; 3 for a NULL environment or value (whatever the
 * code); 4 for a code outside 0 to 12; 5 for a double of 1e30 or more (not reported yet).
 * Nothing is stored unless the result is 0. */
TARPD_API int ZKgetCallbackInfoTpo(TpoEnv *env, int code, void *value);

/* The primal values of the latest incumbent of an integer or global solve for the named scalar
 * variable (one value) or attribute (one value per member, in member order: values must hold as
 * many doubles as the attribute has members). Returns 0; 8 when the name names neither; 5 when
 * no values are available (no such solve has found an incumbent, or no script is running);
 * 3 for a NULL argument. */
TARPD_API int ZKgetCallbackVarPrimalTpo(TpoEnv *env, const char *name, double *values);

/* ---- One-call script runners ------------------------------------------------------------- */

/* Runs a script in a fresh environment that is deleted again before the call returns; no
 * callback is registered, so engine messages reach only the output and the log file.
 * arguments: [0] the script, [1] a log file path or NULL, [2] not read, [3] a list of addresses
 * ended by a NULL entry (pointers 1, 2, ...) or NULL; *count: how many entries are given (1 to
 * 4; the log file is used from 2 on, the address list only at 4). *status: 0 success; 1 the
 * script (or the argument vector) is NULL or the count lies outside 1 to 4; 2 the environment
 * cannot be created, a pointer cannot be registered, or the engine did not run the script; 3 the
 * log file cannot be opened. Errors inside the script leave the status 0. */
TARPD_API void QXCSCRIPT(void *const *arguments, const int *count, int *status);

/* As QXCSCRIPT, for callers that pass an array by its first element: pointer k is the address of
 * element positions[k - 1] (1-based) of values, k = 1 to *pointer_count. positions[0] is 0 (or
 * positions NULL) when no pointer is wanted. *status: 0 success; 1 the script is NULL, or
 * pointers are wanted and values is NULL or a position is below 1; 2 the environment cannot be
 * created, the log file cannot be opened, a pointer cannot be registered, or the engine did not
 * run the script. */
TARPD_API void QXVBSCRIPT(const char *script, const char *log_path, const int *pointer_count,
                          double *values, const int *positions, int *status);

#ifdef __cplusplus
}
#endif

#endif
