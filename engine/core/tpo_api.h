// Basic types and constants shared by every engine routine: the export marker of the engine
// builds, the work memory word, units, the engine's infinity and largest count, and the sizes of
// core's records in the state record (the member records of engine/state, the layer below core,
// hold their own sizes and the hashed name table).
//
// Engine routines follow one calling habit: arguments by pointer, one-based arrays, texts
// followed by their length. Numeric arrays inside the state record are declared with one spare
// entry so that entry k is written `FIELD[k]` (entry 0 is never used); character fields are
// plain C arrays whose position p is `[p - 1]`.
#ifndef ENGINE_CORE_TPO_API_H
#define ENGINE_CORE_TPO_API_H

#include <cstdint>

#include "tarpf.h"

// Marks a routine that the engine builds export to their hosts (plain C names).
#if defined(__GNUC__)
#define TPO_EXPORT extern "C" __attribute__((visibility("default")))
#else
#define TPO_EXPORT extern "C"
#endif

// The work memory WORKAREA (tarpf.h): word k of the work memory is work[k - 1]. Engine code keeps
// block numbers, never addresses.

// A unit names where a line goes or comes from: the terminal/screen, an in-memory script fed by
// the host, or any other value: an open text file (the address of its handle).
using TPOUNIT = int64_t;
inline constexpr TPOUNIT kTermUnit = 0;
inline constexpr TPOUNIT kMemUnit = -32000;

// The engine's cap for counts and capacities (deliberately below 2^31 - 1).
inline constexpr int32_t MAXINT = 2147483640;
// The engine's infinity.
inline constexpr double kBigNum = 1e307;

// Fixed sizes of core's records in the state record.
inline constexpr int32_t kSlotMax = 100000;      // block numbers in the block table
inline constexpr int32_t kCmdWidth = 800;        // command line capacity
inline constexpr int32_t kLineBufLen = 802;      // echo and blank-line buffer
inline constexpr int32_t kMsgTextLen = 800;      // MSGTEXT, MSGTEXT2
inline constexpr int32_t kStackMax = 10;         // take and divert stack depth
inline constexpr int32_t kFileTableCap = 256;    // entries of FILETABLE
inline constexpr int32_t kFileNameField = 512;   // name field of a FILETABLE entry
inline constexpr int32_t kFileNameStored = 511;  // characters of a name that are stored
inline constexpr int32_t kFilBufCap = 3200;      // compile text buffer
inline constexpr int32_t kCaptMax = 4096;        // message capture of the callable build
inline constexpr int32_t kDbTextField = 128;     // DBUSERID, DBPASSWD
inline constexpr int32_t kDbTextMax = 127;       // longest database log-in text
inline constexpr int32_t kNameLen = 64;          // longest name
inline constexpr int32_t kProgEntries = 16;      // SOLVPROGI, SOLVPROGD

#endif
