// The regions of the engine state record that belong to the engine core: model header and
// clock, work memory and its block table, terminal and units, the data file table, the compile
// text buffer, constants, solver handles, host exchange, database log-in texts, text areas,
// message arguments and flags, the model outline, the text reader and the run-time input lists.
// Each layer above core keeps its own fields in a record of its own beside its code
// (engine/state/language_state.h, engine/state/generator_state.h, ...); TPOTYPE (tpotype.h)
// joins them all.
//
// Every block-number field is 0 when it holds no block. Numeric arrays are one-based (entry 0
// unused), character fields are plain C arrays (position p is [p - 1]); see tpo_api.h.
#ifndef ENGINE_CORE_TPO_CORE_H
#define ENGINE_CORE_TPO_CORE_H

#include <cstdint>

#include "engine/core/tpo_api.h"

// Region 1: the model header and the run clock.
struct TpoModelHeader {
  int32_t NLINES;            // lines of the model text (0 = no model)
  int32_t SOLVSTAT;          // solver status code of the last solve (12 = unknown)
  int32_t LINETAB;           // block of the model text's line starts
  int32_t TEXTBLK;           // block of the model text's characters
  int32_t LINECAP;           // capacity of LINETAB
  int32_t TEXTCAP;           // capacity of TEXTBLK
  int32_t MODHDRBLK;         // model-level block of the header (released by NEWMOD)
  int32_t MODHDRCNT;         // its count
  int32_t GENHDRBLK[1 + 3];  // header blocks of the generated model
  int32_t GENHDRCNT[1 + 3];  // their counts
  int32_t RUNSTART;          // time of day (hundredths) at which the current run started
  int32_t RUNWRAP;           // day-wrap offset of the time-limit test
  int32_t LASTCLOCK;         // last clock reading of the time-limit test
  int32_t RUNDAY;            // day number on which the current run started
  double RUNSTARTMONO;       // monotonic clock (seconds) at which the current run started
};

// Region 2: the block table of the work memory (one-based by block number).
struct BLKTABLE {
  int64_t BLKSTART[1 + kSlotMax];  // first word of the block; 0 = free number
  int64_t BLKLEN[1 + kSlotMax];    // length in words (even)
  int32_t BLKNEXT[1 + kSlotMax];   // next in address order, or next free number
  int32_t BLKPREV[1 + kSlotMax];   // previous in address order, or previous free number
  int64_t MEMTOTAL;                // words in WORKAREA (even)
  int64_t MEMFREE;                 // words not in any block
  int64_t MEMMINFREE;              // lowest MEMFREE since INTMEM
  int64_t MEMMOVED;                // words copied by moves and compactions since INTMEM
  int32_t SLOTHEAD;                // first free block number, 0 = none
  int32_t BLKFIRST;                // first block in address order (the bottom sentinel)
  int32_t SLOTMAX;                 // number of block numbers
  int32_t COMPACTED;               // 1 while the live blocks lie without gaps from word 1 up
  int32_t SLOTFREE;                // free block numbers
  int32_t SLOTMIN;                 // lowest SLOTFREE since INTMEM
  int32_t NCOMPACT;                // compactions since INTMEM
  int32_t NMOVES;                  // block moves since INTMEM
};

struct TpoWorkMem {
  WORKAREA *WORKADDR;  // the attached work memory; null while none is attached
  BLKTABLE BLK;
};

// Region 3: terminal, command line and units.
struct TpoTerminal {
  int32_t TRACELVL;
  int32_t CMDLEN;     // length of the line held in CMDLINE (0 = none)
  int32_t CMDWIDTH;   // capacity of CMDLINE: 800
  int32_t TERMUNIT;   // the terminal: 0
  int32_t LINECOUNT;  // screen lines since the last page break
  int32_t CMDPOS;     // cursor on the current token (0 before the first)
  int32_t BATCHFLAG;  // batch mode: no paging, input echoed
  int32_t NAMEWIDTH;  // width of a stored name in 8-byte units (8)
  int32_t TAKEDEPTH;  // open take levels
  int32_t TAKEMAX;    // 10
  int32_t DIVDEPTH;   // open diversion levels
  int32_t DIVMAX;     // 10
  int32_t PLATCODE;   // platform code (14)
  TPOUNIT INUNIT;     // current input unit
  TPOUNIT OUTUNIT;    // current output unit
  TPOUNIT
  TAKESTACK[1 + kStackMax];         // per take level: its file, or the unit saved by a script level
  TPOUNIT DIVSTACK[1 + kStackMax];  // per divert level: the OUTUNIT before it was opened
  TPOUNIT SCRUNIT;                  // the screen unit: 0, or the log file while DVRTOUT is in force
};

// Region 4: the data file table.
struct FILEENTRY {
  char NAME[kFileNameField];  // NUL-terminated name (first 511 characters), blanks after
  int64_t HANDLE;             // the open text file, 0 = none
  int32_t LINELEN;            // characters of the current line, 0 = none read yet
  int32_t LINEPOS;            // next character to read
  int32_t SAVEBLK;            // block holding the unread rest of the line, 0 = none
  int32_t NEXT;               // next entry on its list
  int32_t PREV;               // previous entry on its list
};

struct FILETABLE {
  int32_t USEDHEAD;    // entry most recently opened, 0 = none
  int32_t FREEHEAD;    // first free entry, 0 = table full
  int32_t CURFILE;     // entry the text reader reads, 0 = none
  int32_t READERFLAG;  // set to 1 by INITFILES
  int32_t FILECAP;     // 256
  FILEENTRY ENTRY[1 + kFileTableCap];
};

struct TpoFiles {
  FILETABLE FILES;
};

// Region 5: the compile text buffer (layout owned by the compiler).
struct TpoCompileBuffer {
  char CMPBUF[kFilBufCap];
  int32_t FILBUFCAP;   // 3200
  int32_t CMPREADPOS;  // consumed count: position of the last character the compiler took
  int32_t CMPLEN;      // characters held
  int32_t CMPLINE;     // number of the first line held; the line of the last marker read
};

// Region 8: numeric constants.
struct TpoConstants {
  double BIGNUM;   // 1e307
  double LNBIG;    // ln(1e307)
  int32_t WRDDBL;  // words per double: 2
};

// Regions 9 to 11: solver-library handles, the start stamp, the user function library.
struct TpoHandles {
  void *SOLVENV;     // solver environment
  void *SOLVMODEL;   // solver model of the last generated model
  double STARTSEC;   // seconds since midnight at INIT
  int32_t STARTDAY;  // day number at INIT
  void *USERLIB;     // user function library of @USER, null when none
  void *USERFNADDR;  // its function, null when none
};

// Region 12: exchange with the host.
struct TpoHostExchange {
  int32_t SOLVPROGI[1 + kProgEntries];  // progress integers
  double SOLVPROGD[1 + kProgEntries];   // progress doubles
  void *HOSTCTX;       // host context slot; its address goes to context-taking callbacks
  int32_t STABLEFLAG;  // engine stability flag
  int32_t ASKUSERVAL;  // -1 while @USER asks the user on the command line
  int32_t CAPTON;      // callable build: capture output lines while > 0
  int32_t CAPTLEN;     // characters in CAPTTEXT
  int32_t CAPTMAX;     // capacity of CAPTTEXT: 4096
  char CAPTTEXT[kCaptMax];
  int32_t MSGSHOWN;   // number of the message being shown
  int32_t STOPLATCH;  // 0 go on, 1 user interrupt, 2 time limit, 3 iteration limit
};

// Region 13: database log-in texts.
struct TpoDbLogin {
  char DBUSERID[kDbTextField];
  char DBPASSWD[kDbTextField];
  int32_t DBUSERLEN;
  int32_t DBPASSLEN;
  int32_t DBTEXTMAX;  // 127
};

// Region 14: text areas and message arguments.
struct TpoText {
  char CMDLINE[kCmdWidth];     // command line being parsed (upper-cased in command mode)
  char CMDRAW[kCmdWidth];      // the same line as typed
  char LINEBUF[kLineBufLen];   // echo and blank lines
  char MSGTEXT[kMsgTextLen];   // text argument of a message
  char MSGTEXT2[kMsgTextLen];  // second text argument
  char PROMPTMAIN[2];          // ": "
  char PROMPTCONT[2];          // "? "
  char PROMPTCUR[2];           // current prompt
  char COMMENTCHAR;            // "!"
  char DATAEND;                // end marker of data files: "~"
  int32_t MSGINT[1 + 4];       // integer message arguments
  double MSGDBL[1 + 3];        // real message arguments
};

// Region 15: flags.
struct TpoFlags {
  int32_t OUTOFF;      // while > 0 the line writer writes nothing
  int32_t HEAPARRAYS;  // bit 0: the solver-load arrays are heap arrays
  int32_t HIDDEN;      // > 0 while the model is hidden
  int32_t MSGLAST;     // number of the last message requested
  int32_t MSGONCE;     // counter of the once-per-run messages
  int32_t SHOWLINE;    // 1 while generation or output operations run
  int32_t STMTLINE;    // model line of the statement being generated or executed
  int32_t CMPRUN;      // 1 while the compiler runs
  int32_t FORCEGEN;    // generate again at the next solve
  int32_t ROWSYNTAX;   // 0 modelling language, 1 the solver library's row syntax
  int32_t SYNTAXONCE;  // ROWSYNTAX has been 1 once in the life of the record
  int32_t DISPSEL;     // selector that the model displays read (1)
  int32_t WRITEFAIL;   // 1 while the message on a failed file write is shown
};

// Region 16: the model outline and the object view (model_outline.h), which the compiler fills as
// it reads the model and the release of a model empties.
struct TpoOutline {
  // The model outline: per object its kind, level, model line and text end, and the texts run
  // together.
  int32_t OUTLBLK[1 + 5];
  int32_t NOUTLINE;
  int32_t OUTLCAP;     // objects the four per-object blocks hold
  int32_t OUTLTXTCAP;  // characters of the text block
  int32_t OUTLCUR;     // kind of the last object added at level 1, -1 = none
  // The object view: per object its kind, level and text end, and the texts.
  int32_t OBJVBLK[1 + 4];
  int32_t NOBJVIEW;
  int32_t OBJVCAP;
  int32_t OBJVTXTCAP;
};

// Region 17: the text reader (file_table.h, text_input.h).
// Characters the text reader can queue: a line marker and the character after it.
inline constexpr int32_t kSourceQueueCap = 5;

struct TpoTextSource {
  int32_t TXTLOOK[1 + 2];  // look-ahead words of the text reader
  // The line buffer that the text reader shares among the files of FILETABLE, and the entry
  // whose current line it holds (0 = none). The lines of the other entries wait in their
  // saved-line blocks (file_table.h).
  char FILELINE[kCmdWidth];
  int32_t LINEOWNER;
  // The character source of the compile text buffer (text_input.h): characters queued for
  // delivery (SRCQUEUED of them, SRCQNEXT the next one), the quote character of an open quoted
  // text of the model (NUL for none), the comment of an include file that continues on its next
  // line, the model line being read, and whether the source has just come back from an include
  // file.
  char SRCQUEUE[kSourceQueueCap];
  int32_t SRCQUEUED;
  int32_t SRCQNEXT;
  char SRCQUOTE;
  int32_t SRCCOMMENT;
  int32_t SRCLINE;
  int32_t SRCBACK;
};

// Region 18: the run-time input lists (data_input.h).
struct TpoRunInputs {
  // The lists that the compiler fills: blocks of 32-bit variable numbers with their counts, 0
  // when empty. The data-value list is asked before generation, the start-value list before a
  // solve.
  int32_t RTDATABLK;
  int32_t NRTDATA;
  int32_t RTSTARTBLK;
  int32_t NRTSTART;
};

#endif
