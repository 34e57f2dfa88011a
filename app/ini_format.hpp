#pragma once

// The settings file's format, the usual INI form: lines end in LF, CR LF or
// CR; blanks around them are ignored; empty lines and lines starting with
// ';' or '#' are comments; "[name]" starts a section ("[General]", in any
// case, is none); every other line is "key = value". Keys are read as
// "section/key". A value may be quoted ("..." with \" \\ \n \r \t escapes);
// commas outside quotes separate items, each trimmed, and are kept, so a
// hash written by hand need not be quoted.

#include <map>
#include <string>
#include <string_view>

namespace tarn {

using IniKeys = std::map<std::string, std::string>;

struct IniParse {
    IniKeys keys; // whatever parsed, even when the text as a whole is not valid
    bool valid = true;
};

// Anything else than the lines above (a line without '=', a key without a
// name, a section without ']' or without a name, a quote left open, a NUL
// byte anywhere) makes the text not valid.
IniParse parse_ini(std::string_view text);

// The keys as parse_ini reads them back: keys without a section first, then
// each section, values quoted where they must be. Keys that no INI line can
// hold (a section named "General", a name with '=' or a line end) do not
// read back the same; the writer compares before it writes.
std::string format_ini(const IniKeys& keys);

} // namespace tarn
