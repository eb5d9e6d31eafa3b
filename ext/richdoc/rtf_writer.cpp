// Writing rich text (rtf.h) in the form its reader reads back unchanged: every byte of the text
// that could be taken for syntax, and every byte outside printable ASCII, is escaped; each run
// states only the format words that differ from the run before it.
#include <string>
#include <string_view>

#include "ext/richdoc/rtf.h"

namespace richdoc {
namespace {

void appendHexByte(char c, std::string *out) {
  static constexpr char kDigits[] = "0123456789abcdef";
  const auto byte = static_cast<uint8_t>(c);
  *out += "\\'";
  *out += kDigits[byte >> 4];
  *out += kDigits[byte & 0xF];
}

bool isPlainAscii(char c) {
  const auto byte = static_cast<uint8_t>(c);
  return byte >= 0x20 && byte < 0x7F;
}

void appendText(std::string_view text, std::string *out) {
  for (char c : text) {
    if (c == '\n') {
      *out += "\\par\r\n";
    } else if (c == '\t') {
      *out += "\\tab ";
    } else if (c == '\\' || c == '{' || c == '}') {
      *out += '\\';
      *out += c;
    } else if (isPlainAscii(c)) {
      *out += c;
    } else {
      appendHexByte(c, out);
    }
  }
}

// A font's name ends at its ';', so the name's own semicolons (and braces and backslashes) are
// written as bytes.
void appendFontName(std::string_view name, std::string *out) {
  for (char c : name) {
    if (isPlainAscii(c) && c != ';' && c != '\\' && c != '{' && c != '}')
      *out += c;
    else
      appendHexByte(c, out);
  }
}

void appendWord(std::string_view word, int parameter, std::string *out) {
  *out += '\\';
  *out += word;
  *out += std::to_string(parameter);
}

void appendSwitch(std::string_view on, std::string_view off, bool value, std::string *out) {
  *out += '\\';
  *out += value ? on : off;
}

void appendTables(const RichText &text, std::string *out) {
  if (!text.fonts.empty()) {
    *out += "{\\fonttbl";
    for (const Font &font : text.fonts) {
      *out += '{';
      appendWord("f", font.number, out);
      *out += "\\fnil";
      appendWord("fcharset", font.charset, out);
      *out += ' ';
      appendFontName(font.name, out);
      *out += ";}";
    }
    *out += '}';
  }
  if (!text.colours.empty()) {
    *out += "{\\colortbl ";
    for (const Colour &colour : text.colours) {
      if (!colour.automatic) {
        appendWord("red", colour.red, out);
        appendWord("green", colour.green, out);
        appendWord("blue", colour.blue, out);
      }
      *out += ';';
    }
    *out += '}';
  }
}

// The words that turn format `from` into `to`, and the blank that ends the last of them.
void appendFormatChange(const CharFormat &from, const CharFormat &to, std::string *out) {
  const size_t before = out->size();
  if (to.font != from.font) appendWord("f", to.font, out);
  if (to.half_points != from.half_points) appendWord("fs", to.half_points, out);
  if (to.colour != from.colour) appendWord("cf", to.colour, out);
  if (to.bold != from.bold) appendSwitch("b", "b0", to.bold, out);
  if (to.italic != from.italic) appendSwitch("i", "i0", to.italic, out);
  if (to.underline != from.underline) appendSwitch("ul", "ulnone", to.underline, out);
  if (to.strike != from.strike) appendSwitch("strike", "strike0", to.strike, out);
  if (out->size() != before) *out += ' ';
}

}  // namespace

std::string writeRtf(const RichText &text) {
  std::string out = "{\\rtf1\\ansi\\ansicpg1252";
  appendWord("deff", text.default_font, &out);
  appendTables(text, &out);
  out += "\r\n";
  CharFormat format;
  format.font = text.default_font;
  for (const Run &run : text.runs) {
    appendFormatChange(format, run.format, &out);
    appendText(run.text, &out);
    format = run.format;
  }
  out += "}\r\n";
  return out;
}

}  // namespace richdoc
