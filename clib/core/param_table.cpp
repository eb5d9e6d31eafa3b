/*
 * param_table.cpp: the check of a new value against a row's rule.
 *
 * Several reported ranges differ on purpose from the set checks (the set check decides what is
 * stored); callers have long relied on both, so neither is "corrected" here.
 */
#include "core/param_table.h"

#include <cmath>

bool param_rule_accepts(const ValueRule &rule, double value) {
  switch (rule.kind) {
    case RuleKind::kInterval:
      if (std::isnan(value)) return false;
      if (rule.lo_open ? !(value > rule.lo) : !(value >= rule.lo)) return false;
      return rule.hi_open ? value < rule.hi : value <= rule.hi;
    case RuleKind::kSense:
      return value == 1.0 || value == -1.0;
    case RuleKind::kMinusOneOrAtLeastOne:
      return value == -1.0 || value >= 1.0;
    case RuleKind::kNegativeOrOpenUnit:
      return value < 0.0 || (value > 0.0 && value < 1.0);
    default:
      return false;
  }
}
