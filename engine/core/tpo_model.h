// The families of parallel work-memory blocks in which the compiled model keeps its sets, its
// scalar variables and its rows (sized and grown by model_blocks.h), with their counts and
// capacities. The meaning of each integer block belongs to the subsystem that fills it; the
// named indices below say which role each has been given.
#ifndef ENGINE_CORE_TPO_MODEL_H
#define ENGINE_CORE_TPO_MODEL_H

#include <cstdint>

// The nine 32-bit integer blocks of the set store, one entry per set, indexed 1 to 9
// (engine/language/set_store.h gives their meaning in full). The first four hold running starts
// with an entry S + 1 closing the last set's range (entry 1 is 1 after NEWMOD).
enum SetIntBlock : int32_t {
  kLXSTUB = 1,  // start of the set's primitive parents in NDXSTB; dimension = LXSTUB(s+1)-LXSTUB(s)
  kLASTUB = 2,  // first attribute: the set's attributes are LASTUB(s) .. LASTUB(s+1)-1
  kSETPAR = 3,  // start of the set's direct parents in PARLST
  kSETCND = 4,  // start of the set's membership-condition code in CNDCOD (empty range: none)
  kINXNTR = 5,  // first member: a member-name entry (primitive) or an NDRVEL position (derived)
  kNNTRYS = 6,  // number of members
  kINANTR = 7,  // first variable of the set's attribute block (0 or less: none yet)
  kSETDNS = 8,  // -1 dense, -2 range, 0 sparse, > 0 the block of the sorted member index
  kSETEVL = 9,  // 1 once the set is evaluated
};
inline constexpr int32_t kSetStartBlocks = 4;
inline constexpr int32_t kSetIntBlocks = 9;
inline constexpr int32_t kSetGrowStep = 32;

// The three 32-bit integer blocks of the per-variable family.
// Per variable: a second integer word (MAXINT when unset), the status (0 new, 6 fixed by data)
// and a third word.
enum VarIntBlock : int32_t { kVarInt1 = 1, kVarStatus = 2, kVarInt3 = 3 };
// The indexed blocks of the per-variable family (while the executor's indexed data are in use).
enum VarIdxBlock : int32_t { kVarIdx1 = 1, kVarIdx2 = 2, kVarIdx3 = 3 };
inline constexpr int32_t kVarIntBlocks = 3;
inline constexpr int32_t kVarIdxBlocks = 3;
inline constexpr int32_t kVarGrowMin = 256;

// The eight 32-bit integer blocks of the per-row family.
enum RowIntBlock : int32_t {
  kRowNameNo = 1,  // row-name number (0 = unnamed row)
  kRowSense = 2,   // sense code
  kRowTuple = 3,   // start t of the row's index tuple in ROWTUPBLK (0 = none): n at t, then
                   // n index-set numbers, then n member numbers
  kRowGenPos = 4,  // position in the generator's row numbering
  kRowInt5 = 5,
  kRowInt6 = 6,
  kRowInt7 = 7,
  kRowInt8 = 8,
};
inline constexpr int32_t kRowIntBlocks = 8;
inline constexpr int32_t kRowIdxBlocks = 2;
inline constexpr int32_t kRowGrowMin = 256;

// The primal value that marks a variable whose value is not yet set: 1.2345679 in single
// precision, widened.
inline constexpr double kPrimalUnset = static_cast<double>(1.2345679f);

struct TpoModelFamilies {
  // Set table.
  int32_t NSETS;                       // number of sets
  int32_t SETCAP;                      // entries of every set-table block
  int32_t SETNAMBLK;                   // 64-character set names (NAMEWIDTH units per entry)
  int32_t SETSLOTBLK;                  // slot block of the set names' hash table
  int32_t SETNSLOT;                    // its slots
  int32_t SETIBLK[1 + kSetIntBlocks];  // the nine integer blocks
  // Per-variable family.
  int32_t NVARS;                         // the model's variable count
  int32_t VARCAP;                        // entries of every per-variable block
  int32_t VARIBLK[1 + kVarIntBlocks];    // variable integers 1 to 3
  int32_t VARPRIMAL;                     // primal values (doubles)
  int32_t VARREDCOST;                    // reduced costs (doubles)
  int32_t VARIDXBLK[1 + kVarIdxBlocks];  // indexed integers 1 to 3
  int32_t NVARTOP;                       // attribute variables, kept at the top end of the family
  // Per-row family.
  int32_t NROWS;                         // the model's row count
  int32_t ROWCAP;                        // entries of every per-row block
  int32_t ROWIBLK[1 + kRowIntBlocks];    // row integers 1 to 8
  int32_t ROWIDXBLK[1 + kRowIdxBlocks];  // indexed integers 1 and 2
  int32_t ROWSLACK;                      // slacks (doubles)
  int32_t ROWDUAL;                       // dual prices (doubles)
  int32_t IDXHIGH;  // highest index of the indexed per-variable and per-row data, -1 unused
};

#endif
