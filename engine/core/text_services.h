// Small shared routines of the engine: character and text helpers, vector comparison, the heaps
// used for sorting, and the prime that sizes hash tables. Text positions are one-based (position
// p of a text is text[p - 1]); arrays passed to the heap routines are one-based too (element k of
// an array a is a[k - 1]).
#ifndef ENGINE_CORE_TEXT_SERVICES_H
#define ENGINE_CORE_TEXT_SERVICES_H

#include <cstdint>

// The character with a to z turned into A to Z; nothing else changes. UPCHAR2 is the same.
void UPCHAR(char *out, const char *in);
void UPCHAR2(char *out, const char *in);
// Number of characters before the first NUL.
int32_t LENSTR(const char *text);
// Appends the second text to the first (a buffer of capacity bytes) and puts a NUL after it;
// what does not fit is left out. Returns the new length.
int32_t CATSTR(char *text, int32_t capacity, const char *append);
// Looks at the positions after *position up to end: at the first non-blank, sets the position
// there and returns the character; when there is none, sets the position to end + 1 and
// returns a blank.
void NXTNONBL(const char *text, int32_t *position, const int32_t *end, char *out);

// Compares a(p..p+n-1) with b(q..q+n-1): 1 at the first element where a is greater, -1 where it
// is smaller, 0 when all n are equal.
void CMPIVEC(const int32_t *a, const int32_t *p, const int32_t *b, const int32_t *q,
             const int32_t *n, int32_t *out);
// Rearranges h(1..n) into a max-heap of the vectors of length len that start at v(h(k)).
void HEAPVEC(const int32_t *n, const int32_t *len, int32_t *h, const int32_t *v);
// Moves the top h(1) to position n and restores the heap on positions 1 to n - 1.
void HEAPVECPOP(const int32_t *n, const int32_t *len, int32_t *h, const int32_t *v);
// Rearranges h(1..n) into a max-heap ordered by the keys k(h(.)).
void HEAPINT(const int32_t *n, int32_t *h, const int32_t *k);
// Moves the top h(1) to position n and restores the heap on positions 1 to n - 1.
void HEAPINTPOP(const int32_t *n, int32_t *h, const int32_t *k);
// For n <= 3, n; otherwise the first of n (n + 1 when even) and the odd numbers after it that no
// odd number from 3 up to its square root divides.
void NEXTPRIME(const int32_t *n, int32_t *m);

#endif
