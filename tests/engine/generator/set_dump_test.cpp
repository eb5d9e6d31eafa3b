// The set table dump of the small hand-built model, line for line.
#include "engine/generator/set_dump.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/workmem.h"
#include "tests/engine/engine_fixture.h"
#include "tests/engine/small_model.h"

namespace {

using SetDump = SmallModel;

// Captures what SETDUMP prints for a small hand-built model and compares it with the full expected
// text. The set table is completed by hand before the dump, because a set's range of parents or
// attributes ends where the next entry begins, and the last set needs such an entry too. A second
// test takes the sets away and expects no output.
TEST_F(SetDump, ListsTheSetStore) {
  // The entries that close the last set's ranges of parents and attributes.
  putBlkInt(e.work, e.tpo, e.tpo->SETIBLK[kLXSTUB], 4, 3);
  // Entry 4 lies one past the three sets and appears as the row named ---. With it, IJ owns
  // attribute 3 alone, while J, running from 3 to 3, owns none and shows 0 as its start.
  putBlkInt(e.work, e.tpo, e.tpo->SETIBLK[kLASTUB], 4, 4);
  OutputCapture out(e.tpo);
  SETDUMP(e.work, e.tpo);
  // IJ is derived, so its members appear as numbers and not among the primitive elements: 1, 2 is
  // A with Q, and 2, 1 is B with P.
  const std::vector<std::string> expected = {
      "    SETS=     3 ATTRIBUTES=     3 VARS =       7",
      "",
      "                     PTR TO      PTR TO      NO. OF   START OF  START OF",
      "    INDEX  SET NAME  INDEX STUB  ATTR STUB   EnTRIES  INDX ENT  ATTR ENT",
      "           (KSNAME)  (LXSTUB)    (LASTUB)    (NNTRYS) (INXNTR)  (INANTR)",
      "    --------------------------------------------------------------------",
      "       1)   I              1           1         2         1         2",
      "       2)   J              1           3         2         3         0",
      "       3)   IJ             1           3         2         1         6",
      "       4)   ---            3           4",
      "",
      "    SET        PRIM SET ELEMENTS",
      "    (KSNAME)   (KPNAME)",
      "    ----------------------------",
      "    I",
      "               A",
      "               B",
      "    J",
      "               P",
      "               Q",
      "",
      "    DERIVED SET ELEMENT LIST (NDRVEL)",
      "    ---------------------------------",
      "       1)       1",
      "       2)       2",
      "       3)       2",
      "       4)       1",
      "",
      "    INDEX STUB LIST:",
      "    INDEX     ID OF SET",
      "              (NDXSTB)",
      "    -------------------",
      "       1)             1",
      "       2)             2",
      "",
      "    ATTRIBUTE STUB LIST:",
      "    INDEX   NAME     ID OF OWNER",
      "            (KANAME)    (IDOWNR)",
      "    ----------------------------",
      "       1)   X                  1",
      "       2)   Y                  1",
      "       3)   FLOW               3",
      "",
  };
  // Compares every line in order, blank ones included.
  EXPECT_EQ(out.lines(), expected);
}

TEST_F(SetDump, NothingWithoutSets) {
  e.tpo->NSETS = 0;
  OutputCapture out(e.tpo);
  SETDUMP(e.work, e.tpo);
  // Not even the headings are printed.
  EXPECT_TRUE(out.lines().empty());
}

}  // namespace
