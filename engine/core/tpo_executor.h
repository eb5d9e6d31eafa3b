// Fields of the state record that the executor of CALC and script statements and the
// instruction interpreter keep. RLSMOD and RECOVR (model_release.h) release the blocks.
#ifndef ENGINE_CORE_TPO_EXECUTOR_H
#define ENGINE_CORE_TPO_EXECUTOR_H

#include <cstdint>

// Roles of the tables in EXTABBLK (EXTABCNT counts their records): the variable-domain
// declarations that the statement executor records during the structural analysis.
enum ExecTable : int32_t {
  kSemicontinuousList = 1,  // per record 3 doubles: variable, lower bound, upper bound
  kPriorityList = 2,        // per record 2 integers: variable, branching priority
  kSosSetTable = 3,         // per SOSNAMES entry 2 integers: type (1-3 SOSn, 4 CARD), cardinality
  kSosMemberList = 4,       // per record 2 integers: variable, set (SOSNAMES entry)
};
// The role of EXRUNBLK(1) (count EXRUNCNT(1)): the variables of every row found by the
// structural analysis, row after row (each row's start in ROWIBLK(kRowInt6)).
inline constexpr int32_t kRowVariableList = 1;

struct TpoExecutor {
  int32_t IDXHIGH;          // highest index of the indexed per-variable and per-row data, -1 unused
  int32_t EXSOLBLK[1 + 5];  // solution-side blocks (released with the generated model)
  int32_t EXSOLCNT[1 + 5];
  int32_t EXRUNBLK[1 + 3];  // further blocks released with the generated model
  int32_t EXRUNCNT[1 + 3];
  int32_t EXTABBLK[1 + 4];  // tables released with the compiled model
  int32_t EXTABCNT[1 + 4];
  // @USER without a user function: the value entered at the prompt, kept for the life of the
  // record once USERKNOWN is 1.
  int32_t USERKNOWN;
  double USERVALUE;
  int32_t ROWCURSOR;  // the row ROWPOS found last time (0 before the first search)
  int32_t NCALCASG;   // assignments that CALC sections carried out
  // The items that the last WRITE or WRITEFOR of an instruction list handed to its caller to
  // print, in order, and the target they go to. Item i is the 8-byte pair 2i-1 (kind: 0 a number,
  // 1 a text) and 2i (reference: the number's index in the number list, or the 1-based start of
  // the text's characters, NUL-terminated, in the text buffer, whose fill is kept a multiple of 4).
  int32_t OUTTARGET;
  int32_t OUTITEMBLK;
  int32_t OUTITEMCNT;
  int32_t OUTITEMCAP;
  int32_t OUTNUMBLK;
  int32_t OUTNUMCNT;
  int32_t OUTNUMCAP;
  int32_t OUTTEXTBLK;
  int32_t OUTTEXTLEN;
  int32_t OUTTEXTCAP;
};

#endif
