// Rich text format (RTF), as far as the model editor uses it: the header
// {\rtf1\ansi\ansicpg1252\deffN, the font table {\fonttbl{\fN\fcharsetN name;}...}, the colour
// table {\colortbl;\redN\greenN\blueN;...}, and in the text the character formats \plain \fN
// \fsN (half points) \cfN \b \i \ul \ulnone \strike (each ended by a 0 parameter), the breaks
// \par \line \tab, the escapes \\ \{ \}, bytes \'hh and characters \uN (with \ucN fallback bytes
// after them). Groups {...} keep the format of their surroundings. Everything else is read past:
// groups that open with \* and the destinations that hold no text of the document (\object,
// \pict, \info, \stylesheet), and control words outside this list.
//
// Text is kept as code page 1252 bytes (rich_text.h): \'hh gives the byte hh whatever code page
// the header names; \uN gives the code page's byte for the character, or, when it has none, the
// fallback text written after it.
#ifndef EXT_RICHDOC_RTF_H
#define EXT_RICHDOC_RTF_H

#include <string>
#include <string_view>

#include "ext/richdoc/rich_text.h"
#include "ext/richdoc/status.h"

namespace richdoc {

// Groups nested deeper than this are refused: no editor writes them, and a reader must not let a
// file of braces take unbounded memory.
constexpr size_t kMaxGroupDepth = 256;

// Reads the rich text `rtf` into `text` (out). A text that ends inside its groups (a truncated
// file) is read as far as it goes; what follows the closing brace is ignored. Returns
// kNotRichText when `rtf` does not start with "{\rtf", kNestedTooDeep past kMaxGroupDepth.
Status readRtf(std::string_view rtf, RichText *text);

// The rich text of `text`, which readRtf reads back equal to `text` when its runs are built as
// RichText::append builds them.
std::string writeRtf(const RichText &text);

}  // namespace richdoc

#endif
