// Positions of the fields in the progress records SOLVPROGI (16 integers) and SOLVPROGD (doubles)
// of the state record. The solve driver and the generator write them while a model is generated
// or solved; the host reads them in its progress callbacks (NWATSUPC, WATSUPGEN), which receive
// the address of each record (entry 0, unused, first), and writes its interrupt request back.
// A field's position is its number in the record plus one, as everywhere in the engine's
// one-based arrays.
#ifndef ENGINE_CORE_PROGRESS_FIELDS_H
#define ENGINE_CORE_PROGRESS_FIELDS_H

#include <cstdint>

// SOLVPROGI.
inline constexpr int32_t kProgStatus = 1;         // solver status, 1 to 14
inline constexpr int32_t kProgForceRefresh = 2;   // 1 while the refresh after a solve reports
inline constexpr int32_t kProgSolverKind = 3;     // solver kind (1 global ... 5 infeasibility)
inline constexpr int32_t kProgIterations = 4;     // solver iterations
inline constexpr int32_t kProgSteps = 5;          // branches (or LP count), -1 for a plain LP
inline constexpr int32_t kProgInterrupt = 6;      // interrupt request of the host: non-zero = stop
inline constexpr int32_t kProgNonzeros = 7;       // nonzeros of the generated model
inline constexpr int32_t kProgNlNonzeros = 8;     // nonlinear nonzeros
inline constexpr int32_t kProgNlConstraints = 9;  // nonlinear constraints
inline constexpr int32_t kProgNlVariables = 10;   // nonlinear variables
inline constexpr int32_t kProgRefreshKind = 11;   // refresh kind of a generator report
inline constexpr int32_t kProgActive = 12;        // open nodes (or active node), -1 for a plain LP
inline constexpr int32_t kProgSkip = 13;          // 1 while the solve prints its final reports
inline constexpr int32_t kProgReserved14 = 14;    // reserved (0)
inline constexpr int32_t kProgModelClass = 15;    // model-class code
inline constexpr int32_t kProgReserved16 = 16;    // reserved (0)

// SOLVPROGD.
inline constexpr int32_t kProgInfeasibility = 1;  // current infeasibility
inline constexpr int32_t kProgObjective = 2;      // objective value shown
inline constexpr int32_t kProgBound = 3;          // objective bound
inline constexpr int32_t kProgBestObjective = 4;  // best objective found (the incumbent's)
inline constexpr int32_t kProgGenPercent = 5;     // generation progress in percent
inline constexpr int32_t kProgDblReserved6 = 6;   // reserved

#endif
