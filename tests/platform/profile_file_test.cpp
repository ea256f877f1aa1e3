// The profile-file rules the settings rely on, as tables of file text, look-up and result.
#include "platform/profile_file.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <optional>

#include "platform/fault.h"
#include "support/temp_home.h"

namespace {

using namespace std::string_literals;

// The tables below spell this name out inside their file texts, so a change here alone makes their
// look-ups miss the section.
constexpr const char* kSection = "Sorvane loader";

// googletest builds a fresh fixture for each test and each table row, so home_ is constructed anew
// each time. Ini() only names the settings file: until a test creates it, through Write, a link, a
// FIFO or the code under test, the file does not exist, and the missing-file cases depend on that.
class ProfileFileTest : public ::testing::Test {
  protected:
    std::string Ini() const { return home_ / "loader.ini"; }
    void Write(const std::string& text) { test::WriteFile(Ini(), text); }
    std::string Read() const { return test::ReadFile(Ini()); }

    test::TempHome home_;
};

// One look-up: the text of the file, what is asked for, and what must come back. An absent file
// and an empty one are separate cases, which is why the text is optional.
struct StringRow {
    const char* name;
    std::optional<std::string> file;  // nullopt: no file at all
    const char* section;
    const char* key;
    const char* defaultValue;
    // Counts one place more than the longest result, in bytes: 4 lets "abc" through from
    // "abcdefgh". The default is held to the same limit.
    std::size_t capacity;
    const char* expected;
};
// googletest finds this by argument-dependent lookup, so it must stay in the namespace of
// StringRow. Without it a failure would dump the row's raw bytes instead of its name.
void PrintTo(const StringRow& row, std::ostream* os) {
    *os << row.name;
}

// The cut works on bytes but keeps UTF-8 characters whole: with capacity 3 there is room for two
// bytes of "a\xC3\xA9z", the second would be half of a two-byte character, so only "a" comes back.
// A key that is present but empty gives "", not the default.
const StringRow kStringRows[] = {
    {"plain", "[Sorvane loader]\nCurrent Book Name=Jazz\n", kSection, "Current Book Name", "Book1",
     50, "Jazz"},
    {"section_and_key_ignore_case", "[sorvane LOADER]\ncurrent book name=Jazz\n", kSection,
     "Current Book Name", "Book1", 50, "Jazz"},
    {"value_trimmed", "[Sorvane loader]\nCurrent Book Name =  Jazz Band \t\n", kSection,
     "Current Book Name", "", 50, "Jazz Band"},
    {"crlf_file", "[Sorvane loader]\r\nA=1\r\nCurrent Book Name=Jazz\r\n", kSection,
     "Current Book Name", "", 50, "Jazz"},
    {"no_final_line_end", "[Sorvane loader]\nCurrent Book Name=Jazz", kSection, "Current Book Name",
     "", 50, "Jazz"},
    {"cut_to_capacity_minus_one", "[Sorvane loader]\nK=abcdefgh\n", kSection, "K", "", 4, "abc"},
    {"default_is_cut_too", "[Sorvane loader]\n", kSection, "K", "abcdefgh", 4, "abc"},
    {"cut_never_splits_a_character", "[Sorvane loader]\nK=a\xC3\xA9z\n", kSection, "K", "", 3, "a"},
    {"missing_file_gives_default", std::nullopt, kSection, "K", "Book1", 50, "Book1"},
    {"missing_key_gives_default", "[Sorvane loader]\nOther=1\n", kSection, "K", "dflt", 50, "dflt"},
    {"key_of_another_section", "[Other]\nK=wrong\n[Sorvane loader]\nJ=1\n", kSection, "K", "dflt",
     50, "dflt"},
    {"second_section_found", "[Other]\nK=wrong\n[Sorvane loader]\nK=right\n[Third]\nK=no\n",
     kSection, "K", "", 50, "right"},
    {"empty_value", "[Sorvane loader]\nK=\n", kSection, "K", "dflt", 50, ""},
    {"value_holding_equals", "[Sorvane loader]\nK=a=b\n", kSection, "K", "", 50, "a=b"},
    {"empty_file", "", kSection, "K", "dflt", 50, "dflt"},
    {"byte_order_mark_before_the_first_section", "\xEF\xBB\xBF[Sorvane loader]\nK=Jazz\n", kSection,
     "K", "dflt", 50, "Jazz"},
};

class ReadStringTest : public ProfileFileTest, public ::testing::WithParamInterface<StringRow> {};

TEST_P(ReadStringTest, Reads) {
    const StringRow& row = GetParam();
    // Skipping the write leaves no file at all, so the nullopt row exercises a path that does not
    // exist rather than an empty file.
    if (row.file)
        Write(*row.file);
    EXPECT_EQ(
        platform::ReadProfileString(Ini(), row.section, row.key, row.defaultValue, row.capacity),
        row.expected);
}

// The row's name becomes part of the test's name, so within a table names must be unique and hold
// only letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Rows, ReadStringTest, ::testing::ValuesIn(kStringRows),
                         [](const auto& info) { return std::string(info.param.name); });

struct IntRow {
    const char* name;
    std::optional<std::string> value;  // nullopt: the key is absent
    int defaultValue;
    int expected;
};
void PrintTo(const IntRow& row, std::ostream* os) {
    *os << row.name;
}

// The default stands in only for an absent key: "abc" is present but has no leading digits, so it
// reads as 0 although the default is 1. Numbers out of range stop at the same distance on both
// sides, so the lowest result here is -2147483647, one above the smallest 32-bit int.
const IntRow kIntRows[] = {
    {"digits", "42", 1, 42},
    {"leading_digits_of_12abc", "12abc", 1, 12},
    {"spaces_around", "  7  ", 1, 7},
    {"letters_only", "abc", 1, 0},
    {"absent", std::nullopt, 1, 1},
    {"zero", "0", 5, 0},
    {"negative", "-3", 1, -3},
    {"past_int_range_is_int_max", "99999999999", 1, 2147483647},
    {"below_int_range_is_minus_int_max", "-99999999999", 1, -2147483647},
};

class ReadIntTest : public ProfileFileTest, public ::testing::WithParamInterface<IntRow> {};

TEST_P(ReadIntTest, Reads) {
    const IntRow& row = GetParam();
    // The section and another key are written in each row, so the nullopt row tests a key missing
    // from an existing section. The case without a file has its own test below.
    Write("[Sorvane loader]\nOther=9\n" + (row.value ? "Scroll HPos=" + *row.value + "\n" : ""));
    EXPECT_EQ(platform::ReadProfileInt(Ini(), kSection, "Scroll HPos", row.defaultValue),
              row.expected);
}

INSTANTIATE_TEST_SUITE_P(Rows, ReadIntTest, ::testing::ValuesIn(kIntRows),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(ProfileFileTest, IntegerOfMissingFileIsTheDefault) {
    EXPECT_EQ(platform::ReadProfileInt(Ini(), kSection, "Scroll VPos", 1), 1);
}

// One write, with the whole file before and after it. Comparing all the bytes also shows that
// unrelated lines, comments and line ends survive.
struct WriteRow {
    const char* name;
    std::optional<std::string> before;  // nullopt: no file
    const char* key;
    const char* value;
    // A std::string rather than a char pointer, because one row holds a NUL byte that must take
    // part in the comparison.
    std::string after;
};
void PrintTo(const WriteRow& row, std::ostream* os) {
    *os << row.name;
}

// A new key goes after the last filled line of its section, before the blank line that parts it
// from the next. A replaced line keeps its own line end, while added lines copy the first line's:
// "[Other]\r\nA=1\n" gains both its section and its key with "\r\n". The row with a NUL byte needs
// the s suffix, since a plain literal would be cut at the NUL when turned into a std::string.
const WriteRow kWriteRows[] = {
    {"creates_the_file", std::nullopt, "Current Book Name", "Book1",
     "[Sorvane loader]\nCurrent Book Name=Book1\n"},
    {"adds_the_section_after_others", "[Other]\nA=1\n", "K", "v",
     "[Other]\nA=1\n[Sorvane loader]\nK=v\n"},
    {"adds_the_key_at_the_end_of_its_section", "[Sorvane loader]\nA=1\n\n[Other]\nB=2\n", "K", "v",
     "[Sorvane loader]\nA=1\nK=v\n\n[Other]\nB=2\n"},
    {"replaces_in_place_keeping_other_lines",
     "; my notes\n[Sorvane loader]\nA=1\nK=old\nB=2\n[Other]\nK=keep\n", "K", "new",
     "; my notes\n[Sorvane loader]\nA=1\nK=new\nB=2\n[Other]\nK=keep\n"},
    {"key_found_ignoring_case_keeps_its_spelling", "[SORVANE LOADER]\ncurrent folder=/a\n",
     "Current Folder", "/b", "[SORVANE LOADER]\ncurrent folder=/b\n"},
    {"crlf_file_stays_crlf", "[Sorvane loader]\r\nA=1\r\nK=old\r\n", "K", "new",
     "[Sorvane loader]\r\nA=1\r\nK=new\r\n"},
    {"empty_section_gets_the_key", "[Sorvane loader]\n[Other]\nB=2\n", "K", "v",
     "[Sorvane loader]\nK=v\n[Other]\nB=2\n"},
    {"line_holding_a_nul_byte_is_kept_whole", "[Sorvane loader]\nNote=a\0b\nK=old\n"s, "K", "new",
     "[Sorvane loader]\nNote=a\0b\nK=new\n"s},
    {"each_line_keeps_its_own_line_end", "[Sorvane loader]\r\nA=1\nK=old\r\nB=2", "K", "new",
     "[Sorvane loader]\r\nA=1\nK=new\r\nB=2"},
    {"added_lines_end_as_the_first_line", "[Other]\r\nA=1\n", "K", "v",
     "[Other]\r\nA=1\n[Sorvane loader]\r\nK=v\r\n"},
    {"last_line_without_an_end_gets_one_before_the_new_key", "[Sorvane loader]\nA=1", "K", "v",
     "[Sorvane loader]\nA=1\nK=v\n"},
    {"byte_order_mark_keeps_the_first_section", "\xEF\xBB\xBF[Sorvane loader]\nA=1\nK=old\n", "K",
     "new", "\xEF\xBB\xBF[Sorvane loader]\nA=1\nK=new\n"},
    {"byte_order_mark_and_a_new_key", "\xEF\xBB\xBF[Sorvane loader]\nA=1\n", "K", "v",
     "\xEF\xBB\xBF[Sorvane loader]\nA=1\nK=v\n"},
};

class WriteTest : public ProfileFileTest, public ::testing::WithParamInterface<WriteRow> {};

TEST_P(WriteTest, Writes) {
    const WriteRow& row = GetParam();
    if (row.before)
        Write(*row.before);
    EXPECT_TRUE(platform::WriteProfileString(Ini(), kSection, row.key, row.value));
    EXPECT_EQ(Read(), row.after);
    // Reads the value back through the code under test, so writer and reader must agree on the
    // format. The capacity of 300 is well above the length of each value in the table, so nothing
    // is cut.
    EXPECT_EQ(platform::ReadProfileString(Ini(), kSection, row.key, "", 300), row.value);
}

INSTANTIATE_TEST_SUITE_P(Rows, WriteTest, ::testing::ValuesIn(kWriteRows),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(ProfileFileTest, WritesInTurnKeepEachOther) {
    EXPECT_TRUE(platform::WriteProfileString(Ini(), kSection, "Scroll HPos", "3"));
    EXPECT_TRUE(platform::WriteProfileString(Ini(), kSection, "Scroll VPos", "4"));
    // Replaces the first key where it stands, so Scroll HPos stays ahead of Scroll VPos although
    // it was written last.
    EXPECT_TRUE(platform::WriteProfileString(Ini(), kSection, "Scroll HPos", "5"));
    EXPECT_EQ(Read(), "[Sorvane loader]\nScroll HPos=5\nScroll VPos=4\n");
    EXPECT_EQ(test::ListNames(home_.Path()), std::vector<std::string>{"loader.ini"});
}

// A value holding a line break would become a line of its own: another key, or a section.
TEST_F(ProfileFileTest, LineBreaksCannotSmuggleInAnotherKey) {
    Write("[Sorvane loader]\nCurrent Folder=/a\n");
    EXPECT_FALSE(platform::WriteProfileString(Ini(), kSection, "Current Folder",
                                              "/x\nCurrent Book Name=Evil"));
    // A lone carriage return is refused just as a line feed is, and the next call shows that the
    // key is checked as well as the value.
    EXPECT_FALSE(platform::WriteProfileString(Ini(), kSection, "Current Folder", "/x\r[Evil]"));
    EXPECT_FALSE(platform::WriteProfileString(Ini(), kSection, "Bad\nKey", "v"));
    EXPECT_EQ(Read(), "[Sorvane loader]\nCurrent Folder=/a\n");
}

// The file exists but cannot be read: writing must not replace it with a file of one key.
TEST_F(ProfileFileTest, UnreadableFileIsNotOverwritten) {
    const std::string before = "[Sorvane loader]\nCurrent Book Name=Jazz\nScroll HPos=3\n";
    Write(before);
    {
        // Fails only the opening of the settings file itself. Other paths still open, so the
        // refused write must come from the failed read and not from being unable to create a new
        // file.
        platform::ScopedFault fault([&](platform::FileOp op, const std::string& path) {
            return op == platform::FileOp::Open && path == Ini();
        });
        // A reader cannot tell this from a missing file: it gets the default although the file
        // holds Jazz. The writer has to tell them apart, or it would start from an empty text and
        // lose both keys.
        EXPECT_EQ(platform::ReadProfileString(Ini(), kSection, "Current Book Name", "Book1", 50),
                  "Book1");
        EXPECT_FALSE(platform::WriteProfileString(Ini(), kSection, "Scroll VPos", "1"));
    }
    EXPECT_EQ(Read(), before);
    EXPECT_EQ(test::ListNames(home_.Path()), std::vector<std::string>{"loader.ini"});
}

// A FIFO in the settings file's place is neither waited on nor replaced.
TEST_F(ProfileFileTest, AFifoInPlaceOfTheFileIsNotWaitedOn) {
    // Opening a FIFO for reading normally blocks until some process opens it for writing. None
    // does here, so a plain blocking open would hang the test instead of failing it.
    ASSERT_EQ(::mkfifo(Ini().c_str(), 0600), 0);
    EXPECT_EQ(platform::ReadProfileString(Ini(), kSection, "Current Book Name", "Book1", 50),
              "Book1");
    EXPECT_FALSE(platform::WriteProfileString(Ini(), kSection, "Scroll VPos", "1"));
    struct stat st;
    ASSERT_EQ(::lstat(Ini().c_str(), &st), 0);
    EXPECT_TRUE(S_ISFIFO(st.st_mode));
}

TEST_F(ProfileFileTest, FailedWriteLeavesNothingBehind) {
    // The settings file's folder is gone: nothing can be written, and nothing is.
    std::string ini = home_ / "gone/loader.ini";
    // Cleared first, so that the ENOENT checked below can only have been set during the write.
    errno = 0;
    EXPECT_FALSE(platform::WriteProfileString(ini, kSection, "K", "v"));
    EXPECT_EQ(errno, ENOENT);  // the reason a message can give
    EXPECT_EQ(test::ListNames(home_.Path()), std::vector<std::string>{});
}

// Two programs writing at once: each write starts from the other's result, so no key is lost,
// and no partial file is left.
TEST_F(ProfileFileTest, TwoWritersAtOnceLoseNoKey) {
    // Each writer rewrites the file 150 times, 300 writes in all, which gives the two many chances
    // to overlap. A read and a replace not held together as one step would drop a key the other
    // had just added.
    constexpr int kKeys = 150;
    Write("[Sorvane loader]\n");
    std::vector<pid_t> writers;
    for (const char* prefix : {"A", "B"}) {
        // Both children are started before either is waited for, so that they run side by side.
        pid_t pid = ::fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            bool good = true;
            for (int i = 0; i < kKeys; ++i) {
                // The write stands on the left of && so that it runs even after an earlier
                // failure; the other way round, one failure would skip all the remaining writes.
                good = platform::WriteProfileString(Ini(), kSection, prefix + std::to_string(i),
                                                    "v") &&
                       good;
            }
            ::_exit(good ? 0 : 1);
        }
        writers.push_back(pid);
    }
    for (pid_t pid : writers) {
        int status = -1;
        ASSERT_EQ(::waitpid(pid, &status, 0), pid);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "a write failed";
    }
    int missing = 0;
    for (const char* prefix : {"A", "B"}) {
        for (int i = 0; i < kKeys; ++i) {
            // The default "" differs from the "v" that was written, so a lost key is counted as
            // missing.
            if (platform::ReadProfileString(Ini(), kSection, prefix + std::to_string(i), "", 9) !=
                "v") {
                ++missing;
            }
        }
    }
    EXPECT_EQ(missing, 0);
    EXPECT_EQ(test::ListNames(home_.Path()), std::vector<std::string>{"loader.ini"});
}

// A write replaces the file through a new one, which keeps the old one's permissions, and
// clears away the partial file of a writer that was killed on the way.
TEST_F(ProfileFileTest, RewriteKeepsPermissionsAndClearsAKilledWritersPartialFile) {
    Write("[Sorvane loader]\nK=old\n");
    ASSERT_EQ(::chmod(Ini().c_str(), 0600), 0);
    // Stands for what a killed writer leaves: a hidden file next to the settings file, named after
    // it. Its half-written value must neither reach the result nor stay in the folder.
    test::WriteFile(home_ / ".loader.ini.partial-x1Y2z3", "[Sorvane loader]\nK=half");
    EXPECT_TRUE(platform::WriteProfileString(Ini(), kSection, "K", "new"));
    EXPECT_EQ(Read(), "[Sorvane loader]\nK=new\n");
    struct stat st;
    ASSERT_EQ(::stat(Ini().c_str(), &st), 0);
    // The mask drops the file type bits from st_mode and leaves the permissions to compare.
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    EXPECT_EQ(test::ListNames(home_.Path()), std::vector<std::string>{"loader.ini"});
}

// A settings file that is a symbolic link, as a dotfile manager makes it, stays one: the file
// it leads to (through every link on the way) is replaced in its own folder, keeping its
// permissions, and no partial file is left in either folder.
struct LinkRow {
    const char* name;
    std::vector<std::pair<std::string, std::string>> links;  // link (in the home), its target
    const char* file;                                        // the file they lead to
};
void PrintTo(const LinkRow& row, std::ostream* os) {
    *os << row.name;
}

// A relative target counts from the folder that holds the link, not from the home. In the chain,
// loader.ini leads to dotfiles/next.ini, whose "../store/loader.ini" starts in dotfiles and so
// ends at store/loader.ini in the home.
const LinkRow kLinkRows[] = {
    {"relative", {{"loader.ini", "dotfiles/loader.ini"}}, "dotfiles/loader.ini"},
    {"absolute", {{"loader.ini", "@/dotfiles/loader.ini"}}, "dotfiles/loader.ini"},
    {"chain",
     {{"loader.ini", "dotfiles/next.ini"}, {"dotfiles/next.ini", "../store/loader.ini"}},
     "store/loader.ini"},
};

class LinkedSettingsTest : public ProfileFileTest, public ::testing::WithParamInterface<LinkRow> {
  protected:
    // "@" at the start of a target stands for the home.
    std::string Target(const std::string& target) const {
        // The home's path is known only when the test runs, so the table cannot hold an absolute
        // target: with a home of /tmp/h, "@/dotfiles/loader.ini" becomes
        // /tmp/h/dotfiles/loader.ini.
        return target.starts_with('@') ? home_.Path() + target.substr(1) : target;
    }
};

TEST_P(LinkedSettingsTest, WritesThroughTheLink) {
    const LinkRow& row = GetParam();
    test::MakeDirs(home_ / "dotfiles");
    test::MakeDirs(home_ / "store");
    test::WriteFile(home_ / row.file, "[Sorvane loader]\nK=old\n");
    ASSERT_EQ(::chmod((home_ / row.file).c_str(), 0600), 0);
    for (const auto& [link, target] : row.links)
        ASSERT_EQ(::symlink(Target(target).c_str(), (home_ / link).c_str()), 0) << link;
    // Taken once the links are in place, so that any name the write adds to the home or removes
    // from it shows up in the comparison below.
    const std::vector<std::string> names = test::ListNames(home_.Path());

    std::string reason;
    EXPECT_TRUE(platform::WriteProfileString(Ini(), kSection, "K", "new", &reason)) << reason;
    EXPECT_EQ(test::ReadFile(home_ / row.file), "[Sorvane loader]\nK=new\n");
    struct stat st;
    // lstat does not follow links, so this checks that the end of the chain is itself still a
    // regular file.
    ASSERT_EQ(::lstat((home_ / row.file).c_str(), &st), 0);
    EXPECT_TRUE(S_ISREG(st.st_mode));
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    for (const auto& [link, target] : row.links) {
        char text[4096] = {};
        // readlink adds no terminating NUL. The zeroed buffer, with its last byte held back,
        // supplies one for the comparison.
        ASSERT_GT(::readlink((home_ / link).c_str(), text, sizeof text - 1), 0) << link;
        EXPECT_EQ(text, Target(target)) << link;
    }
    EXPECT_EQ(test::ListNames(home_.Path()), names);
    // The first link lies in the home itself, so the two folders hold the remaining links plus the
    // real file, which is as many entries as there are links. For the chain that is next.ini and
    // loader.ini, two entries for two links.
    EXPECT_EQ(test::ListNames(home_ / "dotfiles").size() + test::ListNames(home_ / "store").size(),
              row.links.size());  // the file and the links between: no partial file
}

INSTANTIATE_TEST_SUITE_P(Rows, LinkedSettingsTest, ::testing::ValuesIn(kLinkRows),
                         [](const auto& info) { return std::string(info.param.name); });

// What a write refuses, with the reason a message gives, leaving every file as it was.
struct RefusalRow {
    const char* name;
    // Puts the obstacle in the settings file's place. It returns void because the ASSERT macros
    // leave the enclosing function with a bare return, and the lambdas capture nothing, so they
    // convert to a plain function pointer.
    void (*make)(const std::string& home);
    const char* reason;  // "@" stands for the home
};
void PrintTo(const RefusalRow& row, std::ostream* os) {
    *os << row.name;
}

// The reason describes what the link leads to, not the link: a relative target is given as a full
// path under the home, and a link to /dev/null is refused as a device.
const RefusalRow kRefusalRows[] = {
    {"dangling_link",
     [](const std::string& home) {
         ASSERT_EQ(::symlink("dotfiles/gone.ini", (home + "/loader.ini").c_str()), 0);
     },
     "It is a symbolic link to '@/dotfiles/gone.ini', which does not exist"},
    {"loop_of_links",
     [](const std::string& home) {
         // The two links name each other, so following them never reaches a file. The reason
         // expected is the system's own text for ELOOP.
         ASSERT_EQ(::symlink("other.ini", (home + "/loader.ini").c_str()), 0);
         ASSERT_EQ(::symlink("loader.ini", (home + "/other.ini").c_str()), 0);
     },
     "Too many levels of symbolic links"},
    {"larger_than_16_MB",
     [](const std::string& home) {
         // The padding alone is 16 << 20 = 16777216 bytes, so the 23 bytes of section and key
         // before it take the file just past the limit.
         test::WriteFile(home + "/loader.ini",
                         "[Sorvane loader]\nK=old\n" + std::string(std::size_t{16} << 20, '#'));
     },
     "It is larger than 16 MB, too large for a settings file"},
    // Not waited on, and refused for what it is.
    {"a_FIFO",
     [](const std::string& home) { ASSERT_EQ(::mkfifo((home + "/loader.ini").c_str(), 0600), 0); },
     "It is a FIFO, not a file"},
    {"a_link_to_a_device",
     [](const std::string& home) {
         ASSERT_EQ(::symlink("/dev/null", (home + "/loader.ini").c_str()), 0);
     },
     "It is a device, not a file"},
};

class RefusedWriteTest : public ProfileFileTest, public ::testing::WithParamInterface<RefusalRow> {
  protected:
    // Each name of the home with what it holds: a link's target, a file's bytes.
    std::vector<std::string> Snapshot() const {
        std::vector<std::string> out;
        for (const auto& entry : std::filesystem::directory_iterator(home_.Path())) {
            const std::string name = entry.path().filename().string();
            // Links are sorted out first, because is_regular_file follows them and would record
            // the target's bytes instead of the link. What is neither link nor regular file is
            // only named, never opened: reading the FIFO would block.
            if (entry.is_symlink())
                out.push_back(name + " -> " + std::filesystem::read_symlink(entry.path()).string());
            else if (!entry.is_regular_file())
                out.push_back(name + " (no file)");
            else
                out.push_back(name + ": " + test::ReadFile(entry.path().string()));
        }
        // directory_iterator gives entries in no set order, so two snapshots compare reliably only
        // once sorted.
        std::sort(out.begin(), out.end());
        return out;
    }
};

TEST_P(RefusedWriteTest, LeavesEveryFileAsItWas) {
    const RefusalRow& row = GetParam();
    row.make(home_.Path());
    const std::vector<std::string> before = Snapshot();
    std::string reason;
    EXPECT_FALSE(platform::WriteProfileString(Ini(), kSection, "K", "new", &reason));
    std::string expected = row.reason;
    // Replaces the first "@" only, which is enough as no reason in the table has more than one.
    if (std::size_t at = expected.find('@'); at != std::string::npos)
        expected.replace(at, 1, home_.Path());
    EXPECT_EQ(reason, expected);
    // Compared inside EXPECT_TRUE, since EXPECT_EQ would print both snapshots on failure and one
    // row's file is over 16 MB.
    EXPECT_TRUE(Snapshot() == before) << "the home changed";
}

INSTANTIATE_TEST_SUITE_P(Rows, RefusedWriteTest, ::testing::ValuesIn(kRefusalRows),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
