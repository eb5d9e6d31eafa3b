// Member ranges and the stratified random matrix that the compiler uses while it builds data.
//
// A range is two member names joined by "..": weekdays (FRI..MON wraps past SAT), months (NOV..FEB
// wraps past DEC), single capital letters (A..E), month-and-year names (DEC2010..FEB2011, month by
// month) and names that end in a number (X1..X12, T10..T1 counting down, 1..5). The members are
// written one after the other into one buffer, each ended by a NUL.
//
// @QRAND fills an attribute of a dense set with points in [0, 1) whose coordinates are stratified
// in every dimension and which fall into distinct cells of a coarse grid.
#ifndef ENGINE_LANGUAGE_MEMBER_RANGES_H
#define ENGINE_LANGUAGE_MEMBER_RANGES_H

#include <cstdint>

#include "engine/core/tpotype.h"

// The bytes the members of the range first..last take, NUL terminators included, or -1 when the
// two NUL-terminated texts form no valid range (or the members would take more than MAXINT
// bytes). Both texts are upper-cased in place.
int32_t RANGESIZE(char *first, char *last);
// Writes the members of a range that RANGESIZE accepted into output, which has room for the size
// RANGESIZE returned; returns their number. Upper-cases both texts in place.
int32_t RANGEFILL(char *first, char *last, char *output);
// The year in decimal, at least four digits (leading zeros), then a NUL; buffer has room for 12.
void YEARTEXT(const int32_t *year, char *buffer);
// The next uniform number in [0, 1) of the two-stage multiplicative generator; updates *seed.
double QRANDUNIF(int32_t *seed);
// Fills matrix (point r, dimension j at r * *dims + j) with *points points of *dims coordinates
// each. strata has room for *dims integers, values for *points doubles. Returns 0.
int32_t QRANDFILL(const int32_t *points, const int32_t *dims, double *matrix, int32_t *seed,
                  int32_t *strata, double *values);

// Expands the range first..last into members of the primitive set *set, of which *stored members
// were already stored just before (they become the range's first members; the first of them is
// the range's first bound when *first_length is 0). A last bound that names a scalar fixed by
// data stands for that scalar's value; a numeric range starts at 1. *last_length is updated when
// the bound is replaced. Status 0 done, 1 invalid range, 2 out of memory.
void XPNDRNG(WORKAREA *work, TPOTYPE *tpo, const int32_t *set, const int32_t *stored,
             const char *first, const int32_t *first_length, char *last, int32_t *last_length,
             int32_t *status);

#endif
