// Number texts of the MIP log lines, made without the C locale and matching the C conversions
// the lines are specified with: a right-aligned integer of a given width ("%6d", "%8u"), "%e"
// and "% e" (six digits, a two-digit exponent at least), "%2.1e", "%f" and "%.2f", and "%g".
#ifndef MIP_LOG_FORMAT_H
#define MIP_LOG_FORMAT_H

#include <string>

std::string log_int(long long v, int width = 0);
std::string log_e(double v);        // "%e"
std::string log_space_e(double v);  // "% e": a blank in place of the sign of a positive value
std::string log_short_e(double v);  // "%2.1e"
std::string log_fixed(double v, int decimals = 6);
std::string log_general(double v);  // "%g"

#endif
