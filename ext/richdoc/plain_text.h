// The clean-ups applied to a model's text as plain text, and the plain-text file format: the
// editor's text with CR LF line ends, then one zero byte.
#ifndef EXT_RICHDOC_PLAIN_TEXT_H
#define EXT_RICHDOC_PLAIN_TEXT_H

#include <string>
#include <string_view>

namespace richdoc {

// `text` with the listing prefix removed from each line (lines end at LF): a line that starts
// with blanks, decimal digits, blanks and a closing bracket ("  12 ]") loses everything up to
// and including the bracket. At least one digit is needed, so that a data line such as " ]" is
// never changed.
std::string stripLineNumbers(std::string_view text);

// `text` with CR CR LF, CR LF and a lone LF each made CR LF; a lone CR stays. `had_line_ends`
// (out, may be null) tells whether the text held any of those three (a CR LF already in place
// counts), which is when the editor takes the result.
std::string normaliseLineEnds(std::string_view text, bool *had_line_ends = nullptr);

// The bytes of a plain-text file holding `text` (whatever its line ends): the text with CR LF
// line ends, then one zero byte.
std::string plainTextFile(std::string_view text);

// The text a plain-text file's bytes hold: the bytes before the first zero byte (the one a save
// ends the file with), without listing prefixes.
std::string readPlainText(std::string_view bytes);

}  // namespace richdoc

#endif
