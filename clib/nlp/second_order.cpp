// The records and chain rules of the second-order pass (see second_order.h).
#include "nlp/second_order.h"

#include <algorithm>
#include <iterator>
#include <type_traits>

#include "model/nlp_code.h"
#include "model/solver_model.h"
#include "nlp/derivative_index.h"
#include "nlp/derivative_records.h"
#include "zunka.h"

namespace {

// Records of one pass may take at most this many doubles (a 2 GB stack), far above any row a
// solver can use and well inside 64-bit sizes.
constexpr int64_t kMaxPassDoubles = int64_t{1} << 28;
constexpr int kMinSlotLength = 10;
constexpr int kMaxLinearOperands = 7;
constexpr uint8_t kTouched = 0x80;  // position mask: touched by an operand added to the first

// Read access to an operand's record through its marker and support (bit `bit` of the
// position masks marks its support).
struct View {
  const double *rec;
  int marker;
  const uint8_t *mask;
  uint8_t bit;
  int64_t n;
  bool untouched_in = false;  // a position without the touched mark belongs to the support

  bool in(int64_t i) const {
    return (mask[i] & bit) != 0 || (untouched_in && (mask[i] & kTouched) == 0);
  }
  double first(int64_t i) const {
    if (marker == kMarkerGeneral) return in(i) ? rec[deriv_first(i)] : 0.0;
    return marker >= 2 && i == marker - 2 ? 1.0 : 0.0;
  }
  double second(int64_t i, int64_t j) const {
    return marker == kMarkerGeneral && in(i) && in(j) ? rec[deriv_second(n, i, j)] : 0.0;
  }
  double third(int64_t i, int64_t j, int64_t k) const {
    return marker == kMarkerGeneral && in(i) && in(j) && in(k) ? rec[deriv_third(n, i, j, k)] : 0.0;
  }
};

View view(SecondOrderStack &s, int32_t slot, uint8_t bit) {
  const double *rec = devhescal_slot_record(s, slot);
  return {rec, static_cast<int>(rec[0]), s.in_a.data(), bit, s.num_positions};
}

// Marks the supports of the operands (bit k for operand k) and leaves their union, ascending,
// in s.merged. Supports are ascending without repeats, so each step is a set union through a
// scratch the stack keeps (an in-place merge would allocate a buffer per call).
void mark_supports(SecondOrderStack &s, int32_t count, const int32_t *slots) {
  s.merged.clear();
  for (int32_t k = 0; k < count; ++k) {
    const std::vector<int32_t> &sup = s.support[slots[k]];
    for (int32_t p : sup) s.in_a[p] |= static_cast<uint8_t>(1u << k);
    if (k == 0) {
      s.merged.assign(sup.begin(), sup.end());
      continue;
    }
    s.joined.clear();
    std::set_union(s.merged.begin(), s.merged.end(), sup.begin(), sup.end(),
                   std::back_inserter(s.joined));
    s.merged.swap(s.joined);
  }
}

void finish(SecondOrderStack &s, int32_t slot) {
  for (int32_t p : s.merged) s.in_a[p] = 0;
  s.support[slot].assign(s.merged.begin(), s.merged.end());
  devhescal_slot_record(s, slot)[0] = kMarkerGeneral;
}

// The result's third and second derivatives over the union, then its first, each tuple once;
// the orders run downwards because each reads the operands' lower orders.
template <typename Third, typename Second, typename First>
void over_union(SecondOrderStack &s, double *out, Third third, Second second, First first) {
  const std::vector<int32_t> &u = s.merged;
  const int64_t n = s.num_positions, m = static_cast<int64_t>(u.size());
  if (s.order >= 3)
    for (int64_t x = 0; x < m; ++x)
      for (int64_t y = 0; y <= x; ++y)
        for (int64_t z = 0; z <= y; ++z)
          out[deriv_third(n, u[x], u[y], u[z])] = third(u[x], u[y], u[z]);
  if (s.order >= 2)
    for (int64_t x = 0; x < m; ++x)
      for (int64_t y = 0; y <= x; ++y) out[deriv_second(n, u[x], u[y])] = second(u[x], u[y]);
  if (s.order >= 1)
    for (int64_t x = 0; x < m; ++x) out[deriv_first(u[x])] = first(u[x]);
}

// x[0] += w[1] x[1] + ... for a general x[0]: only the tuples that touch another operand's
// support change, so a long sum that adds a few variables at a time costs what those few touch
// (times the row width at order 2), not the square of its support.
void add_to_first(SecondOrderStack &s, int32_t count, const int32_t *slots, const double *w) {
  View v[kMaxLinearOperands];
  uint8_t *mask = s.in_a.data();
  std::vector<int32_t> &first = s.support[slots[0]];
  s.touched.clear();
  for (int32_t k = 1; k < count; ++k)
    for (int32_t p : s.support[slots[k]]) {
      if ((mask[p] & kTouched) == 0) s.touched.push_back(p);
      mask[p] |= static_cast<uint8_t>(kTouched | (1u << k));
    }
  std::sort(s.touched.begin(), s.touched.end());
  bool grows = false;
  for (int32_t p : s.touched) {
    const bool in_first = std::binary_search(first.begin(), first.end(), p);
    if (in_first) mask[p] |= 1;
    grows = grows || !in_first;
  }
  if (grows) {
    s.merged.clear();
    std::set_union(first.begin(), first.end(), s.touched.begin(), s.touched.end(),
                   std::back_inserter(s.merged));
  }
  const std::vector<int32_t> &u = grows ? s.merged : first;
  for (int32_t k = 0; k < count; ++k) v[k] = view(s, slots[k], static_cast<uint8_t>(1u << k));
  v[0].untouched_in = true;
  const auto sum = [&](auto entry) {
    double z = 0.0;
    for (int32_t k = 0; k < count; ++k) z += w[k] * entry(v[k]);
    return z;
  };
  double *out = devhescal_slot_record(s, slots[0]);
  const int64_t n = s.num_positions;
  const auto touched = [&](int64_t p) { return (mask[p] & kTouched) != 0; };
  if (s.order >= 3)
    for (size_t x = 0; x < u.size(); ++x)
      for (size_t y = 0; y <= x; ++y)
        for (size_t z = 0; z <= y; ++z)
          if (touched(u[x]) || touched(u[y]) || touched(u[z]))
            out[deriv_third(n, u[x], u[y], u[z])] =
                sum([&](const View &r) { return r.third(u[x], u[y], u[z]); });
  if (s.order >= 2)
    for (int32_t o : s.touched)
      for (int32_t p : u) {
        if (touched(p) && p > o) continue;  // that pair comes with p
        const int32_t hi = std::max(o, p), lo = std::min(o, p);
        out[deriv_second(n, hi, lo)] = sum([&](const View &r) { return r.second(hi, lo); });
      }
  if (s.order >= 1)
    for (int32_t o : s.touched)
      out[deriv_first(o)] = sum([&](const View &r) { return r.first(o); });
  for (int32_t p : s.touched) mask[p] = 0;
  if (grows) first.swap(s.merged);
}

// A pass over a few positions (a term of a chained or block-separable sum, a row of two to four
// variables) at order 1 or 2: the rules copy their operands into dense records of a size fixed
// at compile time, with the support as a bit mask, past the position masks and the set unions of
// wider supports. Each entry is formed by the general rules' formula in their order of
// operations, so the records are the general rules' to the bit.
constexpr int kFewPositions = 4;

bool has_few_positions(const SecondOrderStack &s) {
  return s.num_positions >= 2 && s.num_positions <= kFewPositions && s.order >= 1 && s.order <= 2;
}

constexpr int pair_index(int i, int j) {
  return i * (i + 1) / 2 + j;
}

// A record over N positions, 0 outside its support (bit p: position p).
template <int N>
struct DenseRecord {
  uint32_t support;
  double first[N];
  double second[N * (N + 1) / 2];
};

constexpr bool has_bit(uint32_t mask, int p) {
  return ((mask >> p) & 1u) != 0;
}

// The dense records are loaded and stored a few times per operator: inlined into the rules, their
// loops over N and the pass's order unfold.
template <int N>
[[gnu::always_inline]] inline void load_dense(const SecondOrderStack &s, int32_t slot,
                                              DenseRecord<N> *d) {
  const int order = s.order;
  const double *rec = s.records.data() + static_cast<int64_t>(slot) * s.slot_len;
  const int marker = static_cast<int>(rec[0]);
  uint32_t support = 0;
  if (marker >= 2) {
    support = 1u << (marker - 2);
  } else if (marker == kMarkerGeneral) {
    for (int32_t p : s.support[slot]) support |= 1u << p;
  }
  d->support = support;
  const bool general = marker == kMarkerGeneral;
  for (int i = 0; i < N; ++i) {
    d->first[i] = !has_bit(support, i) ? 0.0 : (general ? rec[deriv_first(i)] : 1.0);
    if (order < 2) continue;
    for (int j = 0; j <= i; ++j)
      d->second[pair_index(i, j)] =
          general && has_bit(support, i) && has_bit(support, j) ? rec[deriv_second(N, i, j)] : 0.0;
  }
}

// Writes the entries of z on its support that touch a position of `changed` into the slot,
// which becomes a general record with that support.
template <int N>
[[gnu::always_inline]] inline void store_dense(SecondOrderStack &s, int32_t slot, uint32_t changed,
                                               const DenseRecord<N> &z) {
  const int order = s.order;
  double *rec = devhescal_slot_record(s, slot);
  std::vector<int32_t> &support = s.support[slot];
  support.clear();
  for (int i = 0; i < N; ++i) {
    if (!has_bit(z.support, i)) continue;
    support.push_back(i);
    if (has_bit(changed, i)) rec[deriv_first(i)] = z.first[i];
    if (order < 2) continue;
    for (int j = 0; j <= i; ++j)
      if (has_bit(z.support, j) && (has_bit(changed, i) || has_bit(changed, j)))
        rec[deriv_second(N, i, j)] = z.second[pair_index(i, j)];
  }
  rec[0] = kMarkerGeneral;
}

template <int N>
void few_unary(SecondOrderStack &s, int32_t slot, double d1, double d2) {
  const int order = s.order;
  DenseRecord<N> x, z;
  load_dense(s, slot, &x);
  z.support = x.support;
  for (int i = 0; i < N; ++i) {
    z.first[i] = d1 * x.first[i];
    if (order < 2) continue;
    for (int j = 0; j <= i; ++j)
      z.second[pair_index(i, j)] = d1 * x.second[pair_index(i, j)] + d2 * x.first[i] * x.first[j];
  }
  store_dense(s, slot, z.support, z);
}

template <int N>
void few_binary(SecondOrderStack &s, int32_t a, int32_t b, const BinaryPartials &p) {
  const int order = s.order;
  DenseRecord<N> x, y, z;
  load_dense(s, a, &x);
  load_dense(s, b, &y);
  z.support = x.support | y.support;
  for (int i = 0; i < N; ++i) {
    z.first[i] = p.a * x.first[i] + p.b * y.first[i];
    if (order < 2) continue;
    for (int j = 0; j <= i; ++j) {
      const double xi = x.first[i], xj = x.first[j], yi = y.first[i], yj = y.first[j];
      z.second[pair_index(i, j)] = p.a * x.second[pair_index(i, j)] +
                                   p.b * y.second[pair_index(i, j)] + p.aa * xi * xj +
                                   p.ab * (xi * yj + xj * yi) + p.bb * yi * yj;
    }
  }
  store_dense(s, a, z.support, z);
}

// The general rule; for w[0] = 1 on a general first operand, the entries that no other operand
// touches stay as they are, as add_to_first leaves them. `count` is an int32_t, or a constant
// (the two operands of a sum or difference) whose loops unfold.
template <int N, typename Count>
void few_linear(SecondOrderStack &s, Count count, const int32_t *slots, const double *w) {
  const int order = s.order;
  DenseRecord<N> v[kMaxLinearOperands], z;
  for (int32_t k = 0; k < count; ++k) load_dense(s, slots[k], &v[k]);
  uint32_t others = 0;
  for (int32_t k = 1; k < count; ++k) others |= v[k].support;
  const bool keeps_first = w[0] == 1.0 && devhescal_slot_record(s, slots[0])[0] == kMarkerGeneral;
  z.support = v[0].support | others;
  for (int i = 0; i < N; ++i) {
    double first = 0.0;
    for (int32_t k = 0; k < count; ++k) first += w[k] * v[k].first[i];
    z.first[i] = first;
    if (order < 2) continue;
    for (int j = 0; j <= i; ++j) {
      double second = 0.0;
      for (int32_t k = 0; k < count; ++k) second += w[k] * v[k].second[pair_index(i, j)];
      z.second[pair_index(i, j)] = second;
    }
  }
  store_dense(s, slots[0], keeps_first ? others : z.support, z);
}

// Runs rule<N> for the pass's number of positions.
template <template <int> class Rule, typename... Args>
void with_few_positions(SecondOrderStack &s, Args... args) {
  switch (s.num_positions) {
    case 2:
      return Rule<2>::run(s, args...);
    case 3:
      return Rule<3>::run(s, args...);
    default:
      return Rule<4>::run(s, args...);
  }
}

template <int N>
struct FewUnary {
  static void run(SecondOrderStack &s, int32_t slot, double d1, double d2) {
    few_unary<N>(s, slot, d1, d2);
  }
};
template <int N>
struct FewBinary {
  static void run(SecondOrderStack &s, int32_t a, int32_t b, const BinaryPartials *p) {
    few_binary<N>(s, a, b, *p);
  }
};
template <int N>
struct FewLinear {
  static void run(SecondOrderStack &s, int32_t count, const int32_t *slots, const double *w) {
    few_linear<N>(s, count, slots, w);
  }
};
template <int N>
struct FewPairLinear {
  static void run(SecondOrderStack &s, const int32_t *slots, const double *w) {
    few_linear<N>(s, std::integral_constant<int32_t, 2>{}, slots, w);
  }
};

}  // namespace

void devhescal_few_arithmetic(SecondOrderStack &s, bool linear, const int32_t *slots,
                              const double *w) {
  if (linear) {
    with_few_positions<FewPairLinear>(s, slots, w);
    return;
  }
  BinaryPartials p;
  p.a = w[0];
  p.b = w[1];
  p.ab = 1.0;
  with_few_positions<FewBinary>(s, slots[0], slots[1], &p);
}

int devhescal_reserve_slots(NlpCode *code, int32_t slots, int64_t length) {
  length = std::max<int64_t>(length, kMinSlotLength);
  // Every pass asks; but for its first passes over the widest rows, the records are there.
  const SecondOrderStack *held = code->second_order;
  const RowDerivBlock *held_block = code->row_deriv;
  if (held && held_block && slots <= held->num_slots && length <= held->slot_len &&
      static_cast<int64_t>(held_block->data.size()) >= length)
    return 0;
  SecondOrderStack &s = devhescal_second_order(code);
  const int64_t want_slots = std::max<int64_t>(slots, s.num_slots);
  const int64_t want_len = std::max(length, s.slot_len);
  if (want_len > kMaxPassDoubles / std::max<int64_t>(want_slots, 1)) return ZKERR_OUT_OF_MEMORY;
  if (want_len > s.slot_len) {
    std::vector<double> grown(static_cast<size_t>(want_slots * want_len), 0.0);
    for (int32_t k = 0; k < s.num_slots; ++k)
      std::copy(devhescal_slot_record(s, k), devhescal_slot_record(s, k) + s.slot_len,
                grown.data() + k * want_len);
    s.records.swap(grown);
    s.slot_len = want_len;
  } else if (want_slots > s.num_slots) {
    s.records.resize(static_cast<size_t>(want_slots * want_len), 0.0);
  }
  s.num_slots = static_cast<int32_t>(want_slots);
  s.support.resize(static_cast<size_t>(want_slots));
  RowDerivBlock &block = devhescal_row_block(code);
  if (static_cast<int64_t>(block.data.size()) < length) {
    ++block.writes;
    block.data.resize(static_cast<size_t>(length), 0.0);
  }
  return 0;
}

void devhescal_begin_pass(NlpCode *code, int32_t n, int order) {
  SecondOrderStack &s = devhescal_second_order(code);
  s.num_positions = n;
  s.order = order;
  // The pass reads the marks of its n positions only: those are cleared, the room kept.
  if (s.in_a.size() < static_cast<size_t>(n)) s.in_a.resize(static_cast<size_t>(n));
  std::fill_n(s.in_a.begin(), n, uint8_t{0});
}

void devhescal_unary(NlpCode *code, int32_t slot, double d1, double d2, double d3) {
  SecondOrderStack &s = *code->second_order;
  if (devhescal_one_position(s)) {
    const ScalarDerivatives x = devhescal_scalar_derivatives(s, slot);
    devhescal_store_scalar(s, slot, x.in_support, d1 * x.first,
                           d1 * x.second + d2 * x.first * x.first);
    return;
  }
  if (has_few_positions(s)) {
    with_few_positions<FewUnary>(s, slot, d1, d2);
    return;
  }
  mark_supports(s, 1, &slot);
  const View x = view(s, slot, 1);
  over_union(
      s, devhescal_slot_record(s, slot),
      [&](int64_t i, int64_t j, int64_t k) {
        return d1 * x.third(i, j, k) +
               d2 * (x.second(i, j) * x.first(k) + x.second(i, k) * x.first(j) +
                     x.second(j, k) * x.first(i)) +
               d3 * x.first(i) * x.first(j) * x.first(k);
      },
      [&](int64_t i, int64_t j) { return d1 * x.second(i, j) + d2 * x.first(i) * x.first(j); },
      [&](int64_t i) { return d1 * x.first(i); });
  finish(s, slot);
}

void devhescal_binary(NlpCode *code, int32_t a, int32_t b, const BinaryPartials &p) {
  SecondOrderStack &s = *code->second_order;
  if (devhescal_one_position(s)) {
    devhescal_scalar_binary(s, a, b, p);
    return;
  }
  if (has_few_positions(s)) {
    with_few_positions<FewBinary>(s, a, b, &p);
    return;
  }
  const int32_t slots[2] = {a, b};
  mark_supports(s, 2, slots);
  const View x = view(s, a, 1), y = view(s, b, 2);
  auto third = [&](int64_t i, int64_t j, int64_t k) {
    const double xi = x.first(i), xj = x.first(j), xk = x.first(k);
    const double yi = y.first(i), yj = y.first(j), yk = y.first(k);
    const double xij = x.second(i, j), xik = x.second(i, k), xjk = x.second(j, k);
    const double yij = y.second(i, j), yik = y.second(i, k), yjk = y.second(j, k);
    return p.a * x.third(i, j, k) + p.b * y.third(i, j, k) +
           p.aa * (xij * xk + xik * xj + xjk * xi) +
           p.ab * (xij * yk + xik * yj + xjk * yi + yij * xk + yik * xj + yjk * xi) +
           p.bb * (yij * yk + yik * yj + yjk * yi) + p.aaa * xi * xj * xk +
           p.aab * (xi * xj * yk + xi * yj * xk + yi * xj * xk) +
           p.abb * (xi * yj * yk + yi * xj * yk + yi * yj * xk) + p.bbb * yi * yj * yk;
  };
  auto second = [&](int64_t i, int64_t j) {
    const double xi = x.first(i), xj = x.first(j), yi = y.first(i), yj = y.first(j);
    return p.a * x.second(i, j) + p.b * y.second(i, j) + p.aa * xi * xj +
           p.ab * (xi * yj + xj * yi) + p.bb * yi * yj;
  };
  auto first = [&](int64_t i) { return p.a * x.first(i) + p.b * y.first(i); };
  over_union(s, devhescal_slot_record(s, a), third, second, first);
  finish(s, a);
}

void devhescal_linear(NlpCode *code, int32_t count, const int32_t *slots, const double *w) {
  SecondOrderStack &s = *code->second_order;
  if (devhescal_one_position(s)) {
    devhescal_scalar_linear(s, count, slots, w);
    return;
  }
  if (has_few_positions(s)) {
    with_few_positions<FewLinear>(s, count, slots, w);
    return;
  }
  if (w[0] == 1.0 && devhescal_marker(code, slots[0]) == kMarkerGeneral) {
    add_to_first(s, count, slots, w);
    return;
  }
  mark_supports(s, count, slots);
  View v[kMaxLinearOperands];
  for (int32_t k = 0; k < count; ++k) v[k] = view(s, slots[k], static_cast<uint8_t>(1u << k));
  const auto sum = [&](auto entry) {
    double z = 0.0;
    for (int32_t k = 0; k < count; ++k) z += w[k] * entry(v[k]);
    return z;
  };
  over_union(
      s, devhescal_slot_record(s, slots[0]),
      [&](int64_t i, int64_t j, int64_t k) {
        return sum([&](const View &r) { return r.third(i, j, k); });
      },
      [&](int64_t i, int64_t j) { return sum([&](const View &r) { return r.second(i, j); }); },
      [&](int64_t i) { return sum([&](const View &r) { return r.first(i); }); });
  finish(s, slots[0]);
}

bool devhescal_takes_arithmetic(const NlpCode *code) {
  return devhescal_one_position(*code->second_order) || has_few_positions(*code->second_order);
}

void devhescal_nary(NlpCode *code, int32_t count, const int32_t *slots, const double *g,
                    const double *hessian, const double *third) {
  SecondOrderStack &s = *code->second_order;
  mark_supports(s, count, slots);
  View v[kMaxLinearOperands];
  for (int32_t k = 0; k < count; ++k) v[k] = view(s, slots[k], static_cast<uint8_t>(1u << k));
  const auto h = [&](int32_t a, int32_t b) { return hessian[a * count + b]; };
  over_union(
      s, devhescal_slot_record(s, slots[0]),
      [&](int64_t i, int64_t j, int64_t k) {
        double z = 0.0;
        for (int32_t a = 0; a < count; ++a) {
          z += g[a] * v[a].third(i, j, k);
          for (int32_t b = 0; b < count; ++b) {
            z += h(a, b) * (v[a].second(i, j) * v[b].first(k) + v[a].second(i, k) * v[b].first(j) +
                            v[a].second(j, k) * v[b].first(i));
            if (!third) continue;
            for (int32_t c = 0; c < count; ++c)
              z += third[(a * count + b) * count + c] * v[a].first(i) * v[b].first(j) *
                   v[c].first(k);
          }
        }
        return z;
      },
      [&](int64_t i, int64_t j) {
        double z = 0.0;
        for (int32_t a = 0; a < count; ++a) {
          z += g[a] * v[a].second(i, j);
          for (int32_t b = 0; b < count; ++b) z += h(a, b) * v[a].first(i) * v[b].first(j);
        }
        return z;
      },
      [&](int64_t i) {
        double z = 0.0;
        for (int32_t a = 0; a < count; ++a) z += g[a] * v[a].first(i);
        return z;
      });
  finish(s, slots[0]);
}

void devhescal_reset_slot(NlpCode *code, int32_t slot) {
  devhescal_unary(code, slot, 0.0, 0.0, 0.0);
}

void devhescal_store_result(NlpCode *code, double value) {
  SecondOrderStack &s = *code->second_order;
  RowDerivBlock &result = devhescal_row_block(code);
  ++result.writes;
  std::vector<double> &block = result.data;
  const int64_t len = deriv_record_length(s.num_positions, s.order);
  std::fill(block.begin(), block.begin() + len, 0.0);
  const int marker = devhescal_marker(code, 0);
  block[0] = marker;
  block[1] = value;
  if (marker >= 2 && s.order >= 1) block[deriv_first(marker - 2)] = 1.0;
  if (marker != kMarkerGeneral) return;
  if (devhescal_one_position(s)) {
    const ScalarDerivatives x = devhescal_scalar_derivatives(s, 0);
    if (!x.in_support) return;
    if (s.order >= 2) block[deriv_second(1, 0, 0)] = x.second;
    block[deriv_first(0)] = x.first;
    return;
  }
  const int32_t zero = 0;
  mark_supports(s, 1, &zero);
  const View x = view(s, 0, 1);
  over_union(
      s, block.data(), [&](int64_t i, int64_t j, int64_t k) { return x.third(i, j, k); },
      [&](int64_t i, int64_t j) { return x.second(i, j); }, [&](int64_t i) { return x.first(i); });
  for (int32_t p : s.merged) s.in_a[p] = 0;
}

int devhescal_scatter_gradient(SolverModel *model, int program, int row, double *grad) {
  NlpCode *c = model->nlp_code;
  const SecondOrderStack &s = *c->second_order;
  const std::vector<double> &block = c->row_deriv->data;
  if (grad && c->row_var_lists)
    for (int32_t p = 0; p < s.num_positions; ++p)
      grad[c->row_var_lists->list[p]] = block[deriv_first(p)];
  const RowLinearLists *lists = c->row_linear_lists;
  // A code range (row -1) has no linear list of its own.
  if (!lists || lists->heads.empty() || row < 0 || program < 0 || program > 1) return 0;
  const int32_t n = model->num_cols;
  if (program == 0) {
    for (int32_t node = lists->heads[0]; node > 0; node = lists->next[node - 1])
      if (grad) grad[lists->var[node - 1]] = model->obj_coef[node - 1];
    return 0;
  }
  for (int32_t node = lists->heads[row + 1]; node > 0; node = lists->next[n + node - 1]) {
    const int32_t e = node - 1;
    if (model->a_rows[e] != row) return ZKERR_INTERNAL_ERROR;
    if (grad) grad[lists->var[n + e]] = model->a_values[e];
  }
  return 0;
}
