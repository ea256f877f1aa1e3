// The shared text rules: one comparison ignoring case, cuts by character, trimming, and the
// handheld's single-byte character set.
#include "platform/text.h"

#include <gtest/gtest.h>

namespace {

// Checks the shared text functions, mostly through tables whose rows each run as a test case of
// their own, with a few plain tests for single rules. Sign reduces a comparison result to -1, 0 or
// 1, because the rows fix only the order and not the size of the number: 7 and 1 both pass for a
// row of 1. Characters outside ASCII are spelled as their UTF-8 bytes, which also lets rows hold
// stray and cut sequences that are no valid text.
int Sign(int v) {
    return (v > 0) - (v < 0);
}

// sign is the expected order of a against b: -1 when a comes first, 0 when they differ at most in
// case, 1 when b comes first.
struct CompareRow {
    const char* a;
    const char* b;
    int sign;
};

const CompareRow kCompareRows[] = {
    {"abc", "ABC", 0},
    {"", "", 0},
    {"a", "B", -1},  // case ignored: A before B, unlike byte order
    {"B", "a", 1},
    {"abc", "abcd", -1},
    {"Zebra", "apple", 1},
    {"Book1", "book10", -1},
    {"_", "a", 1},  // letters fold to capitals, and '_' (0x5F) comes after 'A'..'Z'
    {"\xC3\xA9t\xC3\xA9", "\xC3\x89T\xC3\x89", 0},  // été / ÉTÉ
    {"\xC3\xA4", "\xC3\x84", 0},                    // ä / Ä
    {"\xC3\xBE", "\xC3\x9E", 0},                    // þ / Þ
    {"\xC3\xB7", "\xC3\x97", 1},                    // ÷ and × are signs, not letters
    {"\xC3\x9F", "SS", 1},                          // ß stays itself
    {"z", "\xC3\xA9", -1},                          // accented letters after ASCII
    {"\xFF", "\xFF", 0},                            // a stray byte equals itself
    {"a\xC3", "a\xC3", 0},                          // a cut sequence too
    {"\xE6\x97\xA5", "\xE6\x97\xA5", 0},            // 日
};

class CompareTest : public ::testing::TestWithParam<CompareRow> {};

TEST_P(CompareTest, IgnoresCase) {
    const CompareRow& row = GetParam();
    const int expected = row.sign;
    EXPECT_EQ(Sign(platform::CompareIgnoreCase(row.a, row.b)), expected)
        << "\"" << row.a << "\" vs \"" << row.b << "\"";
    // Swapping the arguments must flip the sign, so each row also checks the reverse order: "a"
    // against "B" gives -1, "B" against "a" must give 1.
    EXPECT_EQ(Sign(platform::CompareIgnoreCase(row.b, row.a)), -expected);
    // Equality has to agree with the comparison: true exactly for the rows whose sign is 0.
    EXPECT_EQ(platform::EqualsIgnoreCase(row.a, row.b), expected == 0);
}

INSTANTIATE_TEST_SUITE_P(Rows, CompareTest, ::testing::ValuesIn(kCompareRows));

TEST(Text, PrefixSuffixAndUpperUseTheSameFolding) {
    EXPECT_TRUE(platform::StartsWithIgnoreCase("Book10", "book1"));
    EXPECT_TRUE(platform::StartsWithIgnoreCase("\xC3\x89t\xC3\xA9", "\xC3\xA9T"));
    EXPECT_TRUE(platform::StartsWithIgnoreCase("abc", ""));
    // A text shorter than the prefix is no match, even though all it has agrees; the same goes for
    // the suffix below.
    EXPECT_FALSE(platform::StartsWithIgnoreCase("Bo", "Book"));
    EXPECT_TRUE(platform::EndsWithIgnoreCase("song.MID", ".mid"));
    EXPECT_FALSE(platform::EndsWithIgnoreCase("mid", ".mid"));
    // The literal is split after \x9F because a hex escape takes in every hex digit that follows,
    // and the 'e' would become part of it.
    EXPECT_EQ(platform::ToUpper("stra\xC3\x9F"
                                "e \xC3\xA9t\xC3\xA9 \xC3\xB7"),
              "STRA\xC3\x9F"
              "E \xC3\x89T\xC3\x89 \xC3\xB7");
}

struct LeftRow {
    const char* text;
    // Counted in characters, not bytes: 2 keeps the three bytes of "h\xC3\xA9".
    std::size_t count;
    const char* expected;
};

const LeftRow kLeftRows[] = {
    {"hello", 3, "hel"},
    {"h\xC3\xA9llo", 2, "h\xC3\xA9"},                                         // é kept whole
    {"\xE6\x97\xA5\xE6\x9C\xAC\xE8\xAA\x9E", 2, "\xE6\x97\xA5\xE6\x9C\xAC"},  // 日本語 -> 日本
    {"\xF0\x9F\x8E\xB5x", 1, "\xF0\x9F\x8E\xB5"},  // a four-byte character
    {"abc", 10, "abc"},
    {"", 3, ""},
    {"\xC3\xA9", 0, ""},
    {"a\xC3", 2, "a\xC3"},  // a stray byte counts as one character
};

class Utf8LeftTest : public ::testing::TestWithParam<LeftRow> {};

TEST_P(Utf8LeftTest, NeverCutsACharacter) {
    const LeftRow& row = GetParam();
    EXPECT_EQ(platform::Utf8Left(row.text, row.count), row.expected);
}

INSTANTIATE_TEST_SUITE_P(Rows, Utf8LeftTest, ::testing::ValuesIn(kLeftRows));

TEST(Text, LengthAndByteCutCountCharacters) {
    EXPECT_EQ(platform::Utf8Length("h\xC3\xA9llo"), 5u);
    EXPECT_EQ(platform::Utf8Length("\xE6\x97\xA5\xE6\x9C\xAC"), 2u);
    // Here the limit is in bytes. Two bytes would end inside the é, so the cut falls back to "h";
    // three bytes hold it whole.
    EXPECT_EQ(platform::Utf8LeftBytes("h\xC3\xA9llo", 2), "h");
    EXPECT_EQ(platform::Utf8LeftBytes("h\xC3\xA9llo", 3), "h\xC3\xA9");
    EXPECT_EQ(platform::Utf8LeftBytes("abc", 99), "abc");
    // A ten-character Book name of two-byte letters is ten characters, not twenty.
    std::string name;
    // Twelve letters make 24 bytes; cutting to ten characters keeps 20 of them.
    for (int i = 0; i < 12; ++i) name += "\xC3\xA9";
    EXPECT_EQ(platform::Utf8Length(platform::Utf8Left(name, 10)), 10u);
}

TEST(Text, TrimRemovesWhiteSpaceAtBothEnds) {
    EXPECT_EQ(platform::Trim("  a b \t\r\n"), "a b");
    EXPECT_EQ(platform::Trim("\v\fx\f"), "x");
    EXPECT_EQ(platform::Trim("   "), "");
    EXPECT_EQ(platform::Trim(""), "");
    EXPECT_EQ(platform::Trim("x"), "x");
}

TEST(Text, ShowControlsEscapesWhatATerminalWouldObey) {
    struct Row {
        // A std::string, not a pointer, so that the row with a zero byte can give its length of
        // five; built from a pointer alone it would end at "nul".
        std::string text;
        std::string shown;
    } rows[] = {
        {"Alice Smith", "Alice Smith"},
        {"a\\b", "a\\b"},  // no control character: shown as it is
        {"alice\x1b[2K", "alice\\x1b[2K"},
        {"line\nnext\r\t", "line\\nnext\\r\\t"},
        {std::string("nul\0x", 5), "nul\\x00x"},
        {"del\x7f", "del\\x7f"},
        {"csi\xC2\x9B"
         "2J",
         "csi\\u009b2J"},
        {"\xC3\xA9t\xC3\xA9\n\\", "\xC3\xA9t\xC3\xA9\\n\\\\"},  // letters kept, backslash doubled
    };
    for (const Row& row : rows) {
        EXPECT_EQ(platform::ShowControls(row.text), row.shown) << row.shown;
        // A backslash is doubled only in a text that also has a control character, so shown
        // differs from text exactly when there is one. "a\\b" stays the same and must report none.
        EXPECT_EQ(platform::HasControlCharacter(row.text), row.text != row.shown) << row.shown;
    }
}

struct CodePageRow {
    const char* name;
    std::string utf8;
    std::string expected;
};
// GoogleTest finds this by its name and the row's namespace, and prints the row's name instead of
// its contents.
void PrintTo(const CodePageRow& row, std::ostream* os) {
    *os << row.name;
}

// A character without a place in the set becomes one '?', however many bytes it has: the three of
// 日 give a single mark.
const CodePageRow kCodePageRows[] = {
    {"ascii", "Midi Song Files", "Midi Song Files"},
    {"latin1_letters", "\xC3\xA9t\xC3\xA9 \xC3\xBF", "\xE9t\xE9 \xFF"},
    {"no_break_space", "\xC2\xA0", "\xA0"},
    {"euro", "\xE2\x82\xAC", "\x80"},
    {"quotes_and_dash",
     "\xE2\x80\x9C"
     "a"
     "\xE2\x80\x9D\xE2\x80\x93",
     "\x93"
     "a"
     "\x94\x96"},
    {"capital_y_diaeresis", "\xC5\xB8", "\x9F"},
    {"missing_cjk",
     "a\xE6\x97\xA5"
     "b",
     "a?b"},
    {"missing_emoji_is_one_mark", "\xF0\x9F\x8E\xB5", "?"},
    {"c1_control_is_missing", "\xC2\x81", "?"},
    {"stray_byte", "\xFF", "?"},
};

class CodePageTest : public ::testing::TestWithParam<CodePageRow> {};

TEST_P(CodePageTest, ConvertsToWindows1252) {
    EXPECT_EQ(platform::ToWindows1252(GetParam().utf8), GetParam().expected);
}

// The row names become part of the test names, so they must be unique and use only letters, digits
// and underscores.
INSTANTIATE_TEST_SUITE_P(Rows, CodePageTest, ::testing::ValuesIn(kCodePageRows),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
