// @USER: a function of the modeller's own design. A library libmyuser.so exporting MYUSER is
// looked for in one folder when the engine state is initialised (the graphical build passes the
// folder of the running program; the callable build loads none). Without it, the first @USER of
// the engine state asks the user for a number, and every later @USER returns that number.
//
// The user function's signature: MYUSER(int32_t *count, double *values, double *result,
// double *result), the argument count, the values in the order written in the model, and the
// place for the result passed twice (the same address as third and fourth argument); its return
// value is not used.
#ifndef ENGINE_INTERPRETER_USER_FUNCTION_H
#define ENGINE_INTERPRETER_USER_FUNCTION_H

#include <cstdint>
#include <string>

#include "engine/core/tpotype.h"
#include "zunka.h"

// The file name of the user function library and the name of its export.
inline constexpr const char *kUserLibraryFile = "libmyuser.so";
inline constexpr const char *kUserFunctionName = "MYUSER";

// Loads kUserLibraryFile from the folder and looks up its export MYUSER. *library and *function
// are null unless both are found. A missing or unloadable file is silent; a library without the
// export shows the host message box and is unloaded again.
void loadUserLibraryFrom(const char *folder, void **library, void **function);
// The folder of the running program's file, empty when it cannot be had.
std::string programFolder();
// Unloads the user function library of the state, when one is loaded, and forgets it.
void UNLOADUSERLIB(TPOTYPE *tpo);

// Calls the user function with the count and values; *result is what it stored (0 when it
// stored nothing). The function works on copies, so the caller's values stay as they are.
void CALLUSER(void *function, const int32_t *count, const double *values, double *result);
// The value of one @USER call with *count argument values.
double USERFN(TPOTYPE *tpo, const int32_t *count, const double *values);

// The solver library's user-calculation callback: user_data is the state record; the result is
// USERFN's value. Returns 0.
int USERCALCCBK(SolverModel *model, int count, double *values, void *user_data, double *result);
// Registers USERCALCCBK for the solver model; the status of ZKsetUsercalc.
int32_t SETUSERCALC(SolverModel *model, TPOTYPE *tpo);

#endif
