// The generator layer (engine/generator) owns and writes the fields of these member records of
// the state record (engine/core/tpotype.h).
//
// TpoGenerator: the model generator and structural analyzer's counts of the generated model,
// per-variable and per-row generation data, name widths, the tables of the structural analysis
// and the arrays loaded into the solver library. RLSMOD and RECOVR (engine/core/model_release.h)
// release the blocks; a subsystem that adds a block here adds it to their lists too. The later
// layers that take the generated model further (the dispatcher's generation counter and load
// type, the solve's statistics, the CALC statements' bounds and objective row) write some fields
// too.
//
// TpoStochastic: a stochastic program's declarations: its stages, the stages of variables and
// rows, the outcome tables, the distributions, the correlations and the sample sizes, and the
// scenario solutions and expected-value results of its solve. The statement executor fills the
// declarations when the model's stochastic declarations run; the generator assigns the stages of
// variables and rows, checks the declarations (engine/generator/stochastic_checks.h) and hands
// them to the solver model (engine/generator/stochastic_handover.h). RECOVR releases the blocks
// with the compiled model. A record that is all zero describes a model without stochastic
// declarations.
#ifndef ENGINE_STATE_GENERATOR_STATE_H
#define ENGINE_STATE_GENERATOR_STATE_H

#include <cstdint>

inline constexpr int32_t kLpDatArrays = 12;
// Parameters whose values the generated model depends on (generation_snapshot.h).
inline constexpr int32_t kSnapshotParms = 17;

// Roles of ANABLK (ANACNT holds each one's entries): the orders that the structural analyzer
// leaves for the generator. Positions 1 to GENOFFSET of both orders hold the fixed variables and
// the rows that fix them.
enum AnalyzerOrder : int32_t {
  kColOrder = 1,  // COLORDER: the variable at each position
  kColPos = 2,    // COLPOS: the position of each variable
  kRowOrder = 3,  // ROWORDER: the row at each position
  kRowPos = 4,    // ROWPOS: the position of each row
};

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

struct TpoGenerator {
  // MODELCOUNTS and the other counts of the generated model.
  int32_t NMODROWS;     // model rows
  int32_t NMODVARS;     // model variables
  int32_t NGENINT;      // integer variables of the generated model
  int32_t NGENCOLS;     // columns of the generated model
  int32_t NGENNLROWS;   // nonlinear rows of the generated model
  int32_t GENOFFSET;    // the fixed count F: the structural analyzer's fixed variables and the
                        // rows that fix them hold positions 1..F of the orders in ANABLK, which
                        // have no generated row or column (the random variables at the back of
                        // the others are NRANDOM, TpoStochastic)
  int32_t NFIXNONUNIQ;  // fixed rows with non-unique roots
  int32_t NGENVARS;     // variables of the generated model
  int32_t NGENCONS;     // constraints of the generated model
  int32_t NGENNLVARS;   // nonlinear variables
  int32_t OBJROW;       // the objective row number
  int32_t NGENROWS;     // rows of the generated model
  int32_t NEXTRAVAR;    // extra variables kept at the end of the per-variable family
  int32_t GENFLAGS;     // generation flags
  int32_t VARLISTOFF;   // variable-list offset: set when parameters move behind the variables;
                        // entries of the run-time input lists above it are reduced by it
  // Name widths of generated columns and rows.
  int32_t VARNAMEW;  // 32 for a new model
  int32_t ROWNAMEW;
  // VARGENDATA: per variable.
  int32_t GENLOBLK;   // lower bounds (doubles)
  int32_t GENUPBLK;   // upper bounds (doubles)
  int32_t GENINTBLK;  // integer codes (1 = integer)
  int32_t GENCLSBLK;  // class codes (4 or more: shown as "F")
  int32_t GENPOSBLK;  // position in the generator's column numbering
  // Per generated column and row.
  int32_t GENNLCOLBLK;  // per generated column a nonlinear flag
  int32_t GENROWNLBLK;  // per generated row its count of nonlinear terms
  int32_t GENROWNOBLK;  // per model row its generated-row number
  // Blocks of the generation routines that belong to the generated model (released by RLSMOD).
  int32_t GENRUNBLK[1 + 4];
  int32_t GENRUNCNT[1 + 4];
  // Generator state reset by GENRESET: three counts and four blocks.
  int32_t GENCNT[1 + 3];
  int32_t GENBLK[1 + 4];
  // The variable squeeze step's table.
  int32_t SQZBLK;
  int32_t SQZCNT[1 + 2];
  // Tables of the structural analyzer.
  int32_t ANABLK[1 + 4];
  int32_t ANACNT[1 + 4];
  // The lists that the statement executor fills for the structural analysis while it runs the
  // model's statements (roles above): further blocks released with the generated model, and the
  // variable-domain tables released with the compiled model.
  int32_t EXRUNBLK[1 + 3];
  int32_t EXRUNCNT[1 + 3];
  int32_t EXTABBLK[1 + 4];
  int32_t EXTABCNT[1 + 4];
  // Arrays built for loading the model into the solver library: blocks, or heap arrays while
  // HEAPARRAYS has bit 0 set.
  int32_t LPDATBLK[1 + kLpDatArrays];
  void *LPDATHEAP[1 + kLpDatArrays];
  int32_t LPDATCNT[1 + kLpDatArrays];
  // The values of the generation-relevant parameters when the model was last generated: an
  // integer parameter's in GENSNAPI, a real one's in GENSNAPD (entry k for listed parameter k).
  int32_t GENSNAPI[1 + kSnapshotParms];
  double GENSNAPD[1 + kSnapshotParms];
  // The saved generation: the next run generates the model again while it is clear.
  int32_t SAVEDGEN;
  int32_t SAVEDGENBLK[1 + 2];

  // The scalar model of the matrix generator (engine/generator/scalar_model.h). Its arrays are
  // LPDAT arrays 1 to 9; these fields hold their growth state, the objective's code, the
  // results of a generation route and the generated-model data the routes read besides the
  // per-variable and per-row blocks (fixed count F = GENOFFSET, solver variables N = NGENCOLS).
  int32_t SCLNUMCAP;     // numbers the number table holds
  int32_t SCLNUMBASE;    // numbers the solver library already holds from earlier rows
  int32_t SCLCODECAP;    // words the code array holds
  int32_t SCLOBJBEG;     // objective code: zero-based word offset
  int32_t SCLOBJLEN;     // objective code: words
  int32_t SCLOBJSENSE;   // 1 minimize, -1 maximize, 0 not yet set
  int32_t SCLNINT;       // integer variables
  int32_t SCLNBIN;       // binary variables among them
  int32_t SCLDUMMY;      // 1 when a dummy constraint and a dummy variable were added
  int32_t SCLNUMLOADED;  // numbers the scalarizing route loaded with the instruction code (the
                         // solver model holds them; 0 after the row-wise route)
  int32_t SCLSOLVERR;    // code of the failed solver-library routine (the linear route keeps the
                         // current row here while it runs)
  int32_t SCLERRPOS;     // instruction-list position of a code whose folding failed
  char SCLFAILTXT[800];  // the failed solver-library routine's name, or a row's name
  int32_t STOCIND;       // stochastic indicator: -1 when the model is not a stochastic program
  int32_t GENNLFLAG;     // 1 when the generated model is nonlinear
  int32_t GENQPFLAG;     // 1 when it is a quadratic program
  // SOS and cardinality sets as the solver library loads them (engine/generator/sos_data.h): per
  // set its type character and cardinality, the begin array (sets + 1 zero-based starts) and
  // the zero-based member columns. They live only from BLDSOSDATA until the load.
  int32_t SOSTYPEBLK;
  int32_t SOSCARDBLK;
  int32_t SOSBEGBLK;
  int32_t SOSCOLBLK;
  // The size of the generated model that the solution report heads with, entry k for status
  // window counter k (ModelStat, engine/generator/model_stats.h).
  int32_t MODSTAT[1 + 8];
  // Kept by the model-action dispatcher: the generations of the running action (0 when a
  // request that prepares the model starts; PREPMODEL generates only while it is 0 or below),
  // and the load type handed to the solver model (ZK_IPARAM_INSTRUCT_LOADTYPE).
  int32_t GENCOUNTER;
  int32_t LOADTYPE;
};

// Stage words of variables and rows: MAXINT (engine/core/tpo_api.h) when no stage is assigned; a
// random parameter carries its stage negated.
//
// The distribution data SPDATBLK (doubles) holds two kinds of record:
//  - an outcome table, starting at SPTABPOS(t): its form, then
//      form 1 (explicit outcomes): values per outcome k, outcomes b, outcomes declared c, then c
//              outcomes of k + 1 doubles each: the probability, then the k values;
//      form 0 (outcomes from attribute data): the outcome attribute, whose elements hold the
//              outcomes member by member (k values each), the probability attribute (0 =
//              none: the outcomes are equally likely) and the number of instances made of it;
//  - a distribution, starting at SPDSTPOS(i): the distribution number (SpDistribution), the
//    outcome table (0 for a parametric distribution), the attribute whose elements are the
//    random parameters (0 = they were named one by one), the number k of random parameters,
//    their k variable numbers, then the distribution's parameters (for an outcome table, the
//    one word of its instance: the entry of the binding names BNDNAMES, 0 for the table itself).
// The name of outcome table t is entry t of the distribution name table DSTNAMES.
enum SpTableForm : int32_t { kSpTableFromAttributes = 0, kSpTableExplicit = 1 };
enum SpDistribution : int32_t {
  kSpDistFromAttributes = 0,  // @SPDISTTABLE
  kSpDistOutcomeTable = 1,    // @SPTABLESHAPE and its instances
  kSpDistFirstParametric = 2,
  kSpDistLastParametric = 25,
};

// The expected-value results of the last solve of a stochastic program, entries of SPRESULT (the
// stochastic reports fill them; minus the engine's infinity while undefined).
enum SpResult : int32_t {
  kSpEv = 1,    // objective of the expected-value solution (EV)
  kSpEvpi = 2,  // expected value of perfect information, |EV - WS|
  kSpWs = 3,    // wait-and-see objective (WS)
  kSpEm = 4,    // objective of the policy based on the mean outcome (EM)
  kSpEvmu = 5,  // expected value of modelling uncertainty, |EM - EV|
};
inline constexpr int32_t kSpResults = 6;

struct TpoStochastic {
  int32_t SPSTAGES;    // number of stages; 0 = not a stochastic model (the last stage is
                       // SPSTAGES - 1, stages counted from 0)
  int32_t NRANDOM;     // random parameters: the last NRANDOM explicit variables of the order
  int32_t VARSTGBLK;   // per variable its stage word (in the per-variable family while
                       // SPSTAGES is above 0)
  int32_t VARSTGMARK;  // per variable 1 when the model fixes its stage, else 0
  int32_t ROWSTGBLK;   // per row its stage word (NROWS entries)
  int32_t ROWSTGMARK;  // per row 1 when the model fixes its stage, else 0
  int32_t SPDATBLK;    // distribution data (doubles)
  int32_t SPDATCNT;
  int32_t SPTABCNT;   // outcome tables
  int32_t SPTABPOS;   // per table the start of its record in SPDATBLK
  int32_t SPDSTCNT;   // distributions
  int32_t SPDSTPOS;   // per distribution the start of its record in SPDATBLK
  int32_t SPCORBLK;   // correlations: triples (variable, variable, coefficient) as doubles
  int32_t SPCORCNT;   // doubles in SPCORBLK: three per correlation
  int32_t SPCORTYPE;  // correlation type of the model
  int32_t SPSAMPBLK;  // per stage 1 .. SPSTAGES - 1 its sample size (0 or less, or no block:
                      // the working SPSMSZ)
  int32_t SPINSTBLK;  // per distribution instance (entry k of the binding names BNDNAMES) the
                      // outcome table it copies
  // The scenario solutions that the stochastic solve keeps: SCENBLK (doubles) holds one record of
  // SCENVARS + SCENROWS + 2 doubles per scenario (SPNSCEN scenarios), scenario k's from (SCENVARS +
  // SCENROWS + 2) (k - 1) + 1 on: its probability, a second scenario value, SCENVARS variable
  // values and SCENROWS row values.
  int32_t SCENBLK;
  int32_t SCENVARS;
  int32_t SCENROWS;
  int32_t SCENOUTBLK;  // per scenario what its load left out (ScenarioOutcome, 0 = all loaded)
  // The size of the stochastic model that the solution report heads with: scenarios (leaf
  // nodes), and the sizes of the deterministic equivalent by status window counter (ModelStat).
  int32_t SPNSCEN;
  int32_t DETEQSTAT[1 + 8];
  double SPRESULT[1 + kSpResults];
};

#endif
