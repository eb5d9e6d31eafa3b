// The Windows code page 1252, in which rich model files keep their text: the bytes a document
// holds and the Unicode characters they stand for. Every byte has a character (the five bytes the
// code page leaves open stand for the control characters of the same number, as Windows reads
// them), so any text of bytes survives a trip through Unicode and back.
#ifndef EXT_RICHDOC_CODEPAGE1252_H
#define EXT_RICHDOC_CODEPAGE1252_H

#include <cstdint>

namespace richdoc {

// The character that the byte stands for.
char32_t unicodeOfCp1252(uint8_t byte);

// The byte that stands for `character`, or -1 when the code page has none.
int cp1252OfUnicode(char32_t character);

}  // namespace richdoc

#endif
