// The constant tables of the model compiler's grammar: per state the candidate tokens in the
// order the reader tries them and the state each leads to (built once from
// grammar_transitions.inc), which tokens an ordinary model statement may use, the argument counts
// of the @functions and the operator precedences.
#ifndef ENGINE_LANGUAGE_GRAMMAR_TABLES_H
#define ENGINE_LANGUAGE_GRAMMAR_TABLES_H

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

inline constexpr int32_t kGrammarStates = 140;

// The rows of state s are STBEG[s] + 1 .. STBEG[s + 1]; row k accepts token STTOK[k] and leads
// to state STNXT[k] (0: the action chooses). All vectors are one-based (entry 0 unused).
struct GrammarTables {
  std::vector<int32_t> STBEG;  // kGrammarStates + 1 entries; STBEG[1] = 1
  std::vector<int32_t> STTOK;
  std::vector<int32_t> STNXT;
  std::string fault;  // empty when the grammar data were read cleanly
};
const GrammarTables &grammarTables();
// Builds the tables from grammar data in the form of grammar_transitions.inc.
GrammarTables buildGrammarTables(std::string_view data);

// The number of a token of the compiler's token table, 0 when there is none.
int32_t compilerTokenNumber(std::string_view text);
// The text of token number `token` of the compiler's token table, empty when there is none.
std::string_view compilerTokenText(int32_t token);
// 1 when the token may stand in an ordinary model statement, 0 when only in data, init, CALC,
// SETS or link contexts (tokens below 41 are always allowed).
int32_t TOKMOD(int32_t token);
// The arguments an @function, "(" or a loop token takes: -1 any number, else the exact count.
int32_t functionArgumentCount(int32_t token);
// Precedence of an operator token on the operator stack (3 unary minus, 4 #NOT#, 5-17 binary);
// unary minus binds at 7, or at 12 when unary_minus_first is 1.
int32_t OPPREC(int32_t token, int32_t unary_minus_first);

#endif
