// EVALIL, the numeric interpreter of compiled instruction lists (engine/language/ilist.h): it
// runs the codes between a start and an end position on a value stack and leaves one number,
// the value of a model row, of a derived attribute element or of an output expression.
//
// Errors that arise inside an expression are deferred: the interpreter records the status and
// the message arguments of the state record (MSGINT, MSGDBL, STMTLINE) as a numbered record,
// marks the spoilt value with the record's number and goes on. An operation on marked operands
// is skipped and its result carries the largest of their marks, so the most recently recorded
// error wins. Only when a marked value reaches the end of the run does its record become the
// run's status; the caller prints the message. Errors that make going on meaningless (a wrong
// kind of operand, exhausted memory, too complex an expression) end the run at once.
#ifndef ENGINE_INTERPRETER_INSTRUCTION_INTERPRETER_H
#define ENGINE_INTERPRETER_INSTRUCTION_INTERPRETER_H

#include <cstdint>
#include <string>

#include "engine/core/tpotype.h"

// Kinds of value-stack entries (shared with the statement executor).
enum EntryKind : int32_t {
  XK_NUM = -16000,   // a number
  XK_TEXT = -16001,  // a text: the reference is its work-memory block, the value its length
  XK_ROW = -16002,   // a row of the generated model with its slack as the value
  XK_VAR = -16003,   // a scalar variable with its primal value as the value
  XK_DEFERR = -100,  // a value spoilt by a deferred error
};

// The kinds that only the statement executor (engine/calc/statement_executor.h) makes; the data
// links read the targets of a CALC data statement by them.
enum StatementEntryKind : int32_t {
  XK_UNDEF = -16004,    // depends on a variable that is not fixed yet (analysis mode)
  XK_ATTREF = -16005,   // an attribute element given by the subscripts above it: its value
  XK_NAMEREF = -16006,  // the same element: its member name
  XK_ROWREF = -16007,   // a member of a constraint family: its slack
  XK_MODREF = -16008,   // a submodel reference (@GENSCENE)
};

// Statuses of EVALIL. Deferred ones come back only when the spoilt value reaches the end.
enum EvalStatus : int32_t {
  kEvalOk = 0,
  kEvalIllegalCode = 1,    // ends: a code without an operation (a fault of the list's writer)
  kEvalNoElement = 2,      // deferred: a variable element whose subscripts name none
  kEvalNotText = 3,        // ends: @STRLEN of something that is not a text
  kEvalWrongKind = 4,      // ends: an operand of the wrong kind
  kEvalDomain = 5,         // deferred: a domain error; MSGDBL(1) holds the error value
  kEvalTooManyTexts = 6,   // ends: a 257th text
  kEvalNoMemory = 7,       // ends: work memory exhausted
  kEvalTooComplex = 8,     // ends: stack, index or loop limit (message 85 shown)
  kEvalSetNotReady = 9,    // deferred: a set not yet computed (or that cannot be); MSGDBL(1) = it
  kEvalBadName = 10,       // deferred: no member name could be built; MSGINT(1) = the set
  kEvalNoRow = 11,         // deferred: a row element whose subscripts name no row
  kEvalNotReference = 12,  // deferred: @NAME, @RANGEU or @RANGED of a plain value
  kEvalNoDuals = 13,       // deferred: @DUAL without dual values
  kEvalNoRanges = 14,      // deferred: @RANGEU or @RANGED without range values
  kEvalTextMix = 15,       // deferred: a text where the operation takes numbers
  kEvalBadFormat = 16,     // ends: @FORMAT without a valid format
};

// Limits of one run.
inline constexpr int32_t kEvalStackMax = 512;
inline constexpr int32_t kEvalIndexMax = 60;
inline constexpr int32_t kEvalLoopMax = 20;
inline constexpr int32_t kEvalTextMax = 256;
// Message shown when a limit is reached.
inline constexpr int32_t kMsgTooComplex = 85;

// Runs ilist[start..end] (ilist[0] is position 1). index_values[0..index_count-1] are the
// caller's index values, aux the integers that PUSH ATX reads (1-based: aux[k - 1]). On entry
// *stop_position above 0 makes a BEGROW (-1) end the run; on return it is the position reached.
// options bit 0: line breaks of @NEWLINE are a line feed only. *accumulator collects the
// auxiliary outputs of the statistical functions. *result is the value of the bottom entry (the
// error value for a domain error). Returns -1 when a variable pushed by the run is not fixed in
// the generated model (its class code below 4), else 0.
int32_t EVALIL(WORKAREA *work, TPOTYPE *tpo, const int32_t *ilist, const int32_t *start,
               const int32_t *end, const int32_t *index_values, const int32_t *index_count,
               const int32_t *aux, int32_t *stop_position, const int32_t *options, int32_t *status,
               double *accumulator, double *result);

// Append one item to the output list of engine/state/interpreter_state.h (OUTITEMBLK ...): a text
// (its characters then a NUL, padded to a multiple of 4) or a number. False when the work memory
// ran out (the list then holds the items before it). releaseOutputItems (core/model_release.h)
// empties the list.
bool appendOutputText(WORKAREA *work, TPOTYPE *tpo, const std::string &text);
bool appendOutputNumber(WORKAREA *work, TPOTYPE *tpo, double value);

// Writes "? FATAL ERROR - ILLEGAL OP CODE:" and the code in a field of 10 on the terminal: an
// expression evaluator met a code that has no operation there (a fault of the list's writer).
void reportIllegalCode(TPOTYPE *tpo, int32_t code);

// Characters of text block blk before the text terminator (NUL).
int32_t TXTLEN(const WORKAREA *work, const TPOTYPE *tpo, const int32_t *blk);
// Compares two text blocks case-insensitively: "%" in either matches any one character, "*" in
// either ends the comparison as equal. -1, 0 or 1; a text that ends first is the smaller.
int32_t TXTCMP(const WORKAREA *work, const TPOTYPE *tpo, const int32_t *a, const int32_t *b);

// The deferred-error records of one run: record n holds six integers (status, MSGINT 1 to 4,
// STMTLINE) at 6(n-1)+1.. and five doubles (MSGDBL 1 to 3, then two unused) at 5(n-1)+1.. .
struct DeferredErrors {
  int32_t int_blk = 0;
  int32_t dbl_blk = 0;
  int32_t count = 0;
  int32_t capacity = 0;
};
// Adds a record from *status and the message arguments and gives marks[top - 1] its number.
// 1, or 0 when the blocks could not grow (nothing added).
int32_t DEFERSAV(WORKAREA *work, TPOTYPE *tpo, const int32_t *status, DeferredErrors *records,
                 int32_t *marks, const int32_t *top);
// Restores the record that marks[top - 1] names into *status and the message arguments.
void DEFERRST(const WORKAREA *work, TPOTYPE *tpo, int32_t *status, const DeferredErrors *records,
              const int32_t *marks, const int32_t *top);
// Releases both record blocks.
void releaseDeferredErrors(TPOTYPE *tpo, DeferredErrors *records);

// Checks a format text of @FORMAT: "%", at most one flag out of " #+-", at most two
// width digits, an optional ".", at most two precision digits and one conversion character
// (e E f g G for a number, s for a text; F and S are accepted and lowered in place), nothing
// after it. Returns 1 for a numeric format, 2 for a text format, 0 when it is not valid.
int32_t XFMTCHK(char *format);
// @FORMAT's rule: the format is made from the first 32 characters of format_text ("%" and the
// characters after a leading "%", else "%" and the whole text, leading blanks included, at most
// 31 characters), checked by XFMTCHK against the value's kind, and the number (text null) or the
// text (number null, at most 799 characters) formatted by it into *out (at most 799
// characters). False when the format is not valid for the value.
bool formatByText(const std::string &format_text, const double *number, const std::string *text,
                  std::string *out);

#endif
