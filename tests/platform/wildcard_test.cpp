// Wildcard patterns as the song listings use them: letter case never matters.
#include "platform/wildcard.h"

#include <gtest/gtest.h>

namespace {

// Runs MatchWildcard over a table of patterns and names, each row a test case of its own. A
// pattern has to cover the whole name: "a*b" matches "aXYb" but not "aXYbc". '*' also stands for
// nothing at all, while '?' needs exactly one character.
struct WildcardRow {
    const char* pattern;
    const char* name;
    bool matches;
};

// "*.*" matches names without a dot too, while in "*.mid" the dot is required: "songmid" fails. An
// empty pattern matches only the empty name.
const WildcardRow kRows[] = {
    {"*.mid", "song.mid", true},
    {"*.mid", "SONG.MID", true},
    {"*.mid", ".MID", true},
    {"*.mid", "x.y.mid", true},
    {"*.mid", "song.mid.txt", false},
    {"*.mid", "song.midi", false},
    {"*.mid", "songmid", false},
    {"*.syx", "Dump.SyX", true},
    {"*.*", "no_dot", true},
    {"*.*", ".hidden", true},
    {"*.*", "a.b.c", true},
    {"*", "anything", true},
    {"?.mid", "a.mid", true},
    {"?.mid", "ab.mid", false},
    {"?.mid", ".mid", false},
    {"?.mid", "\xC3\xA9.mid", true},  // one character of two bytes
    {"a*b", "aXYb", true},
    {"a*b", "ab", true},
    {"a*b", "aXYbc", false},
    {"*a*", "bab", true},
    {"\xC3\x89T\xC3\x89.mid", "\xC3\xA9t\xC3\xA9.MID", true},  // accented letters fold too
    {"exact", "exact", true},
    {"exact", "exactly", false},
    {"", "", true},
    {"", "a", false},
};

class WildcardTest : public ::testing::TestWithParam<WildcardRow> {};

TEST_P(WildcardTest, Matches) {
    const WildcardRow& row = GetParam();
    EXPECT_EQ(platform::MatchWildcard(row.pattern, row.name), row.matches)
        << "pattern \"" << row.pattern << "\", name \"" << row.name << "\"";
}

INSTANTIATE_TEST_SUITE_P(Rows, WildcardTest, ::testing::ValuesIn(kRows));

}  // namespace
