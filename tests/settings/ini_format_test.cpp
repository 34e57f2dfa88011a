// The settings format in process: what the parser makes of hand-edited
// text, what the writer writes, and that whatever it writes reads back the
// same.

#include "app/ini_format.hpp"

#include <gtest/gtest.h>

#include <string>

using namespace tarn;
using namespace std::string_literals;

namespace {

// Runs two tables of cases through parse_ini and format_ini. A parse row compares the keys and the
// validity flag; a format row compares the exact text, then feeds that text back to the parser and
// expects the starting keys. A last test covers keys for which that round trip must fail. The hash
// here holds both '=' and ',', so as a value it shows that only the first '=' on a line ends the
// key and that commas without blanks pass unchanged.
const std::string kHash =
    "$argon2id$v=19$m=19456,t=2,p=1$CnGwRrV0enlNSaQ4tSc42g$8y6rlQpcoEg4YbqwmZUvmMOD31dUSobQVDv6KznhygY";

struct ParseCase {
    std::string name;
    std::string text;
    // A key inside a section is "section/name"; one outside any section is the bare name.
    IniKeys keys;
    // Rows with false still have their keys compared, since damaged text keeps whatever lines
    // could be read.
    bool valid = true;
};

void PrintTo(const ParseCase& c, std::ostream* os) { *os << c.name; }

class Parse : public ::testing::TestWithParam<ParseCase> {};

TEST_P(Parse, ReadsTheKeysAndWhetherTheTextIsValid)
{
    const ParseCase& c = GetParam();
    const IniParse parsed = parse_ini(c.text);
    EXPECT_EQ(parsed.valid, c.valid);
    EXPECT_EQ(parsed.keys, c.keys);
}

// The \0 rows need the s suffix: a plain literal would end at the NUL, turning "k=a\0b" into the
// valid "k=a". In Escapes, \\n gives a backslash and an n, not a line end, and the unknown \q
// gives q. An open quote loses only its own line, so j=1 after it is still read.
const ParseCase kParses[] = {
    {"Empty", "", {}},
    {"OnlyComments", "; one\n# two\n\n   \n", {}},
    {"OneKeyInASection", "[login]\npassword_hash=x\n", {{"login/password_hash", "x"}}},
    {"NoFinalLineEnd", "[login]\npassword_hash=x", {{"login/password_hash", "x"}}},
    {"WindowsLineEnds", "[login]\r\npassword_hash=x\r\n", {{"login/password_hash", "x"}}},
    {"OldMacLineEnds",
     "[login]\rpassword_hash=x\r[view]\rzoom=2\r",
     {{"login/password_hash", "x"}, {"view/zoom", "2"}}},
    {"BlanksAround", "  [ login ]  \n\t password_hash \t= \t x \t\n", {{"login/password_hash", "x"}}},
    {"KeysBeforeAnySection", "top=1\n[s]\nk=2\n", {{"top", "1"}, {"s/k", "2"}}},
    {"GeneralIsNoSection", "[General]\na=1\n[general]\nb=2\n", {{"a", "1"}, {"b", "2"}}},
    {"LaterKeyWins", "[s]\nk=1\nk=2\n", {{"s/k", "2"}}},
    {"SectionAgain", "[s]\na=1\n[t]\nb=2\n[s]\nc=3\n", {{"s/a", "1"}, {"t/b", "2"}, {"s/c", "3"}}},
    {"EqualsInTheValue", "k=a=b\n", {{"k", "a=b"}}},
    {"EmptyValue", "k=\n", {{"k", ""}}},
    {"HashUnquoted", "[login]\npassword_hash=" + kHash + "\n", {{"login/password_hash", kHash}}},
    {"HashQuoted", "[login]\npassword_hash=\"" + kHash + "\"\n", {{"login/password_hash", kHash}}},
    {"CommaItemsTrimmed", "k = a , b,  c \n", {{"k", "a,b,c"}}},
    {"QuotedBlanksKept", "k=\" a \"\n", {{"k", " a "}}},
    {"QuotedThenPlain", "k=\"a \"b \n", {{"k", "a b"}}},
    {"Escapes", R"(k="q\"b\\n\nr\rt\tz\q")"s + "\n", {{"k", "q\"b\\n\nr\rt\tzq"}}},
    {"CommentAfterAValueIsPartOfIt", "k=v ; not a comment\n", {{"k", "v ; not a comment"}}},
    // Not a settings file, though what parsed is kept.
    {"LineWithoutEquals", "[s]\nk\nj=1\n", {{"s/j", "1"}}, false},
    {"KeyWithoutName", "=v\n", {}, false},
    {"SectionNotClosed", "[login\npassword_hash=x\n", {{"login/password_hash", "x"}}, false},
    {"SectionWithoutName", "[ ]\nk=1\n", {{"/k", "1"}}, false},
    {"QuoteLeftOpen", "k=\"open\nj=1\n", {{"j", "1"}}, false},
    {"NulByte", "k=a\0b\n"s, {{"k", "a\0b"s}}, false},
    {"BinaryGarbage", "\x00\x01\xff\xfe garbage\n"s, {}, false},
};

// The name becomes the end of the test's name, so it must be unique in the table and made of
// letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P(Cases, Parse, ::testing::ValuesIn(kParses), [](const auto& info) { return info.param.name; });

struct FormatCase {
    std::string name;
    IniKeys keys;
    std::string text;
};

void PrintTo(const FormatCase& c, std::ostream* os) { *os << c.name; }

class Format : public ::testing::TestWithParam<FormatCase> {};

TEST_P(Format, WritesWhatReadsBackTheSame)
{
    const FormatCase& c = GetParam();
    const std::string text = format_ini(c.keys);
    // EXPECT rather than ASSERT, so the read-back is still checked when the text differs.
    EXPECT_EQ(text, c.text);
    const IniParse back = parse_ini(text);
    EXPECT_TRUE(back.valid) << text;
    EXPECT_EQ(back.keys, c.keys) << text;
}

// Keys without a section come first, even z before a/k, because after a header they would read
// back as part of that section. Only the first slash splits: a/b/c becomes b/c under [a]. Line
// ends are escaped to keep a value on one line, while a tab stays raw inside quotes.
const FormatCase kFormats[] = {
    {"Nothing", {}, ""},
    {"OneKey", {{"login/password_hash", "x"}}, "[login]\npassword_hash=x\n"},
    {"HashUnquoted", {{"login/password_hash", kHash}}, "[login]\npassword_hash=\"" + kHash + "\"\n"},
    {"KeysWithoutASectionFirst", {{"z", "1"}, {"a/k", "2"}, {"b/k", "3"}}, "z=1\n\n[a]\nk=2\n\n[b]\nk=3\n"},
    {"SectionsInOrder",
     {{"view/zoom", "2"}, {"login/password_hash", "x"}},
     "[login]\npassword_hash=x\n\n[view]\nzoom=2\n"},
    {"DeeperKeyKeptWhole", {{"a/b/c", "1"}}, "[a]\nb/c=1\n"},
    {"EmptyValue", {{"k", ""}}, "k=\n"},
    {"BlanksAroundQuoted", {{"k", " a "}}, "k=\" a \"\n"},
    {"QuoteAndBackslashEscaped", {{"k", "a\"b\\c"}}, "k=\"a\\\"b\\\\c\"\n"},
    {"LineEndsEscaped", {{"k", "a\nb\rc"}}, "k=\"a\\nb\\rc\"\n"},
    {"TabQuoted", {{"k", "a\tb"}}, "k=\"a\tb\"\n"},
    {"CommentSignsQuoted", {{"k", ";x#y"}}, "k=\";x#y\"\n"},
    {"CommaWithBlanksQuoted", {{"k", "a , b"}}, "k=\"a , b\"\n"},
};

INSTANTIATE_TEST_SUITE_P(Cases, Format, ::testing::ValuesIn(kFormats),
                         [](const auto& info) { return info.param.name; });

// Keys that no line of the format can hold: the writer's read-back check is
// what keeps them from being written as something else.
TEST(Format, KeysNoLineCanHoldDoNotReadBackTheSame)
{
    // For example, a line "a=b=1" reads as key a with value "b=1", and k under [General] comes
    // back without its section.
    for (const IniKeys& keys : {IniKeys{{"General/k", "1"}}, IniKeys{{"a=b", "1"}}, IniKeys{{"a\nb", "1"}},
                                IniKeys{{"[s", "1"}}, IniKeys{{";k", "1"}}, IniKeys{{"", "1"}}}) {
        // Compares the keys and not the valid flag, because text such as [General] with k=1 is
        // valid and still yields a different key.
        EXPECT_NE(parse_ini(format_ini(keys)).keys, keys) << format_ini(keys);
    }
}

} // namespace
