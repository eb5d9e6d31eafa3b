/*
 * param_rows.h: the words a row of the parameter table is written in.
 *
 * Every folder that declares parameters writes its rows with these: kind, id, name, description
 * (NULL for none); then where the value lives, the check a new value must pass, the range the
 * range queries report; then, only where they differ from the plain case, how the value is
 * normalised (Store), its side effect (Hook), the integer view of a double value (Read), the
 * environment's own rule or view (EnvRule, EnvRead), and the levels that know it (ModelOnly,
 * EnvOnly). A field of a block is named with ZK_PARAM_FIELD(holder, block type, field), so its
 * byte offset and whether it holds a double come from the block's own declaration.
 */
#ifndef CORE_PARAM_ROWS_H
#define CORE_PARAM_ROWS_H

#include <cstddef>
#include <cstdint>
#include <limits>
#include <type_traits>

#include "core/param_table.h"

#define ZK_PARAM_FIELD(holder, Block, f) \
  param_rows::BlockSlot<decltype(Block::f)>(holder, offsetof(Block, f))

namespace param_rows {

constexpr ParamEntry Int(int32_t id, const char *name, const char *description, ParamSlot slot,
                         ValueRule rule, ParamRange range) {
  return ParamEntry{id, ParamKind::kInt, name, description, slot, rule, range};
}

constexpr ParamEntry Dbl(int32_t id, const char *name, const char *description, ParamSlot slot,
                         ValueRule rule, ParamRange range) {
  return ParamEntry{id, ParamKind::kDouble, name, description, slot, rule, range};
}

template <typename Field>
constexpr ParamSlot BlockSlot(ParamHolder holder, size_t offset) {
  static_assert(std::is_same_v<Field, int32_t> || std::is_same_v<Field, double>);
  return ParamSlot{holder, ModelParamField::kNone, static_cast<uint16_t>(offset),
                   std::is_same_v<Field, double>};
}

inline constexpr double kInf = std::numeric_limits<double>::infinity();

constexpr ValueRule Interval(double lo, bool lo_open, double hi, bool hi_open) {
  return ValueRule{RuleKind::kInterval, lo, hi, lo_open, hi_open};
}
constexpr ValueRule Any() {
  return Interval(-kInf, false, kInf, false);
}
constexpr ValueRule AtLeast(double lo) {
  return Interval(lo, false, kInf, false);
}
constexpr ValueRule Above(double lo) {
  return Interval(lo, true, kInf, false);
}
constexpr ValueRule Between(double lo, double hi) {
  return Interval(lo, false, hi, false);
}
constexpr ValueRule Open(double lo, double hi) {
  return Interval(lo, true, hi, true);
}
constexpr ValueRule AtLeastBelow(double lo, double hi) {
  return Interval(lo, false, hi, true);
}
constexpr ValueRule Sense() {
  return ValueRule{RuleKind::kSense};
}
constexpr ValueRule MinusOneOrAtLeastOne() {
  return ValueRule{RuleKind::kMinusOneOrAtLeastOne};
}
constexpr ValueRule NegativeOrOpenUnit() {
  return ValueRule{RuleKind::kNegativeOrOpenUnit};
}
constexpr ValueRule NotSupported() {
  return ValueRule{RuleKind::kNotSupported};
}
constexpr ValueRule Unknown() {
  return ValueRule{RuleKind::kUnknown};
}
constexpr ValueRule Stochastic() {
  return ValueRule{RuleKind::kStochastic};
}

constexpr ParamRange Range(double lo, double hi) {
  return ParamRange{true, lo, hi};
}
constexpr ParamRange NoRange() {
  return ParamRange{};
}

}  // namespace param_rows

#endif /* CORE_PARAM_ROWS_H */
