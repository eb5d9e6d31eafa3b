// Erlang's loss and delay formulas and the finite-source (machine-repair) queue (see
// distributions.h). The Erlang formulas sum the terms A^j / j! relative to the larger of the
// mode and the server count; large loads switch to the normal approximation, and the finite
// source queue to its asymptotic mean where the exact state sum would be long or pointless.
#include <algorithm>
#include <cmath>

#include "engine/interpreter/distribution_support.h"
#include "engine/interpreter/distributions.h"

using distribution::kSqrt2Pi;
using distribution::normalCdf;
using distribution::single;
using distribution::singleSqrt;

namespace {

constexpr double kErlangCut = 1e-14;
constexpr double kTwoPow31 = 2147483648.0;
constexpr double kStateCut = 1e-12;
constexpr double kLargestStates = 32766.0;
constexpr double kAsymptoticServers = 32700.0;

// The sum S of the terms A^j / j! for j = 0 .. k = trunc(s), scaled so that the term at the
// mode (or at k when the mode lies above it) is 1, and pk, the term at k. With `tail` the
// waiting tail of the delay formula is added to S before the terms below the start.
struct ErlangSum {
  double total;
  double pk;
  double tail;
};

ErlangSum erlangSum(double load, double servers, bool with_tail) {
  const double n = std::trunc(load);
  const double k = std::trunc(servers);
  double start = k;
  double pk = 1.0;
  double total = 1.0;
  if (n < k) {
    start = n;
    double term = 1.0;
    for (double j = n + 1.0; j <= k; j += 1.0) {
      term *= load / j;
      pk = term;
      if (!(term > kErlangCut)) break;
      total += term;
    }
  }
  double tail = 0.0;
  if (with_tail) {
    tail = (pk * load / servers) / (1.0 - load / servers);
    total += tail;
  }
  double term = 1.0;
  for (double j = start; j >= 1.0; j -= 1.0) {
    term *= j / load;
    if (!(term > kErlangCut)) break;
    total += term;
  }
  return {total, pk, tail};
}

// 10 s for s < 0 plus 10 A for A < 0: negative when the arguments leave the domain.
double erlangValidity(double load, double servers) {
  double v = 0.0;
  if (servers < 0.0) v += 10.0 * servers;
  if (load < 0.0) v += 10.0 * load;
  return v;
}

void clearAuxInside(double result, double *aux) {
  if (result > kErlangCut && result < 1.0) *aux = 0.0;
}

double erlangLoss(double load, double servers) {
  const double v = erlangValidity(load, servers);
  if (v < 0.0 || load <= 0.0) return v;
  if (servers > 6.0 || load >= kTwoPow31) {
    const double z = (servers - load) / std::sqrt(load);
    if (z >= 6.0) return 0.0;
    if (servers >= kTwoPow31 || load >= kTwoPow31) {
      const double phi = normalCdf(z);
      if (phi <= 1e-14) return 1.0;
      return std::exp(-z * z / 2.0) / (kSqrt2Pi * std::sqrt(load) * phi);
    }
  }
  const double k = std::trunc(servers);
  const ErlangSum s = erlangSum(load, servers, false);
  const double pk1 = s.pk * load / (k + 1.0);
  return (k + 1.0 - servers) * s.pk / s.total + (servers - k) * pk1 / (pk1 + s.total);
}

double erlangDelay(double load, double servers) {
  const double v = erlangValidity(load, servers);
  if (v < 0.0) return v;
  if (servers <= load) return 1.0;
  if (servers > 6.0) {
    if (load <= 0.0) return 0.0;
    const double z = (servers - load) / std::sqrt(load);
    if (z >= 6.0) return 0.0;
    if (servers >= kTwoPow31) {
      const double r = single(1.0 / (1.0 - load / servers));
      return r / (std::sqrt(load) * kSqrt2Pi * normalCdf(z) / std::exp(-z * z / 2.0) + r);
    }
  }
  const double k = std::trunc(servers);
  const ErlangSum s = erlangSum(load, servers, true);
  return ((k + 1.0 - servers) * s.pk + s.tail) / s.total;
}

// The exact mean number in the system with integer servers and sources, summed over the states
// from j0 = trunc(g) + 1 (at most the sources) outwards.
double finiteSourceExact(double servers, double sources, double load, double g) {
  const double j0 = std::min(std::trunc(g) + 1.0, sources);
  double weighted = j0;
  double total = 1.0;
  double w = 1.0;
  const double top = std::min(sources - 1.0, kLargestStates);
  for (double j = j0; j <= top; j += 1.0) {
    w *= load * (1.0 - j / sources) / std::min(j + 1.0, servers);
    if (w < kStateCut) break;
    weighted += (j + 1.0) * w;
    total += w;
  }
  w = 1.0;
  for (double j = j0; j >= 1.0; j -= 1.0) {
    w *= std::min(j, servers) / ((1.0 - (j - 1.0) / sources) * load);
    if (w < kStateCut) break;
    weighted += (j - 1.0) * w;
    total += w;
  }
  return weighted / total;
}

// True when the asymptotic mean g stands for the exact one.
bool finiteSourceAsymptotic(double servers, double sources, double load, double g) {
  if (servers > kAsymptoticServers) return true;
  if (servers >= g && servers >= 4.0 * singleSqrt(g) + g) return true;
  return servers < g && g > 25.0 + servers && load * (1.0 / servers - 1.0 / sources) > 15.0;
}

}  // namespace

void FERLLOSS(const double *load, const double *servers, double *result, double *aux) {
  *aux = *servers - *load;
  *result = erlangLoss(*load, *servers);
  clearAuxInside(*result, aux);
}

void FERLBUSY(const double *load, const double *servers, double *result, double *aux) {
  *aux = (*servers - 1.0) - *load;
  *result = erlangDelay(*load, *servers);
  clearAuxInside(*result, aux);
}

void FFINSRC(const double *servers, const double *sources, const double *load, double *result,
             double *aux) {
  const double s = *servers;
  const double n = *sources;
  const double a = *load;
  double v = s >= 1.0 ? 0.0 : 100.0 * s - 101.0;
  if (n < 0.0) v -= (1.0 - n) * 1000.0;
  if (a < 0.0) v -= (1.0 - a) * 1000.0;
  if (v < 0.0) {
    *result = v;
    *aux = 0.0;
    return;
  }
  // No sources: nobody is ever in the system (rather than 0/0).
  double g = n > 0.0 ? a / (a / n + 1.0) : 0.0;
  if (s >= n) {
    *result = g;
    *aux = s - n;
    return;
  }
  *aux = 0.0;
  g = std::max(g, a > 0.0 ? (1.0 - s / a) * n : 0.0);
  if (finiteSourceAsymptotic(s, n, a, g)) {
    *result = g;
    return;
  }
  const double si = std::trunc(s);
  const double f = s - si;
  double ni = std::trunc(n);
  double t = n - ni;
  if (n > kAsymptoticServers) t = 0.0;
  const auto mean = [&](double sv, double nv) { return finiteSourceExact(sv, nv, a, g); };
  const double u = mean(si, ni);
  if (f == 0.0 && t == 0.0) {
    *result = u;
    return;
  }
  if (f >= t) {
    const double c = mean(si + 1.0, ni);
    const double corner = t > 0.0 ? mean(si + 1.0, ni + 1.0) : c;
    *result = u + f * (c - u) + t * (corner - c);
  } else {
    const double c = mean(si, ni + 1.0);
    const double corner = f > 0.0 ? mean(si + 1.0, ni + 1.0) : c;
    *result = u + t * (c - u) + f * (corner - c);
  }
}
