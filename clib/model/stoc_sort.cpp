// Sorts of parallel arrays and the number format of the stochastic code.
//
// The sorts are one introsort over element positions: a three-way partition around the median
// of three (keys equal to the pivot are gathered in the middle and left alone, so a key array of
// few distinct values, as the stage numbers of rows and columns are, sorts in O(n log n)), the
// smaller side first by recursion, and a heap sort of a range once the partitions go too deep.
#include "model/stoc_sort.h"

#include <cmath>
#include <utility>

namespace {

// Elements are positions; less(i, j) compares elements i and j, swap(i, j) exchanges them in
// every array.
template <class Less, class Swap>
void sift_down(int first, int root, int count, Less &less, Swap &swap) {
  for (;;) {
    int child = 2 * root + 1;
    if (child >= count) return;
    if (child + 1 < count && less(first + child, first + child + 1)) ++child;
    if (!less(first + root, first + child)) return;
    swap(first + root, first + child);
    root = child;
  }
}

template <class Less, class Swap>
void heap_sort(int first, int last, Less &less, Swap &swap) {
  const int count = last - first + 1;
  for (int root = count / 2 - 1; root >= 0; --root) sift_down(first, root, count, less, swap);
  for (int end = count - 1; end > 0; --end) {
    swap(first, first + end);
    sift_down(first, 0, end, less, swap);
  }
}

// Moves the median of first, middle and last to first.
template <class Less, class Swap>
void median_to_first(int first, int last, Less &less, Swap &swap) {
  const int mid = first + (last - first) / 2;
  if (less(mid, first)) swap(mid, first);
  if (less(last, first)) swap(last, first);
  if (less(last, mid)) swap(last, mid);
  swap(first, mid);
}

template <class Less, class Swap>
void intro_sort(int first, int last, int depth, Less &less, Swap &swap) {
  while (first < last) {
    if (depth-- == 0) {
      heap_sort(first, last, less, swap);
      return;
    }
    median_to_first(first, last, less, swap);
    // [first, lt) below the pivot, [lt, i) equal to it (the pivot stays at lt), (gt, last]
    // above.
    int lt = first, i = first + 1, gt = last;
    while (i <= gt) {
      if (less(i, lt)) {
        swap(lt++, i++);
      } else if (less(lt, i)) {
        swap(i, gt--);
      } else {
        ++i;
      }
    }
    if (lt - first < last - gt) {
      intro_sort(first, lt - 1, depth, less, swap);
      first = gt + 1;
    } else {
      intro_sort(gt + 1, last, depth, less, swap);
      last = lt - 1;
    }
  }
}

template <class Less, class Swap>
void sort_range(int first, int last, Less less, Swap swap) {
  if (first >= last) return;
  const int depth = 2 * static_cast<int>(std::log2(static_cast<double>(last - first + 1))) + 2;
  intro_sort(first, last, depth, less, swap);
}

}  // namespace

void spex_sort_by_int_key(double *values, int *keys, int *second_keys, int first, int last) {
  sort_range(
      first, last,
      [&](int i, int j) {
        return keys[i] < keys[j] || (keys[i] == keys[j] && second_keys[i] < second_keys[j]);
      },
      [&](int i, int j) {
        std::swap(values[i], values[j]);
        std::swap(keys[i], keys[j]);
        std::swap(second_keys[i], second_keys[j]);
      });
}

void spex_sort_by_double(int *values, double *keys, int first, int last) {
  sort_range(
      first, last, [&](int i, int j) { return keys[i] < keys[j]; },
      [&](int i, int j) {
        std::swap(values[i], values[j]);
        std::swap(keys[i], keys[j]);
      });
}

void spex_sort_doubles_by_int_key(double *values, int *keys, int first, int last) {
  sort_range(
      first, last, [&](int i, int j) { return keys[i] < keys[j]; },
      [&](int i, int j) {
        std::swap(values[i], values[j]);
        std::swap(keys[i], keys[j]);
      });
}

void spex_stack_sort_ints_by_int_key(int *values, int *keys, int n) {
  sort_range(
      0, n - 1, [&](int i, int j) { return keys[i] < keys[j]; },
      [&](int i, int j) {
        std::swap(values[i], values[j]);
        std::swap(keys[i], keys[j]);
      });
}

int spex_compare_doubles(const void *a, const void *b) {
  const double x = *static_cast<const double *>(a);
  const double y = *static_cast<const double *>(b);
  if (x > y) return 1;
  if (x < y) return -1;
  return 0;
}

namespace {

// The format that fits x into 12 characters: fixed with as many decimals as the integer part
// leaves (one fewer for the sign of a negative number), else the exponent form.
const char *format_of(double x) {
  static const char *const kFixed[] = {"%12.10f", "%12.9f", "%12.8f", "%12.7f", "%12.6f",
                                       "%12.5f",  "%12.4f", "%12.3f", "%12.2f", "%12.1f"};
  if (x == 0) return "%12.10f";
  if (std::isnan(x)) return "%12.4e";
  if (x > 0) {
    if (x < 1e-4 || x >= 1e10) return "%12.5e";
    double bound = 10;
    for (int k = 0; k < 10; ++k, bound *= 10)
      if (x < bound) return kFixed[k];
    return "%12.5e";
  }
  if (x > -1e-4 || x <= -1e9) return "%12.4e";
  double bound = 10;
  for (int k = 1; k < 10; ++k, bound *= 10)
    if (x > -bound) return kFixed[k];
  return "%12.4e";
}

}  // namespace

void spex_number_format(char *buffer, double x) {
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wformat-nonliteral"
  std::snprintf(buffer, 14, format_of(x), x);
#pragma GCC diagnostic pop
}

void spex_fprint_number(FILE *stream, double x) {
  char buffer[16];
  spex_number_format(buffer, x);
  std::fputs(buffer, stream);
}
