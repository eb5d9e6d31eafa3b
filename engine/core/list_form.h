/*
 * list_form.h: the engine's two ways of laying numbers into a text line.
 *
 * List form is the free layout of engine messages and listings: every line starts with one
 * blank, a whole number takes 12 columns, right-aligned, and a real 24 columns with 15
 * significant digits, in fixed notation for magnitudes from 0.1 to below 1e15 and otherwise as a
 * mantissa with one digit before the point and a three-digit exponent ("1.50000000000000E+020").
 * Fixed fields hold a whole number right-aligned in a stated number of columns; a number too
 * wide for its columns fills them with asterisks instead of widening the line, so the columns
 * after it stay where readers expect them.
 * A general field Gw.d holds a real in w columns with d significant digits: a value whose
 * magnitude, rounded to d digits, lies from 0.1 to below 10^d is written in fixed notation in
 * w - 4 columns followed by 4 blanks, zero with d - 1 decimals the same way, and every other
 * value as "0." with d digits, "E", the sign and two exponent digits (three beyond 99),
 * right-aligned in w columns ("  0.300000E-05" for 3e-6 in G14.6).
 * All numbers are written without the C locale.
 */
#ifndef ENGINE_CORE_LIST_FORM_H
#define ENGINE_CORE_LIST_FORM_H

#include <cstdint>
#include <string>

inline constexpr int kListIntegerWidth = 12;
inline constexpr int kListRealWidth = 24;

/* Appends `value` right-aligned in 12 columns. */
void appendListInteger(std::string &line, int64_t value);

/* Appends `value` with 15 significant digits right-aligned in 24 columns. */
void appendListReal(std::string &line, double value);

/* Appends `value` right-aligned in `width` columns (width >= 1), or `width` asterisks when it
 * does not fit. */
void appendFixedInteger(std::string &line, int64_t value, int width);

/* Appends `value` in a general field of `width` columns with `digits` significant digits
 * (width >= digits + 8, digits >= 1). */
void appendGeneralField(std::string &line, double value, int width, int digits);

/* `value` in the shortest general form with at most `significant` digits, as "%.<n>g" writes
 * it (1e+307, 0.25, -3). */
std::string formatGeneral(double value, int significant);

/* Appends `value` in fixed notation with `decimals` digits after the point, right-aligned in
 * `width` columns, or `width` asterisks when it does not fit ("%20.8f"-like). */
void appendFixedReal(std::string &line, double value, int width, int decimals);

#endif
