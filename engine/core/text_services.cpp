// Character, text, comparison, heap and prime routines (see text_services.h).
#include "engine/core/text_services.h"

#include <cstring>
#include <utility>

namespace {

// Sifts element k of the one-based heap h(1..n) down. The right child is taken only when it is
// strictly greater than the left one; the element sinks while strictly smaller than that child.
template <typename Greater>
void siftDown(int32_t *h, int32_t k, int32_t n, Greater greater) {
  while (2 * k <= n) {
    int32_t c = 2 * k;
    // The bound check keeps a last parent without a right child from reading past h(n).
    if (c + 1 <= n && greater(h[c], h[c - 1])) ++c;
    if (!greater(h[c - 1], h[k - 1])) break;
    std::swap(h[k - 1], h[c - 1]);
    k = c;
  }
}

template <typename Greater>
void buildHeap(int32_t *h, int32_t n, Greater greater) {
  // Elements above n / 2 have no children, so they are heaps already. Going down from there means
  // both subtrees of k are in order before k is sifted: with n = 7 the order is 3, 2, 1.
  for (int32_t k = n / 2; k >= 1; --k) siftDown(h, k, n, greater);
}

template <typename Greater>
void popHeap(int32_t *h, int32_t n, Greater greater) {
  if (n < 2) return;
  std::swap(h[0], h[n - 1]);
  // The old top now sits at n, outside the sifted range. Popping with n, n - 1, ..., 2 in turn
  // therefore leaves h in ascending order.
  siftDown(h, 1, n - 1, greater);
}

int32_t compareVectors(const int32_t *v, int32_t p, int32_t q, int32_t len) {
  for (int32_t i = 0; i < len; ++i) {
    if (v[p - 1 + i] > v[q - 1 + i]) return 1;
    if (v[p - 1 + i] < v[q - 1 + i]) return -1;
  }
  return 0;
}

bool isOddPrime(int64_t m) {
  // Even divisors are not tried, so m must be odd. The 64-bit d keeps d * d from overflowing.
  for (int64_t d = 3; d * d <= m; d += 2) {
    if (m % d == 0) return false;
  }
  return true;
}

}  // namespace

void UPCHAR(char *out, const char *in) {
  *out = (*in >= 'a' && *in <= 'z') ? static_cast<char>(*in - 'a' + 'A') : *in;
}

void UPCHAR2(char *out, const char *in) {
  UPCHAR(out, in);
}

int32_t LENSTR(const char *text) {
  return static_cast<int32_t>(std::strlen(text));
}

int32_t CATSTR(char *text, int32_t capacity, const char *append) {
  int32_t n = LENSTR(text);
  // One byte stays reserved for the NUL: with capacity 5 and "abc" held, one more character fits
  // and the NUL goes to text[4].
  for (const char *p = append; *p != '\0' && n + 1 < capacity; ++p) text[n++] = *p;
  if (n < capacity) text[n] = '\0';
  return n;
}

void NXTNONBL(const char *text, int32_t *position, const int32_t *end, char *out) {
  for (int32_t p = *position + 1; p <= *end; ++p) {
    // A negative start position makes p less than 1; the test skips those values before text is
    // read.
    if (p >= 1 && text[p - 1] != ' ') {
      *position = p;
      *out = text[p - 1];
      return;
    }
  }
  *position = *end + 1;
  *out = ' ';
}

void CMPIVEC(const int32_t *a, const int32_t *p, const int32_t *b, const int32_t *q,
             const int32_t *n, int32_t *out) {
  *out = 0;
  // A count of 0 or less compares nothing and leaves the result 0.
  for (int32_t i = 0; i < *n; ++i) {
    if (a[*p - 1 + i] > b[*q - 1 + i]) {
      *out = 1;
      return;
    }
    if (a[*p - 1 + i] < b[*q - 1 + i]) {
      *out = -1;
      return;
    }
  }
}

void HEAPVEC(const int32_t *n, const int32_t *len, int32_t *h, const int32_t *v) {
  int32_t l = *len;
  // Only the start positions in h are moved; the vectors in v stay where they are.
  buildHeap(h, *n, [&](int32_t x, int32_t y) { return compareVectors(v, x, y, l) > 0; });
}

void HEAPVECPOP(const int32_t *n, const int32_t *len, int32_t *h, const int32_t *v) {
  int32_t l = *len;
  popHeap(h, *n, [&](int32_t x, int32_t y) { return compareVectors(v, x, y, l) > 0; });
}

void HEAPINT(const int32_t *n, int32_t *h, const int32_t *k) {
  buildHeap(h, *n, [&](int32_t x, int32_t y) { return k[x - 1] > k[y - 1]; });
}

void HEAPINTPOP(const int32_t *n, int32_t *h, const int32_t *k) {
  popHeap(h, *n, [&](int32_t x, int32_t y) { return k[x - 1] > k[y - 1]; });
}

void NEXTPRIME(const int32_t *n, int32_t *m) {
  if (*n <= 3) {
    *m = *n;
    return;
  }
  // The search runs in 64 bits so that stepping past a large n cannot overflow. For n = 24 it
  // tries 25 (divisible by 5), 27 (by 3) and stops at 29. The result fits 32 bits because
  // 2147483647 is itself prime.
  int64_t candidate = (*n % 2 == 0) ? int64_t{*n} + 1 : *n;
  while (!isOddPrime(candidate)) candidate += 2;
  *m = static_cast<int32_t>(candidate);
}
