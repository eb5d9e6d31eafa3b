// The keyword table of the syntax colouring: the modelling language's keywords in fixed
// 16-character cells, sorted by plain byte order so that a word is found by binary search.
#ifndef GUI_KEYWORD_TABLE_H
#define GUI_KEYWORD_TABLE_H

#include <array>
#include <cstddef>

class KeywordTable {
 public:
  static constexpr int kWidth = 16;
  static constexpr int kCount = 173;
  using Cell = std::array<char, kWidth>;

  // Builds and sorts the table.
  KeywordTable();

  // The width of a cell and the number of keywords.
  static void GetKeywordTableSize(int *width, int *count);
  // Writes the keywords in the order of the language's list into the cells: each keyword, its
  // NUL, then blanks up to the cell's 16 bytes (the longest keyword has 15 characters).
  static void FillKeywordTable(char *const entries[kCount]);

  // Upper-cases the NUL-terminated word in place; true when it is a keyword.
  bool IsKeyword(char *word) const;

  const Cell &cell(int i) const { return cells_[static_cast<size_t>(i)]; }

 private:
  std::array<Cell, kCount> cells_{};
};

#endif
