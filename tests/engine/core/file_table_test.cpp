// The data file table: the order of its lists, a full table, closing back to a mark, finding
// names, and two files read in turns, each resuming at its own place.
#include "engine/core/file_table.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "engine/core/cfile.h"
#include "tests/engine/engine_fixture.h"
#include "tests/support/temp_folder.h"

namespace {

// Returns ADDFILE's own result, 0 when the file was entered. The name's exact length is passed,
// and the handle travels through a local copy, so a handle that ADDFILE sets to 0 on refusal is
// not seen by callers of this helper.
int32_t add(TPOTYPE *tpo, const std::string &name, std::FILE *file) {
  int64_t handle = fileUnit(file);
  const int32_t length = static_cast<int32_t>(name.size());
  return ADDFILE(tpo, name.c_str(), &length, &handle);
}

// Length 0 stands for "up to the terminating null", so the whole name takes part in the search.
// The result is the entry's number, or 0 when no open entry has the name.
int32_t find(const TPOTYPE *tpo, const std::string &name) {
  const int32_t length = 0;
  return FINDFILE(tpo, name.c_str(), &length);
}

// Follows NEXT from the head. Entries are numbered from 1, which leaves 0 free to end the list.
std::vector<int32_t> usedList(const TPOTYPE *tpo) {
  std::vector<int32_t> out;
  for (int32_t e = tpo->FILES.USEDHEAD; e != 0; e = tpo->FILES.ENTRY[e].NEXT) out.push_back(e);
  return out;
}

// Stops after first_n entries, so a test can look at the front of a long list, and a list damaged
// into a ring still ends.
std::vector<int32_t> freeList(const TPOTYPE *tpo, size_t first_n) {
  std::vector<int32_t> out;
  for (int32_t e = tpo->FILES.FREEHEAD; e != 0 && out.size() < first_n;
       e = tpo->FILES.ENTRY[e].NEXT) {
    out.push_back(e);
  }
  return out;
}

// The bound of 1000 lies above the table's size, so a count cut off there cannot pass for a full
// free list.
size_t freeCount(const TPOTYPE *tpo) {
  return freeList(tpo, 1000).size();
}

// What the lists and the current entry look like.
std::vector<int32_t> tableState(const TPOTYPE *tpo) {
  std::vector<int32_t> out = usedList(tpo);
  // No entry has the number -1, so it parts the two lists: an entry that moved from one list to
  // the other changes the vector even if the order of the numbers stays the same.
  out.push_back(-1);
  for (int32_t e : freeList(tpo, 1000)) out.push_back(e);
  out.push_back(tpo->FILES.CURFILE);
  return out;
}

// Stands in for the text reader: opens the file by name and, when the entry has no line yet,
// reads its next line into the shared line buffer.
struct Reader {
  TestEngine &e;
  // LINELEN 0 means that the entry holds no line yet. When a file is opened again its unread line
  // is already back in FILELINE, and reading here would lose the rest of it. A failed open is
  // reported, but the method goes on with the entry it was given.
  int32_t open(const std::string &path) {
    int32_t entry = 0;
    int32_t status = -1;
    const int32_t length = 0;
    OPENDATAFILE(e.work, e.tpo, path.c_str(), &length, &entry, &status);
    EXPECT_EQ(status, 0) << path;
    FILEENTRY &f = e.tpo->FILES.ENTRY[entry];
    if (f.LINELEN == 0) {
      std::FILE *file = unitFile(f.HANDLE);
      int32_t capacity = kCmdWidth;
      EXPECT_NE(CFGETLINE(e.tpo->FILELINE, &capacity, &file), nullptr);
      f.LINELEN = static_cast<int32_t>(std::string(e.tpo->FILELINE).size());
      // Positions count from 1, hence the -1 when take() turns LINEPOS into an offset.
      f.LINEPOS = 1;
    }
    return entry;
  }
  // Takes n characters at the entry's place and moves the place on. FILELINE is shared by the open
  // files, so the entry must be the one opened last; n is not checked against LINELEN, so callers
  // ask for no more than the line still holds.
  std::string take(int32_t entry, int32_t n) {
    FILEENTRY &f = e.tpo->FILES.ENTRY[entry];
    std::string out(e.tpo->FILELINE + f.LINEPOS - 1, static_cast<size_t>(n));
    f.LINEPOS += n;
    return out;
  }
};

TEST(DataFileTable, FreeListGivesEntriesInOrderAndUsedListIsNewestFirst) {
  TestEngine e(1000);
  for (const char *name : {"a", "b", "c"}) EXPECT_EQ(add(e.tpo, name, std::tmpfile()), 0);
  EXPECT_EQ(usedList(e.tpo), (std::vector<int32_t>{3, 2, 1}));
  EXPECT_EQ(freeList(e.tpo, 2), (std::vector<int32_t>{4, 5}));
  EXPECT_EQ(e.tpo->FILES.CURFILE, 3);
  EXPECT_STREQ(e.tpo->FILES.ENTRY[2].NAME, "b");
  // The name is "b", a null at index 1, then blanks: index 2 shows that the rest of the field is
  // blank-filled and keeps nothing older.
  EXPECT_EQ(e.tpo->FILES.ENTRY[2].NAME[2], ' ');
  EXPECT_EQ(e.tpo->FILES.ENTRY[2].LINEPOS, 1);
  // The head of a list has PREV 0. In the used list 3, 2, 1 the entry before 2 is 3, the newer
  // one.
  EXPECT_EQ(e.tpo->FILES.ENTRY[4].PREV, 0);
  EXPECT_EQ(e.tpo->FILES.ENTRY[2].PREV, 3);
  // Mark 0 names no entry, so closing back to it closes the whole table.
  const int32_t all = 0;
  CLSFILES(e.tpo, &all);
}

TEST(DataFileTable, FullTableRefusesTheNextFileAndClosesIt) {
  const zktest::TempFolder folder;
  TestEngine e(1000);
  for (int32_t k = 1; k <= kFileTableCap; ++k) {
    ASSERT_EQ(add(e.tpo, "f" + std::to_string(k), std::tmpfile()), 0);
  }
  EXPECT_EQ(e.tpo->FILES.FREEHEAD, 0);
  const std::vector<int32_t> before = tableState(e.tpo);

  int64_t handle = fileUnit(std::tmpfile());
  const int32_t length = 4;
  // A refusal returns 1 and zeroes the caller's handle, so the caller is left with no handle to
  // close a second time.
  EXPECT_EQ(ADDFILE(e.tpo, "more", &length, &handle), 1);
  EXPECT_EQ(handle, 0);

  const std::string path = folder.write("dft_full.txt", "1\n");
  int32_t entry = -1;
  int32_t status = -1;
  OPENDATAFILE(e.work, e.tpo, path.c_str(), &length, &entry, &status);
  EXPECT_EQ(status, kDataFileTableFull);
  EXPECT_EQ(entry, 0);
  // Compares both lists and the current entry at once: neither refusal may leave a half-made entry
  // behind.
  EXPECT_EQ(tableState(e.tpo), before);

  const int32_t all = 0;
  CLSFILES(e.tpo, &all);
  EXPECT_EQ(freeCount(e.tpo), static_cast<size_t>(kFileTableCap));
  EXPECT_EQ(e.tpo->FILES.USEDHEAD, 0);
  EXPECT_EQ(e.tpo->FILES.CURFILE, 0);
  // The entry closed last (the oldest) is the first free one.
  EXPECT_EQ(freeList(e.tpo, 2), (std::vector<int32_t>{1, 2}));
}

TEST(DataFileTable, ClosingBackToAMark) {
  TestEngine e(1000);
  for (const char *name : {"a", "b", "c", "d"}) add(e.tpo, name, std::tmpfile());
  const int32_t head = 4;
  // The mark itself stays open. Here it is the newest entry, so nothing closes.
  CLSFILES(e.tpo, &head);
  EXPECT_EQ(usedList(e.tpo), (std::vector<int32_t>{4, 3, 2, 1}));
  EXPECT_EQ(e.tpo->FILES.CURFILE, 4);

  const int32_t mark = 2;
  // Entries newer than 2 close from the head, first 4, then 3. Each goes to the front of the free
  // list, which therefore starts 3, 4, 5, and the mark becomes the current file.
  CLSFILES(e.tpo, &mark);
  EXPECT_EQ(usedList(e.tpo), (std::vector<int32_t>{2, 1}));
  EXPECT_EQ(freeList(e.tpo, 3), (std::vector<int32_t>{3, 4, 5}));
  EXPECT_EQ(e.tpo->FILES.ENTRY[3].HANDLE, 0);
  EXPECT_EQ(e.tpo->FILES.CURFILE, 2);

  const int32_t closed = 4;  // no longer open: everything closes
  CLSFILES(e.tpo, &closed);
  EXPECT_TRUE(usedList(e.tpo).empty());
  EXPECT_EQ(e.tpo->FILES.CURFILE, 0);
  EXPECT_EQ(freeCount(e.tpo), static_cast<size_t>(kFileTableCap));
}

TEST(DataFileTable, NamesAreFoundNewestFirstWithTheirLetterCase) {
  TestEngine e(1000);
  add(e.tpo, "data.txt", std::tmpfile());
  add(e.tpo, "other.txt", std::tmpfile());
  add(e.tpo, "data.txt", std::tmpfile());
  // Entries 1 and 3 both hold this name; the search starts at the newest, so 3 wins.
  EXPECT_EQ(find(e.tpo, "data.txt"), 3);
  EXPECT_EQ(find(e.tpo, "other.txt"), 2);
  // On this system names that differ in case name different files.
  EXPECT_EQ(find(e.tpo, "DATA.TXT"), 0);
  // A name that is only the beginning of an entry's name does not match.
  EXPECT_EQ(find(e.tpo, "data"), 0);
  // The length argument ends the name early.
  const int32_t four = 4;
  // Length 4 turns "other.txt" into "othe". No entry has that name until the next line adds it as
  // entry 4.
  EXPECT_EQ(FINDFILE(e.tpo, "other.txt", &four), 0);
  add(e.tpo, "othe", std::tmpfile());
  EXPECT_EQ(FINDFILE(e.tpo, "other.txt", &four), 4);
  const int32_t all = 0;
  CLSFILES(e.tpo, &all);
}

TEST(DataFileTable, LongNamesKeepTheirFirst511Characters) {
  TestEngine e(1000);
  const std::string long_name(600, 'n');
  add(e.tpo, long_name, std::tmpfile());
  EXPECT_EQ(std::string(e.tpo->FILES.ENTRY[1].NAME), long_name.substr(0, 511));
  // The stored name was cut from 600 to 511 characters, yet the full name still finds it, so the
  // search must apply the same cut to the name it is given.
  EXPECT_EQ(find(e.tpo, long_name), 1);
  const int32_t all = 0;
  CLSFILES(e.tpo, &all);
}

TEST(DataFileTable, OpeningByNameFindsTheOpenEntryOrRefusesAMissingFile) {
  const zktest::TempFolder folder;
  TestEngine e(1000);
  Reader reader{e};
  const std::string path = folder.write("dft_once.txt", "x y\n");
  const int32_t first = reader.open(path);
  // The second open returns the same entry and adds none. Its LINELEN is no longer 0, so the
  // reader does not fetch another line either.
  EXPECT_EQ(reader.open(path), first);
  EXPECT_EQ(usedList(e.tpo), (std::vector<int32_t>{first}));

  const std::vector<int32_t> before = tableState(e.tpo);
  int32_t entry = -1;
  int32_t status = -1;
  const int32_t length = 0;
  const std::string missing = folder.file("dft_no_such_file.txt");
  OPENDATAFILE(e.work, e.tpo, missing.c_str(), &length, &entry, &status);
  EXPECT_EQ(status, kDataFileNoOpen);
  EXPECT_EQ(entry, 0);
  EXPECT_EQ(tableState(e.tpo), before);
  const int32_t all = 0;
  CLSFILES(e.tpo, &all);
}

TEST(DataFileTable, TwoFilesReadInTurnsResumeWhereEachStopped) {
  const zktest::TempFolder folder;
  TestEngine e(1000);
  Reader reader{e};
  const std::string a = folder.write("dft_a.txt", "abcdef\nnext\n");
  const std::string b = folder.write("dft_b.txt", "123456\n");
  // Saving a line takes a block, and a block takes a slot. This count is compared at the end to
  // show that the slots used for saved lines were given back.
  const int32_t free_numbers = e.tpo->BLK.SLOTFREE;

  const int32_t ea = reader.open(a);
  EXPECT_EQ(reader.take(ea, 3), "abc");
  // Opening B needs the shared line buffer, so A's line "abcdef" with its place after "abc" is put
  // into a block first.
  const int32_t eb = reader.open(b);
  EXPECT_NE(e.tpo->FILES.ENTRY[ea].SAVEBLK, 0);  // A's line waits in its block
  EXPECT_EQ(reader.take(eb, 2), "12");
  EXPECT_EQ(reader.open(a), ea);
  EXPECT_EQ(e.tpo->FILES.ENTRY[ea].SAVEBLK, 0);
  // A's LINEPOS went from 1 to 4 with the first take and was kept while B was read, so the next
  // two characters are "de".
  EXPECT_EQ(reader.take(ea, 2), "de");
  EXPECT_EQ(reader.open(b), eb);
  EXPECT_EQ(reader.take(eb, 3), "345");
  EXPECT_EQ(reader.open(a), ea);
  EXPECT_EQ(reader.take(ea, 1), "f");
  // Switching between open files does not reorder the used list: B was entered last and stays at
  // the head.
  EXPECT_EQ(usedList(e.tpo), (std::vector<int32_t>{eb, ea}));

  // B's saved line goes with B when the table is closed.
  EXPECT_NE(e.tpo->FILES.ENTRY[eb].SAVEBLK, 0);
  const int32_t all = 0;
  CLSFILES(e.tpo, &all);
  EXPECT_EQ(e.tpo->FILES.ENTRY[eb].SAVEBLK, 0);
  EXPECT_EQ(e.tpo->LINEOWNER, 0);
  EXPECT_EQ(e.tpo->BLK.SLOTFREE, free_numbers);
}

TEST(DataFileTable, AFileIsNotEnteredWhenItsPredecessorsLineCannotBeKept) {
  const zktest::TempFolder folder;
  // The memory is 64 words of 4 bytes, 256 bytes in all, so no block can hold the 500 characters
  // of A's line.
  TestEngine e(64);
  Reader reader{e};
  const std::string a = folder.write("dft_mem_a.txt", std::string(500, 'a') + "\n");
  const std::string b = folder.write("dft_mem_b.txt", "b\n");
  const int32_t ea = reader.open(a);
  reader.take(ea, 1);
  int32_t entry = -1;
  int32_t status = -1;
  const int32_t length = 0;
  OPENDATAFILE(e.work, e.tpo, b.c_str(), &length, &entry, &status);
  EXPECT_EQ(status, kDataFileTableFull);
  EXPECT_EQ(usedList(e.tpo), (std::vector<int32_t>{ea}));
  // The refused open leaves A as the owner of the line buffer with its text intact, so reading
  // goes on at the second character.
  EXPECT_EQ(e.tpo->LINEOWNER, ea);
  EXPECT_EQ(reader.take(ea, 2), "aa");
  const int32_t all = 0;
  CLSFILES(e.tpo, &all);
}

}  // namespace
