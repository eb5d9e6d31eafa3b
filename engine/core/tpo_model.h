// The families of parallel work-memory blocks in which the compiled model keeps its sets, its
// scalar variables and its rows (sized and grown by model_blocks.h), with their counts and
// capacities. The meaning of each integer block belongs to the subsystem that fills it; the
// named indices below say which role each has been given.
#ifndef ENGINE_CORE_TPO_MODEL_H
#define ENGINE_CORE_TPO_MODEL_H

#include <cstdint>

// The nine 32-bit integer blocks of the set table, indexed 1 to 9. The first three hold
// running starts (entry 1 is 1 after NEWMOD).
enum SetIntBlock : int32_t {
  kSetIdxStart = 1,   // start of set g in the index-position list; dimension = start(g+1)-start(g)
  kSetAttrStart = 2,  // firstattr(g): the set's attributes are firstattr(g) .. firstattr(g+1)-1
  kSetMemStart = 3,   // start of the member data (member-name table or member-tuple table)
  kSetMembers = 4,    // members(g)
  kSetFirstVar = 5,   // first(g): number of the set's first variable
  kSetBlkTab = 6,     // per-set work-memory block (released by RLSBLKTAB)
  kSetInt7 = 7,
  kSetInt8 = 8,
  kSetInt9 = 9,
};
inline constexpr int32_t kSetIntBlocks = 9;
inline constexpr int32_t kSetGrowStep = 32;

// The three 32-bit integer blocks of the per-variable family.
enum VarIntBlock : int32_t { kVarInt1 = 1, kVarInt2 = 2, kVarInt3 = 3 };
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
  int32_t NVARTOP;                       // variables kept at the top end of the family
  // Per-row family.
  int32_t NROWS;                         // the model's row count
  int32_t ROWCAP;                        // entries of every per-row block
  int32_t ROWIBLK[1 + kRowIntBlocks];    // row integers 1 to 8
  int32_t ROWIDXBLK[1 + kRowIdxBlocks];  // indexed integers 1 and 2
  int32_t ROWSLACK;                      // slacks (doubles)
  int32_t ROWDUAL;                       // dual prices (doubles)
};

#endif
