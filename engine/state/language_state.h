// The language layer (engine/language) owns and writes the fields of these member records of the
// state record (engine/core/tpotype.h).
//
// TpoCompiler: the model language compiler's name tables, set data, instruction lists and
// scanner settings. The compiler owns their meaning; the compile driver and the structural
// analysis of the generator trim and extend its lists, the engine core reads the name tables
// (FNDSYM, VARNAME, ROWNAME) and releases the blocks (RECOVR).
//
// TpoDataLink: the engine's links to workbooks and databases, the spreadsheet-link session and
// the database connection (engine/language/db_connection.h). The compiler opens them to read a
// model's data; the data links and the solve road use and close them.
#ifndef ENGINE_STATE_LANGUAGE_STATE_H
#define ENGINE_STATE_LANGUAGE_STATE_H

#include <cstdint>

#include "engine/state/name_table.h"

struct TpoCompiler {
  int32_t
      SCANMODE;  // name-scanner mode: 11 a name begins with a letter or underscore, 1 also a digit
  int32_t NTRUNC;     // numbers of the model text cut down to BIGNUM
  int32_t CMPTABCAP;  // capacity of a compiler table (48)
  int32_t NATTR;      // attributes of the compiled model
  NAMETAB ATTRNAMES;  // attribute names (entry k = attribute k); ATTRNAMBLK is its NAMBLK
  int32_t IDOWNR;     // per attribute the number of its set
  NAMETAB MEMBNAMES;  // member names of the primitive sets
  // The shared lists of the set store (engine/language/set_store.h): block, count, capacity.
  int32_t NDRVEL;  // member tuples of the derived sets
  int32_t NDRVELCNT;
  int32_t NDRVELCAP;
  int32_t NDXSTB;  // per set its primitive parents, flattened
  int32_t NDXSTBCNT;
  int32_t NDXSTBCAP;
  int32_t PARLST;  // per set its direct parents as declared
  int32_t PARLSTCNT;
  int32_t PARLSTCAP;
  NAMETAB SCLNAMES;  // individually named variables (entry = variable number)
  NAMETAB ROWNAMES;  // declared row names (entry = row-name number)
  // Per row name (blocks of ROWNCAP entries) the start of its index domain in ROWDOMBLK and its
  // dimension; the domain list holds, row name after row name, the primitive sets indexing it.
  int32_t ROWNSTART;
  int32_t ROWNDIM;
  int32_t ROWNCAP;
  int32_t ROWDOMBLK;
  int32_t ROWDOMCNT;
  int32_t ROWDOMCAP;
  // The output-operation list run after every solve: the operation words with their count and
  // capacity, and the statement index (entry k: the last word of operation k).
  int32_t OUTOPSBLK;
  int32_t OUTOPSCNT;
  int32_t OUTOPSCAP;
  int32_t OUTOPIDX;
  int32_t NOUTOPS;
  int32_t OUTOPIDXCAP;
  // The text literals that output operations write (each with its NUL; an operation names one by
  // its first position): the character block, the characters in use and its capacity.
  int32_t TXTLITBLK;
  int32_t TXTLITCNT;
  int32_t TXTLITCAP;
  NAMETAB SUBNAMES;  // submodels
  NAMETAB SOSNAMES;  // special ordered and cardinality sets
  NAMETAB DSTNAMES;  // distributions
  NAMETAB BNDNAMES;  // distribution and random-variable bindings
  int32_t DECLBLK;   // list of declared 64-character names (searched by LISTFIND)
  int32_t NDECL;
  // The compiled instruction list (engine/language/ilist.h).
  int32_t INSBLK;     // the main list: the model's statements one after another
  int32_t INSCAP;     // its capacity in words
  int32_t NUMINS;     // words in use
  int32_t EXPBLK;     // expression-start table: entry k starts expression k, entry NUMEXP + 1
  int32_t EXPCAP;     // is NUMINS + 1
  int32_t NUMEXP;     // expressions (compiled statements)
  int32_t CMPTXTPOS;  // the compiler's text cursor: the last model-text character it consumed
  int32_t CMPMARKLN;  // the last model line given a LINEMARK
  int32_t NUSERCALL;  // @USER calls compiled
  int32_t NEXTINPUT;  // values the model takes from outside: run-time questions and data sources
  int32_t CNDCOD;     // membership-condition code of the sets (starts: the set store's SETCND)
  int32_t WRTBLK;     // the @WRITE lists
  int32_t WRTPTR;     // their start table (NUMWRT + 1 entries)
  int32_t NUMWRT;     // @WRITE lists
  int32_t NUMSUBM;    // submodels
  int32_t SUBMPTR;    // per submodel its first and last expression number
  // Copies of the model text (engine/language/text_snapshot.h): 1 at the last compilation, 2 at
  // the last generation, 3 at the last solve; block and length, 0 = no copy.
  int32_t TXTSNAPBLK[1 + 3];
  int32_t TXTSNAPLEN[1 + 3];
  int32_t TITLEBLK;  // the model title
  int32_t TITLELEN;
  int32_t ROWTUPBLK;  // index tuples of the model rows
  int32_t NROWTUP;
  int32_t IDXTAB1BLK;  // index tables whose entries above the model's variable count
  int32_t IDXTAB1LEN;  // VARSPC raises when the per-variable family grows
  int32_t IDXTAB2BLK;
  int32_t IDXTAB2LEN;
  int32_t CMPBLK[1 + 2];     // two blocks that the compilers build
  int32_t CMPCNT[1 + 4];     // their counts (two each)
  int32_t CMPTABBLK[1 + 8];  // the compiler's remaining tables, released with the model
  int32_t CMPTABCNT[1 + 8];
};

// Capacity of the connected data-source name, the NUL included.
inline constexpr int32_t kDbNameCap = 800;

struct TpoDataLink {
  void *XLSESSION;  // spreadsheet-link session handle, null = none
  // The database connection (engine/language/db_connection.h): the database link object (null
  // until ODBCINIT), and the name of the data source it is connected to with its length, which
  // is above 0 exactly while a connection is open. The error text of the link goes to MSGTEXT2,
  // which message 38 shows.
  void *DBLINK;
  char DBNAME[kDbNameCap];
  int32_t DBNAMELEN;
};

#endif
