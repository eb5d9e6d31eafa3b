// Sorts of parallel arrays by a key array, the comparison of doubles for binary searches, and
// the 12-character number format of the stochastic files and reports. The sorts are not stable
// (only spex_sort_by_int_key orders equal keys, by its second key) and take O(n log n) steps
// whatever the keys, few distinct ones included; they allocate nothing.
#ifndef MODEL_STOC_SORT_H
#define MODEL_STOC_SORT_H

#include <cstdio>

// Sort the inclusive range first .. last (nothing when first >= last) ascending by the key; the
// companion arrays move with their keys.
// By keys, equal keys by second_keys; `values` move along.
void spex_sort_by_int_key(double *values, int *keys, int *second_keys, int first, int last);
void spex_sort_by_double(int *values, double *keys, int first, int last);
void spex_sort_doubles_by_int_key(double *values, int *keys, int first, int last);
// Sorts elements 0 .. n-1 ascending by key, carrying `values`; nothing for n < 2.
void spex_stack_sort_ints_by_int_key(int *values, int *keys, int n);

// 1 when *a > *b, -1 when *a < *b, 0 otherwise (equal, or a NaN on either side): for bsearch
// over ascending doubles.
int spex_compare_doubles(const void *a, const void *b);

// Writes x in 12 characters with as many decimals as fit (13 when rounding carries into the
// next power of ten): `buffer` holds at least 14 characters.
void spex_number_format(char *buffer, double x);
void spex_fprint_number(FILE *stream, double x);

#endif
