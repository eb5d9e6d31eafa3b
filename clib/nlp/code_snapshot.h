// A rollback copy of a model's instruction lists and of the number and variable tables, for the
// rewriters that change them in place and must leave the model exactly as it was when they fail:
// the work runs on copies installed in the model, and the originals go back on failure.
#ifndef NLP_CODE_SNAPSHOT_H
#define NLP_CODE_SNAPSHOT_H

#include "model/nlp_code.h"

struct CodeSnapshot {
  InstructionList *lists[2];
  NumberTable numbers;
  NlpVarTable vars;
};

// Makes copies of both lists and the tables and installs them in `code`; the snapshot then holds
// the originals. The arrays a rewriter never changes (the relaxation's per-variable arrays, the
// starting bounds) are shared. Returns 0, or 2001 with `code` unchanged and nothing held.
int code_snapshot_take(NlpCode *code, CodeSnapshot *snapshot);
// Puts the originals back into `code`; the snapshot then holds the working copies.
void code_snapshot_restore(NlpCode *code, CodeSnapshot *snapshot);
// Frees what the snapshot holds (after a restore, the working copies; else the originals, which
// `code` no longer uses). A zeroed snapshot is allowed.
void code_snapshot_release(CodeSnapshot *snapshot);

#endif
