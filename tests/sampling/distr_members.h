// The continuous and discrete members of the distribution family behind one signature, so that
// table-driven tests can call any of them by name.
#ifndef TESTS_SAMPLING_DISTR_MEMBERS_H
#define TESTS_SAMPLING_DISTR_MEMBERS_H

#include <string>

// Evaluates one function of a member at x (a point, or p for the inverse; discrete points and
// quantiles pass through double). Returns the member's code.
using MemberFunction = int (*)(const double *params, double x, double *result);

struct Member {
  const char *name;
  MemberFunction pdf;
  MemberFunction cdf;
  MemberFunction inverse;
  bool discrete;
};

// The member of that name, or nullptr.
const Member *find_member(const std::string &name);

#endif
