// Small stateless helpers that the cut code shares with branch and bound and the MIP presolve:
// the comparators the separators sort their records with, rounding to sums of multiples of two
// step sizes, greatest common divisors of ints and of decimal reals, and a heap sort of an
// index array by a key array. None of them keeps state, allocates memory or reports errors.
#ifndef MIP_CUT_ARITH_H
#define MIP_CUT_ARITH_H

#include <cstdint>

// The records the comparators order. Each comparator takes two pointers to records of its kind
// (as qsort hands them) and returns -1 when the first sorts before the second, 1 when after and
// 0 when they are equal in its order; equal records keep no fixed order.
struct CutKeyRecord {  // divbandb_cmp_key_asc, _negative_first_key_asc, _key_desc_index_asc
  int32_t index;
  double key;
};
struct CutFkeyRecord {  // divbandb_cmp_fkey_asc
  int32_t index;
  float key;
};
struct CutGroupFkeyRecord {  // divbandb_cmp_group_fkey_asc
  int32_t item;              // not read
  int32_t group;
  float key;
};
struct CutFkeyKeyRecord {  // divbandb_cmp_fkey_asc_key_desc
  int32_t index;           // not read
  float key1;
  double key2;
};

// One signed int, ascending.
int divbandb_cmp_int_asc(const void *a, const void *b);
// Ascending key.
int divbandb_cmp_key_asc(const void *a, const void *b);
int divbandb_cmp_fkey_asc(const void *a, const void *b);
// Ascending group, then ascending key.
int divbandb_cmp_group_fkey_asc(const void *a, const void *b);
// Records with a negative index before the others; within each group ascending key.
int divbandb_cmp_negative_first_key_asc(const void *a, const void *b);
// Descending key; equal keys by ascending index.
int divbandb_cmp_key_desc_index_asc(const void *a, const void *b);
// Ascending key1; equal key1 by descending key2.
int divbandb_cmp_fkey_asc_key_desc(const void *a, const void *b);
// Literals (int32: v >= 0 column v, v < 0 the complement of column ~v) by ascending column; a
// column and its complement compare equal.
int divbandb_cmp_literal_index(const void *a, const void *b);

// The largest i * big + m * small (i, m >= 0 whole) not above c, where big and small are the
// larger and the smaller of a and b. Returns c unchanged when c, a or b is negative or not a
// number, when both steps are 0, or when the search would take more than 10000 steps of the
// larger size or 1e8 steps of the smaller one. No tolerance: a combination counts only when it
// is at most c itself.
double divbandb_combo_floor(double a, double b, double c);
// The smallest such combination that is not below c less (|c| + 1) * 1e-10, with the same
// give-up rules.
double divbandb_combo_ceil(double a, double b, double c);

// Greatest common divisor of |a| and |b| (Euclid); gcd(a, 0) = |a|, gcd(0, 0) = 0, never
// negative. Computed and returned in 64 bits: |INT_MIN| overflows an int, and gcd(INT_MIN, 0)
// is 2^31.
int64_t divbandb_gcd(int a, int b);

// Sorts the `count` entries of `index` by ascending key[index[k]], in place by a heap sort
// (count log count steps, no memory). Equal keys end in no fixed order.
void divbandb_sort_by_key(int count, int *index, const double *key);

// The largest common divisor of |a| and |b| that is an integer divided by a power of ten up to
// 10^4, both values being integral within the relative tolerance c after that scaling; the
// larger value when the two are equal within min(1e-10, c); 0 when no such divisor is found, a
// value is 0, or the larger value exceeds 1e8 at the scale tried.
double divbandb_real_gcd(double a, double b, double c);

#endif
