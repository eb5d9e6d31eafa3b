// The expression text stack: the small kit with which the displays build readable text for
// expressions and statements out of pieces, and two text helpers they share.
//
// A stack is three items its owner keeps and passes to every operation: a one-based array of
// heap character arrays (nobjhand, entry 0 unused), a parallel one-based array of their lengths
// (nobjlen) and the count of live objects (*nobjs; object *nobjs is the top). Texts are not
// terminated. The owner starts with a count of 0, fixes the capacity of both arrays (a push
// needs room for entry *nobjs + 1) and releases the objects left when done (RLSHEAP).
//
// Every operation returns *status 0 done, or 1 when a heap allocation failed (the stack is then
// as it was, apart from the object being changed). Indexes are the caller's to keep in range:
// k from 1 to *nobjs; joins and wraps on an empty stack are not made. At trace level above 1
// each operation writes its entry and exit with a dump of the stack to the current output unit.
#ifndef ENGINE_DISPLAY_EXPRESSION_TEXT_H
#define ENGINE_DISPLAY_EXPRESSION_TEXT_H

#include <cstdint>

#include "engine/core/tpotype.h"

// A new top object holding a copy of the *n characters of text.
void PUSHSTRING(TPOTYPE *tpo, const char *text, const int32_t *n, void **nobjhand, int32_t *nobjlen,
                int32_t *nobjs, int32_t *status);
// Adds the *n characters at the end of object *k. A text starting with ")" given to a top object
// that is exactly two characters starting with "(" removes that object instead.
void APPENDSTRINGTOOBJ(TPOTYPE *tpo, const int32_t *k, const char *text, const int32_t *n,
                       void **nobjhand, int32_t *nobjlen, int32_t *nobjs, int32_t *status);
// Puts the *n characters in front of object *k.
void PREPENDSTRINGTOOBJ(TPOTYPE *tpo, const int32_t *k, const char *text, const int32_t *n,
                        void **nobjhand, int32_t *nobjlen, int32_t *nobjs, int32_t *status);
// Adds the top object at the end of the one below it; the stack shrinks by one. A left object
// of exactly " 0 +" or " 1 *" is dropped in favour of the right one. Nothing with fewer than two
// objects.
void APPENDTOPTWOOBJS(TPOTYPE *tpo, int32_t *nobjs, void **nobjhand, int32_t *nobjlen,
                      int32_t *status);
// The top object T becomes " (" T ")".
void WRAPTOPWITHPARENS(TPOTYPE *tpo, void **nobjhand, int32_t *nobjlen, const int32_t *nobjs,
                       int32_t *status);
// The trace dump of the stack: the count, the storage handle of the second slot and every object
// from the top down.
void SHOWSTACK(TPOTYPE *tpo, void *const *nobjhand, const int32_t *nobjlen, const int32_t *nobjs);

// The identifier form of a printable name: "_" in front of a leading digit; A-Z and 0-9 kept,
// blanks and ")" dropped, every other character "_" (X( I, J) gives X_I_J). *length holds the
// source length on entry and the target length on return; target has room for *length + 1
// characters. A length of 0 or less leaves both untouched.
void CLEANNAME(const char *source, char *target, int32_t *length);

// Copies the next word of the heap text *handle (*m characters) from position *p + 1 on: its
// leading blanks, its non-blank characters and the one blank after them, which ends the scan.
// *p ends on the last character copied; *count is the number copied (0 when *p >= *m). target
// has room for the rest of the text.
void NEXTWORD(void *const *handle, const int32_t *m, int32_t *p, char *target, int32_t *count);

// The characters of a heap text.
inline char *heapChars(void *handle) {
  return static_cast<char *>(handle);
}

#endif
