/*
 * Turns INI text into a flat map of "section/key" names and back. parse_ini cuts the text into
 * lines and carries the current section as a prefix for the keys that follow; value_of undoes
 * quoting, and ini_value puts it on again for format_ini. A bad line clears valid but parsing goes
 * on, so a caller can still rescue the other keys.
 */
#include "ini_format.hpp"

#include <strings.h>

#include <algorithm>
#include <optional>

namespace tarn {

namespace {

bool blank(char c) { return c == ' ' || c == '\t'; }

std::string_view trimmed(std::string_view s)
{
    while (!s.empty() && blank(s.front()))
        s.remove_prefix(1);
    while (!s.empty() && blank(s.back()))
        s.remove_suffix(1);
    return s;
}

// A value: quoted parts kept as they are (escapes undone), items between
// commas trimmed and joined with ',' again. Nothing when a quote is left
// open.
std::optional<std::string> value_of(std::string_view raw)
{
    std::string out, item;
    std::size_t kept = 0; // item's first `kept` bytes were quoted: never trimmed
    bool quoted = false;
    const auto end_item = [&] {
        // Only blanks after the last quoted byte go: "a " , b gives a ,b with the blank from
        // inside the quotes kept.
        while (item.size() > kept && blank(item.back()))
            item.pop_back();
        out += item;
        item.clear();
        kept = 0;
    };
    for (std::size_t i = 0; i < raw.size(); ++i) {
        const char c = raw[i];
        if (quoted) {
            if (c == '"') {
                quoted = false;
                continue;
            }
            char add = c;
            // Escapes count only inside quotes; one not listed here yields its second character,
            // which also covers \" and \\.
            if (c == '\\' && i + 1 < raw.size()) {
                const char e = raw[++i];
                add = e == 'n' ? '\n' : (e == 'r' ? '\r' : (e == 't' ? '\t' : e));
            }
            item += add;
            kept = item.size();
        } else if (c == '"') {
            quoted = true;
        } else if (c == ',') {
            end_item();
            out += ',';
        } else if (!(blank(c) && item.empty())) {
            item += c;
        }
    }
    if (quoted)
        return std::nullopt;
    end_item();
    return out;
}

std::string ini_value(const std::string& value)
{
    // A comma forces quotes because blanks around a bare one are lost on reading: a, b would come
    // back as a,b.
    const bool plain = value.find_first_of(",\"\\;#\r\n\t") == std::string::npos &&
                       (value.empty() || (value.front() != ' ' && value.back() != ' '));
    if (plain)
        return value;
    std::string out = "\"";
    for (const char c : value) {
        if (c == '"' || c == '\\')
            out += '\\';
        out += c == '\n' ? std::string("\\n") : (c == '\r' ? std::string("\\r") : std::string(1, c));
    }
    return out + "\"";
}

} // namespace

IniParse parse_ini(std::string_view text)
{
    IniParse parse;
    parse.valid = text.find('\0') == std::string_view::npos;
    std::string section;
    while (!text.empty()) {
        // CR LF ends the line at CR; the LF left over makes an empty line, which is skipped.
        const std::size_t end = std::min(text.find_first_of("\r\n"), text.size());
        const std::string_view line = trimmed(text.substr(0, end));
        text.remove_prefix(std::min(end + 1, text.size()));
        if (line.empty() || line.front() == ';' || line.front() == '#')
            continue;
        if (line.front() == '[') {
            const std::size_t close = line.find(']');
            const std::string_view name =
                trimmed(line.substr(1, close == std::string_view::npos ? line.npos : close - 1));
            parse.valid = parse.valid && close != std::string_view::npos && !name.empty();
            // The length is checked first: name has no NUL of its own, and general2 must stay a
            // section.
            section = name.size() == 7 && ::strncasecmp(name.data(), "general", 7) == 0 ? "" : std::string(name) + "/";
            continue;
        }
        // The first '=' splits, so a value may hold more of them: h=$v=19 gives h and $v=19.
        const std::size_t equals = line.find('=');
        const std::string_view key = trimmed(line.substr(0, equals));
        const std::optional<std::string> value =
            equals == std::string_view::npos ? std::nullopt : value_of(trimmed(line.substr(equals + 1)));
        if (key.empty() || !value) {
            parse.valid = false;
            continue;
        }
        // A key given twice keeps its last value.
        parse.keys[section + std::string(key)] = *value;
    }
    return parse;
}

std::string format_ini(const IniKeys& keys)
{
    std::string out;
    // Sections wait here until the loop is done: a key without a section, written after a header,
    // would be read back as part of that section.
    std::map<std::string, std::string> sections;
    for (const auto& [key, value] : keys) {
        const std::size_t slash = key.find('/');
        const std::string line = key.substr(slash == std::string::npos ? 0 : slash + 1) + "=" + ini_value(value) + "\n";
        if (slash == std::string::npos)
            out += line;
        else
            sections[key.substr(0, slash)] += line;
    }
    for (const auto& [name, lines] : sections)
        out.append(out.empty() ? "[" : "\n[").append(name).append("]\n").append(lines);
    return out;
}

} // namespace tarn
