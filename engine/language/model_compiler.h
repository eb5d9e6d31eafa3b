// The model compiler's driver: one call compiles one unit of the model text (a statement ended by
// ";", a whole @FOR with its body, or END) into the instruction list, by the grammar's state
// tables (grammar_tables.h). Expressions, set loops, rows, the objective, the title, the model
// header, the opening of @IN(, calculation sections with their control structures, script
// commands and command functions, and submodels are compiled here, the SETS, DATA and INIT
// sections and @INDEX( by section_compiler.h. The states of workbook and database links in DATA
// and SETS sections and of text literals end the call with kCompilerNotBuilt until their actions
// exist.
#ifndef ENGINE_LANGUAGE_MODEL_COMPILER_H
#define ENGINE_LANGUAGE_MODEL_COMPILER_H

#include <cstdint>

#include "engine/core/tpotype.h"

inline constexpr int32_t kCompilerFirstState = 126;  // the state of a model's first call
inline constexpr int32_t kCompilerEndState = 15;     // END was read
inline constexpr int32_t kOperatorStackMax = 397;    // operator-stack entries allowed
inline constexpr int32_t kLoopDepthMax = 31;         // nested set loops
inline constexpr int32_t kIndexNamesMax = 48;        // index names in scope
// The status of a state whose action this build does not have: an internal error (message 172
// is shown), so compilation stops instead of going on as if the statement had compiled.
inline constexpr int32_t kCompilerNotBuilt = 162;

// Compiles the next unit from the text cursor CMPTXTPOS. *state is where compilation resumes and
// is left at the state reached; *nerr 0, or a status whose message is *nerr + 10 (the model
// line is CMPLINE, the text position *errpos). *calcflag is set to 0, or 1 when the call compiled
// a calculation section (the whole section, up to ENDCALC); *submodel is kept by the caller (1
// while a SUBMODEL is open); *outline of 2 or more adds model-outline objects.
void COMPILER(WORKAREA *work, TPOTYPE *tpo, int32_t *state, int32_t *errpos, int32_t *calcflag,
              int32_t *submodel, const int32_t *outline, int32_t *nerr);

#endif
