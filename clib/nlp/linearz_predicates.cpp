// Opcode, type, status and error classes of the row-writing toolkit (see linearz_predicates.h).
// The operand layout comes from the opcode table, so these agree with the loaders and the
// interpreter; the optimizer's classes are lists of opcode ranges.
#include "nlp/linearz_predicates.h"

#include <cmath>
#include <initializer_list>

#include "model/opcodes.h"
#include "zunka.h"

namespace {

// Both ends belong to the range, so a class of one opcode is written with the same name twice.
struct OpcodeRange {
  int32_t first, last;
};

bool in_ranges(int32_t opcode, std::initializer_list<OpcodeRange> ranges) {
  for (const OpcodeRange &r : ranges)
    if (opcode >= r.first && opcode <= r.last) return true;
  return false;
}

// A word without an entry in the opcode table counts as having no inline operands, which keeps the
// four layout predicates below at 0 for it.
InlineWords inline_words(int32_t opcode) {
  const OpcodeInfo *info = loadnlp_opcode_info(opcode);
  return info ? info->inline_words : InlineWords::kNone;
}

constexpr double kInfinity = 1e30;
constexpr double kRoundTolerance = 1e-10;

}  // namespace

int linearz_takes_one_operand(int32_t opcode) {
  return inline_words(opcode) == InlineWords::kOne;
}

int linearz_is_sumprod_vlookup(int32_t opcode) {
  return inline_words(opcode) == InlineWords::kTwo;
}

int linearz_is_vector_push(int32_t opcode) {
  return inline_words(opcode) == InlineWords::kCountedList;
}

int linearz_takes_operands(int32_t opcode) {
  return linearz_takes_one_operand(opcode) || linearz_is_sumprod_vlookup(opcode);
}

int linearz_is_comparison(int32_t opcode) {
  return opcode >= EP_EQUAL && opcode <= EP_GTHAN;
}

int linearz_is_nonlinear_op(int32_t opcode) {
  return in_ranges(opcode, {{EP_MULTIPLY, EP_POWER},
                            {EP_SQRT, EP_LN},
                            {EP_SIN, EP_ACOS},
                            {EP_MOD, EP_MOD},
                            {EP_PSN, EP_LGM},
                            {EP_FLOOR, EP_USER},
                            {EP_NORMDENS, EP_MULTINV},
                            {EP_SQR, EP_INT},
                            {EP_NORMPDF, EP_NORMCDF}});
}

int linearz_is_linearizable_op(int32_t opcode) {
  // The mark is compared on its own because it is a negative stand-alone value, not one end of an
  // opcode range.
  return opcode == kLinearizableProductMark || in_ranges(opcode, {{EP_EQUAL, EP_NOT},
                                                                  {EP_ABS, EP_ABS},
                                                                  {EP_IF, EP_IF},
                                                                  {EP_SIGN, EP_FLOOR},
                                                                  {EP_MIN, EP_MAX},
                                                                  {EP_VAND, EP_VOR},
                                                                  {EP_INT, EP_INT}});
}

int linearz_is_nonsmooth_op(int32_t opcode) {
  return in_ranges(opcode, {{EP_EQUAL, EP_NOT},
                            {EP_ATAN2, EP_ATAN2},
                            {EP_IF, EP_IF},
                            {EP_SIGN, EP_FLOOR},
                            {EP_PEB, EP_PEB},
                            {EP_MIN, EP_MAX},
                            {EP_VAND, EP_VOR},
                            {EP_INT, EP_INT}});
}

int linearz_is_pel_peb_pps(int32_t opcode) {
  return in_ranges(opcode, {{EP_PEL, EP_PPS}});
}

int linearz_is_prop_special_op(int32_t opcode) {
  return in_ranges(opcode, {{EP_SIN, EP_TAN},
                            {EP_MOD, EP_MOD},
                            {EP_PSN, EP_PSL},
                            {EP_SIGN, EP_SIGN},
                            {EP_WRAP, EP_WRAP},
                            {EP_NORMDENS, EP_NORMDENS}});
}

int linearz_is_int_type(char type) {
  return type == 'I' || type == 'B';
}

int linearz_status_optimal(int status) {
  return status == 1 || status == 2;
}

// The status classes are nested: optimal lies inside opt_or_local, that inside has_point, and that
// inside decided. A code added to an inner class therefore enters each outer one too.
int linearz_status_has_point(int status) {
  return linearz_status_opt_or_local(status) || status == 5 || status == 7;
}

int linearz_status_opt_or_local(int status) {
  return linearz_status_optimal(status) || status == 8;
}

int linearz_status_decided(int status) {
  // Statuses 3 and 9 count as decided although they are not in the class that has a point, so a
  // caller must not read a solution on the strength of this predicate alone.
  return linearz_status_has_point(status) || status == 3 || status == 9;
}

int linearz_is_soft_stop(int error) {
  switch (error) {
    case 0:
    case 2016:
    case 2017:
    case 2018:
    case 2019:
    case 2021:
    case 2037:
    case 2038:
    case 2039:
      return 1;
    default:
      return 0;
  }
}

void linearz_clamp_inf(double *value) {
  if (!value) return;
  // An infinity is cut to 1e30 with its sign kept, while a NaN fails both comparisons and stays
  // NaN.
  if (*value > kInfinity) *value = kInfinity;
  if (*value < -kInfinity) *value = -kInfinity;
}

double linearz_round_tol(double x, double tol) {
  const double below = std::floor(x);
  // With tol 1e-10, 2.99999999995 has floor 2 and remainder 0.99999999995, which reaches 1 - tol,
  // so the result is 3; 2.9 gives 2. The rule is downward for negative values as well: -0.5 gives
  // -1.
  return x - below >= 1 - tol ? below + 1 : below;
}

int32_t linearz_round_int(double x) {
  const double rounded = linearz_round_tol(x, kRoundTolerance);
  // NaN and out-of-range values must be handled before the cast, because converting a double that
  // does not fit into int32_t is undefined in C++.
  if (std::isnan(rounded)) return 0;
  if (rounded >= 2147483647.0) return INT32_MAX;
  if (rounded <= -2147483648.0) return INT32_MIN;
  return static_cast<int32_t>(rounded);
}

int linearz_magnitude_within(double a, double lo, double hi) {
  // This also refuses an infinite a when hi itself is infinite.
  if (!std::isfinite(a)) return 0;
  const double m = std::fabs(a);
  return lo <= m && m <= hi;
}
