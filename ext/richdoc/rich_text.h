// A document of the model editor as rich text: its font and colour tables and its text as runs of
// one character format each. The text is bytes of code page 1252 (codepage1252.h), with '\n'
// ending a paragraph and '\t' a tab; nothing else in it has a meaning of its own, so any bytes
// survive writing and reading back.
#ifndef EXT_RICHDOC_RICH_TEXT_H
#define EXT_RICHDOC_RICH_TEXT_H

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace richdoc {

struct Font {
  int number = 0;   // the number the text's formats refer to
  int charset = 0;  // the character set the font table names (0: the document's code page)
  std::string name;
  bool operator==(const Font &) const = default;
};

struct Colour {
  bool automatic = true;  // the editor's own text colour; the components are then unused
  uint8_t red = 0;
  uint8_t green = 0;
  uint8_t blue = 0;
  bool operator==(const Colour &) const = default;
};

// Rich text's plain character format: 12 points in the default font and colour.
constexpr int kDefaultHalfPoints = 24;

struct CharFormat {
  int font = 0;  // a Font::number
  int half_points = kDefaultHalfPoints;
  int colour = 0;  // an index into the colour table; 0 is the automatic colour by custom
  bool bold = false;
  bool italic = false;
  bool underline = false;
  bool strike = false;
  bool operator==(const CharFormat &) const = default;
};

struct Run {
  CharFormat format;
  std::string text;
  bool operator==(const Run &) const = default;
};

struct RichText {
  int default_font = 0;  // the font of text with no font of its own
  std::vector<Font> fonts;
  std::vector<Colour> colours;
  // Never two neighbours of the same format, never an empty run: the reader builds them so.
  std::vector<Run> runs;
  bool operator==(const RichText &) const = default;

  // Appends `text` in `format`, joining it to the last run when that has the same format.
  void append(const CharFormat &format, std::string_view text);
  // The text of all runs.
  std::string plainText() const;
};

}  // namespace richdoc

#endif
