// The state of one run of the statement executor (statement_executor.h) and its handlers, which
// live in one file per concern: statement_executor.cpp (the main loop, control flow, pushes,
// expressions and texts), row_declarations.cpp (rows, assignments and variable-domain
// declarations), calc_statements.cpp (settings, output, text functions, solution queries and
// ranking), model_actions.cpp (the model actions of CALC sections) and
// stochastic_declarations.cpp (the stochastic declarations and the scenario functions).
#ifndef ENGINE_CALC_STATEMENT_RUN_H
#define ENGINE_CALC_STATEMENT_RUN_H

#include <cstdint>
#include <string>
#include <vector>

#include "engine/calc/statement_executor.h"
#include "engine/core/tpotype.h"
#include "engine/interpreter/instruction_interpreter.h"
#include "engine/interpreter/instruction_walk.h"
#include "engine/interpreter/value_entries.h"

// Limits of one run.
inline constexpr int32_t kExecTextMax = 128;  // temporary texts
inline constexpr int32_t kExecForMax = 32;    // nested @FOR levels
inline constexpr int32_t kExecLineMax = 799;  // characters of a text joined or written as one
inline constexpr int32_t kNoFixingPass = MAXINT;

// Makes block *blk (elements of the type) hold at least `needed` elements, doubling it (at least
// to `least`); new elements are zero. False when the work memory ran out (block unchanged).
bool growBlock(WORKAREA *work, TPOTYPE *tpo, int32_t type, int32_t *blk, int64_t needed,
               int32_t least);

// What the caller hands in and takes back (statement_executor.h, XECUTES).
struct ExecInterface {
  int32_t *definitions;
  int32_t *row_name;
  int32_t *mark_blk;
  int32_t *list_blk;
  int32_t *mark_count;
  int32_t *unfinished;
  int32_t *warn_pending;
  int32_t *objective_row;
};

class StatementRun : public InstructionWalk<StatementRun>, private ValueEntries {
 public:
  StatementRun(WORKAREA *work, TPOTYPE *tpo, bool calc, int32_t pass, const ExecInterface &io)
      : InstructionWalk(work, tpo), calc_(calc), pass_(pass), io_(io) {}

  void execute(int32_t first, int32_t last);
  // Releases every temporary text and the deferred-error records; the value of entry 1.
  double finish();
  int32_t status() const { return status_; }

 private:
  friend class InstructionWalk<StatementRun>;

  // ---- statement_executor.cpp ----
  int32_t word(int32_t p) const;
  // The codes that the walk hands over (instruction_walk.h).
  void otherCode(int32_t code);
  void modelQuery(int32_t code);
  void textOperation(int32_t code);
  void pastEnd();
  void endWith(int32_t status) {
    done_ = true;
    status_ = status;
  }
  void endOk() { done_ = true; }
  void illegal(int32_t code);
  void tooComplex();
  void setNotBuilt(int32_t set);
  void jumpOutside() { illegal(word(code_pos_)); }
  // Entries.
  void pushNumber(double v) { setNumber(++top_, v); }
  void setKind(int32_t e, double v, int32_t kind);
  bool isSpoilt(int32_t e) const { return mark_[e] > 0; }
  // The kind of a result computed from entries first..first+n-1: XK_UNDEF when one of them is
  // undetermined (or an unfixed variable), else XK_NUM.
  int32_t mergeKinds(int32_t first, int32_t n) const;
  bool isDetermined(int32_t e) const;
  // Whether entry e may stand as the bound of a variable-domain declaration: anything but a
  // variable, or a variable whose value data or a CALC section fixed.
  bool isBoundValue(int32_t e) const;
  // Deferred errors: entry e becomes the spoilt value of a new record of a deferrable status
  // (false: the run ended, with any other status or when the records cannot grow).
  bool defer(int32_t e, int32_t status);
  // Ends the run with the error that entry e carries (true), or false when it carries none.
  bool raiseIfSpoilt(int32_t e);
  // Texts.
  int32_t newText(const char *chars, int32_t n);
  std::string text(int32_t e) const;
  void releaseText(int32_t blk);
  void releaseTexts();
  bool isLatestText(int32_t blk) const { return ntexts_ > 0 && texts_[ntexts_ - 1] == blk; }
  // Variables.
  int32_t variableState(int32_t j) const;
  int32_t fixingPass(int32_t j) const;
  // Stops the run on an interrupt, time or iteration limit that CHKINT reports; true if so.
  bool stopRequested();
  // Control flow.
  bool mayJump() { return !stopRequested(); }
  Branch branch();
  void beginFor();
  void endFor();
  // Pushes.
  void pushVariable(int32_t e, int32_t j);
  void pushElement(int32_t column, int32_t attribute);
  void pushMemberName(int32_t set);
  void pushRow(int32_t attribute);
  void pushReference(int32_t kind, int32_t object);
  void setSize(int32_t set);
  void pushText(int32_t first_word, int32_t n);
  // Expressions.
  void arithmetic(int32_t code);
  void textArithmetic(int32_t code, int32_t y, int32_t x);
  void comparison(int32_t code);
  void unaryFunction(int32_t code);
  void fixedArity(int32_t code);
  void counted(int32_t code, int32_t k);
  void membership(int32_t code, int32_t set);
  void conditional();
  void storeOutcome(int32_t e, int32_t kind, double value, bool domain, double error);
  // Resolves a reference entry (XK_ATTREF, XK_NAMEREF, XK_ROWREF) with the subscripts above it
  // into a value or text; false when the run ended.
  bool dereference(int32_t e);
  // Resolves every reference entry of the statement's arguments (the whole stack, which each
  // statement starts empty); false when the run ended.
  bool resolveArguments();

  // ---- row_declarations.cpp ----
  void beginRow();
  void rowName(int32_t name);
  void beginCondition();
  void endCondition();
  void endRow(int32_t relation);
  void assignment();
  void recordNewRow(int32_t relation);
  bool markRowVariable(int32_t j);
  void noteFixedVariable(int32_t j);
  void declaration(int32_t code);
  // Whether this pass records a declaration (the pass after the fixing of the variables its
  // arguments depend on); false leaves it to its pass with an empty stack.
  bool isDeclarationPass();
  bool declarationArguments(int32_t code, int32_t count);
  void boundDeclaration(int32_t code);
  void variableDeclaration(int32_t code);
  void oneSidedBound(int32_t code);
  void priority();
  void sosMember(int32_t code);
  void warn();
  void applyBounds(int32_t j, double lower, double upper);

  // ---- calc_statements.cpp ----
  void setParameter(int32_t n);
  void apiSet(int32_t n);
  void release();
  void divert(int32_t n);
  void write();
  void newline();
  void textLength();
  void name();
  void format();
  bool tryFormat(int32_t value_e, int32_t format_e, std::string *out);
  void joinedText(std::string *out);
  void stopStatement(int32_t code);
  void solutionReport(int32_t n);
  void solutionQuery(int32_t code);
  void rank(int32_t keys_pos);

  // ---- data_statements.cpp ----
  void dataStatement(int32_t code);
  void linkInput(int32_t code, int32_t n, int32_t m);
  void linkOutput(int32_t code, int32_t n, int32_t m, const std::vector<int32_t> &pairs);
  void callOutput(int32_t code, int32_t n, int32_t m, const int32_t *pairs);
  void writeToLink(int32_t per_row);
  void flushLink();
  void finishLink(int32_t code, bool output, int32_t status);

  // ---- stochastic_declarations.cpp ----
  void stochasticDeclaration(int32_t code);
  bool stochasticArguments(int32_t least, int32_t most, int32_t status);
  bool isNumberArgument(int32_t e) const;
  void stageDeclaration(int32_t code);
  bool haveStageWords(int32_t stage);
  void sampleSize();
  void correlation(int32_t code);
  void parametricDistribution(int32_t code);
  void tableShape();
  void tableOutcome();
  void tableInstance();
  void tableRandoms();
  void distributionTable(int32_t n);
  bool assignRandoms(const std::vector<int32_t> &randoms);
  int32_t argumentName(int32_t e, std::string *name);
  void releaseArgumentTexts();
  void scenarioQuery(int32_t code);
  void loadScenario();

  // ---- model_actions.cpp ----
  void modelAction(int32_t code);
  void generateScene(int32_t arguments);
  void afterAction(bool solve);

  bool calc_;
  int32_t pass_;
  ExecInterface io_;

  // @FOR levels: level 0 is outside every @FOR.
  int32_t for_depth_ = 0;
  bool for_determined_[kExecForMax + 1] = {};
  int32_t for_nail_[kExecForMax + 1] = {};

  int32_t texts_[kExecTextMax] = {};
  int32_t ntexts_ = 0;
  DeferredErrors deferred_;

  // The current row (analysis mode) or assignment (CALC mode).
  bool in_row_ = false;
  int32_t nail_ = 0;           // NAILRW
  bool undetermined_ = false;  // NOTDFL
  int32_t condition_depth_ = 0;
  int32_t row_start_ = 0;
  int32_t target_ = 0;  // the assignment's variable, 0 none
  double target_value_ = 0.0;

  // A link that writes its output function's values: its code (0 none), argument count and
  // items per output row (0 until the function's first items).
  int32_t pending_link_ = 0;
  int32_t pending_arguments_ = 0;
  int32_t pending_per_row_ = 0;
  int32_t pending_texts_ = 0;        // the temporary texts made before the function's items
  bool pending_line_feeds_ = false;  // @NEWLINE gives line feeds only

  int32_t status_ = 0;
};

#endif
