// How the values of data statements reach the per-variable arrays: the three assignment modes
// (starting values, data, values set at run time), whole attributes and lists of targets, and the
// repair of outside texts into member names.
//
// A variable's status word tells where its value came from: below 4 a starting value may still
// be given (0 a new element), 5 the value is asked at run time, 6 the value is data. Giving data
// also clears the variable's first integer word.
#ifndef ENGINE_LANGUAGE_VALUE_STORAGE_H
#define ENGINE_LANGUAGE_VALUE_STORAGE_H

#include <cstdint>

#include "engine/core/tpotype.h"

enum AssignMode : int32_t {
  kAssignStart = 0,  // INIT: only an element whose status is below 4 takes the value
  kAssignData = 1,   // DATA: an element with data or a question already is a conflict
  kAssignCalc = 2,   // run time: the value and the data status, whatever was there
};
inline constexpr int32_t kStatusAsked = 5;
inline constexpr int32_t kStatusData = 6;

// Applies *mode to variable *variable with *value. *result 1 on a conflict (the variable is left
// as it was and its number is put in MSGINT(1)), else 0.
void PUTVARV(WORKAREA *work, TPOTYPE *tpo, const int32_t *variable, const double *value,
             const int32_t *mode, int32_t *result);
// With an odd *flag as PUTVARV on the single variable *object with values[0]; otherwise *object
// is an attribute and values[m - 1] goes to its element of member m, for every member of its set
// (nothing when the set is empty or not evaluated). *result 1 when some element was in conflict
// (the last one is in MSGINT(1)); the others are assigned.
void PUTATTV(WORKAREA *work, TPOTYPE *tpo, const int32_t *object, const int32_t *flag,
             const double *values, const int32_t *mode, int32_t *result);
// For each of the *count targets in order: a kind above 3 is a whole attribute (one value per
// member), any other a single variable; the values are taken one after another. The data mode
// stops at the first conflict with *result 1; an unknown mode is *result 2.
void PUTLSTV(WORKAREA *work, TPOTYPE *tpo, const double *values, const int32_t *targets,
             const int32_t *kinds, const int32_t *count, const int32_t *mode, int32_t *result);
enum AddVarsStatus : int32_t {
  kAddVarsDone = 0,
  kAddVarsNoMemory = 1,
  kAddVarsNotInParent = 2,  // a component is not a member of its parent (its name in MSGTEXT),
                            // or a member lies outside its parents' domain
};
// Stores a data statement of *targets targets and *rows rows of items, whose targets may declare
// a set's members together with values of that set's attributes. Per target t (arrays of *targets
// entries): kinds[t] 4 the members of a primitive set, 5 one component of a derived set's members,
// else an attribute; objects[t] the set, the component's primitive parent, or the attribute;
// positions[t] the set being declared (kinds 4 and 5) or the variable of the attribute's next
// value, strides[t] its step (both set here when a set is declared). Names come one after
// another from the block of 64-character names *names, numbers from the double block *values.
// Values go in by *mode: above 0 as data without the conflict test, 0 as starting values, below 0
// not at all. *status: AddVarsStatus; what was stored before a failure stays.
void ADDVARS(WORKAREA *work, TPOTYPE *tpo, int32_t *positions, int32_t *strides,
             const int32_t *kinds, const int32_t *objects, const int32_t *names,
             const int32_t *values, const int32_t *rows, const int32_t *targets,
             const int32_t *mode, int32_t *status);
// Makes text (room for *width characters) a valid name in place: leading blanks dropped, cut to
// *width, "_" put before a leading digit when *digit_flag is set, upper-cased, and every
// character other than A-Z, 0-9 and "_" replaced by "_". *unchanged -1 when at most the case
// changed, 0 otherwise; *length is updated. An empty or all-blank text is left as it is.
void FIXNAME(char *text, int32_t *length, const int32_t *width, const int32_t *digit_flag,
             int32_t *unchanged);

#endif
