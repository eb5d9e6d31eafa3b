// The standard solution report: every variable with its value and reduced cost and every row
// with its slack or surplus and dual price, in fixed columns fitted to the line width, and the
// name filter that restricts it to one object.
//
// Layout, with name width W and number fields F = PRECIS + 13 wide (every line begins with one
// blank):
//  - W = LINLEN - 2 * PRECIS - 32 when the report has the second column (reduced cost, dual
//    price), else LINLEN - PRECIS - 19; with the defaults (85, 7) 39 and 59;
//  - names are right-justified in columns 2 to W + 1, the first field follows in W + 2 to
//    W + F + 1, the second in W + F + 2 to W + 2F + 1;
//  - numbers are written by FMTNUM with alignment, so fixed-notation mantissas end four columns
//    before their field ends, where "Value", "Reduced Cost" and "Dual Price" end.
//
// Variables are listed scalar variables first (1 to the count of individually named variables),
// then set by set, attribute by attribute, member by member. The values come from the solution
// vectors of the model families (GETVSOL, GETRSOL), with the report zero tolerance CUTOFF.
#ifndef ENGINE_SOLVE_SOLUTION_REPORT_H
#define ENGINE_SOLVE_SOLUTION_REPORT_H

#include <cstdint>
#include <functional>

#include "engine/core/tpotype.h"

// Calls visit with every variable number in report order: the scalar variables, then set by set,
// attribute by attribute, member by member. False, after the scalar variables, when the sets'
// attribute table is missing.
bool visitReportVariables(const WORKAREA *work, const TPOTYPE *tpo,
                          const std::function<void(int32_t)> &visit);

// Modes of OUTSOL.
inline constexpr int32_t kReportNonzeros = 0;  // nonzero variables and binding rows
inline constexpr int32_t kReportAll = 1;       // every variable and row
// Any other mode lists the nonzero variables and every row.

// Writes the line of variable *j (and the variable title line before the first line of a
// report) when its name matches the pattern. *duals is the report's dual setting (the second
// column needs it above 0 and an objective row); *titles_written is set once the title is out;
// *names_shown bit 0 writes the name column. A *title_length above 0 puts that text in place of
// "Variable".
void OUTVARLINE(WORKAREA *work, TPOTYPE *tpo, const int32_t *j, const int32_t *duals,
                const char *pattern, const int32_t *pattern_length, int32_t *titles_written,
                const int32_t *names_shown, const char *title, const int32_t *title_length);

// *result -1 when name matches pattern: letters compared in upper case, blanks skipped on both
// sides, and a pattern that is used up matches the name when the name ends or goes on with "("
// (an attribute's name selects all its members). A pattern length of 0 or less matches every
// name; a name length of 0 or less none.
void NAMEMATCH(const char *pattern, const char *name, const int32_t *pattern_length,
               const int32_t *name_length, int32_t *result);

// Results of GETVARPRIMAL.
inline constexpr int32_t kPrimalDone = 0;
inline constexpr int32_t kPrimalUnknownName = 1;  // neither a scalar variable nor an attribute
inline constexpr int32_t kPrimalNoValues = 2;     // no work memory, or no incumbent right now

// The primal values of the named scalar variable (values[0]) or attribute (one value per member,
// in member order: values must hold as many doubles as the attribute's set has members) while an
// integer or global solve (SOLVKIND 3 or 1) has an incumbent (a best objective below the engine's
// infinity). The name is *length characters, or with *length 0 or less read up to its first blank
// or NUL; at most 64 characters of letters, digits and underscores, case ignored.
TPO_EXPORT int32_t GETVARPRIMAL(TPOTYPE *tpo, const char *name, const int32_t *length,
                                double *values);

#endif
