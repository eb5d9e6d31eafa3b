// Fields of the state record that hold a stochastic program's declarations: its stages, the
// stages of variables and rows, the outcome tables, the distributions, the correlations and the
// sample sizes, and the scenario solutions and expected-value results of its solve. The statement
// executor fills the declarations when the model's stochastic declarations run; the generator
// assigns the stages of variables and rows, checks the declarations (stochastic_checks.h) and
// hands them to the solver model (stochastic_handover.h). RECOVR (model_release.h) releases the
// blocks with the compiled model.
//
// A record that is all zero describes a model without stochastic declarations.
//
// A member record of the state record (engine/core/tpotype.h): plain data that includes only
// standard headers and engine/core/tpo_api.h, so that the state record in core can hold it.
#ifndef ENGINE_GENERATOR_TPO_STOCHASTIC_H
#define ENGINE_GENERATOR_TPO_STOCHASTIC_H

#include <cstdint>

// Stage words of variables and rows: MAXINT (tpo_api.h) when no stage is assigned; a random
// parameter carries its stage negated.
//
// The distribution data SPDATBLK (doubles) holds two kinds of record:
//  - an outcome table, starting at SPTABPOS(t): its form, then
//      form 1 (explicit outcomes): values per outcome k, outcomes b, outcomes declared c, then c
//              outcomes of k + 1 doubles each: the probability, then the k values;
//      form 0 (outcomes from attribute data): the outcome attribute, whose elements hold the
//              outcomes member by member (k values each), and the probability attribute (0 =
//              none: the outcomes are equally likely);
//  - a distribution, starting at SPDSTPOS(i): the distribution number (SpDistribution), the
//    outcome table (0 for a parametric distribution), the attribute whose elements are the
//    random parameters (0 = they were named one by one), the number k of random parameters,
//    their k variable numbers, then the distribution's parameters.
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
  // The scenario solutions that the stochastic solve keeps: SCENBLK (doubles) holds one record of
  // SCENVARS + SCENROWS + 2 doubles per scenario (SPNSCEN scenarios), scenario k's from (SCENVARS +
  // SCENROWS + 2) (k - 1) + 1 on: its probability, a second scenario value, SCENVARS variable
  // values and SCENROWS row values.
  int32_t SCENBLK;
  int32_t SCENVARS;
  int32_t SCENROWS;
  // The size of the stochastic model that the solution report heads with: scenarios (leaf
  // nodes), and the sizes of the deterministic equivalent by status window counter (ModelStat).
  int32_t SPNSCEN;
  int32_t DETEQSTAT[1 + 8];
  double SPRESULT[1 + kSpResults];
};

#endif
