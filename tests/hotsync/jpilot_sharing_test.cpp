// J-Pilot's install list shared with the other programs that change it while we do: J-Pilot at
// a HotSync (a read lock on the list for its whole pass, then a new list renamed over it), its
// --with-flock build, and other installs of ours. No line is ever lost, and none that J-Pilot
// took out comes back. And a list that is not a plain file is refused or written through.
#include <dlfcn.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <thread>

#include "hotsync/queue_book.h"
#include "hotsync_fixture.h"
#include "platform/fs.h"
#include "plugins/jpilot.h"
#include "support/temp_home.h"

// A new list renamed over jpilot.install at one exact moment: when an install looks for
// jpilot.install.tmp, after it took the list's locks. Each of the next g_replacements looks finds
// one: J-Pilot's .tmp where there is one, else a copy of the list. (The test program's lstat
// comes before the C library's for the install library it loads too: CMakeLists.txt exports it.)
namespace {

std::atomic<int> g_replacements{0};
std::string g_tmp, g_list;  // set before g_replacements

}  // namespace

extern "C" int lstat(const char* path, struct stat* st) {
    using Lstat = int (*)(const char*, struct stat*);
    static const Lstat real = reinterpret_cast<Lstat>(::dlsym(RTLD_NEXT, "lstat"));
    if (g_replacements.load() > 0 && g_tmp == path) {
        --g_replacements;
        if (real(path, st) != 0) {
            test::WriteFile(g_tmp, test::ReadFile(g_list));
        }
        ::rename(g_tmp.c_str(), g_list.c_str());
    }
    return real(path, st);
}

namespace hotsync_test {
namespace {

using namespace std::chrono_literals;

constexpr const char* kUser = "Alice (J-Pilot)";
constexpr const char* kTheirs = "/their/Frotz.prc\n";

// How many times each race is run: SORVANE_LIST_RACE_RUNS, else a few.
int RaceRuns() {
    const char* runs = std::getenv("SORVANE_LIST_RACE_RUNS");
    return runs && std::atoi(runs) > 0 ? std::atoi(runs) : 10;
}

enum class Kind { FcntlRead, FcntlWrite, Flock };

// Takes J-Pilot's kind of lock on `fd`, waiting for it (as --with-flock does) or not.
bool LockAsJPilot(int fd, Kind kind) {
    if (kind == Kind::Flock)
        return ::flock(fd, LOCK_EX) == 0;
    struct flock range {};
    range.l_type = kind == Kind::FcntlRead ? F_RDLCK : F_WRLCK;
    range.l_whence = SEEK_SET;
    return ::fcntl(fd, F_SETLK, &range) == 0;
}

// A process of its own that runs `body` and is ended and reaped when the object goes.
class Child {
  public:
    explicit Child(const std::function<void()>& body) {
        pid_ = ::fork();
        if (pid_ == 0) {
            body();
            ::_exit(0);
        }
    }
    ~Child() {
        if (pid_ > 0) {
            ::kill(pid_, SIGKILL);
            ::waitpid(pid_, nullptr, 0);
        }
    }
    Child(const Child&) = delete;
    Child& operator=(const Child&) = delete;
    // Waits for its end; its exit status.
    int Wait() {
        int status = 0;
        ::waitpid(pid_, &status, 0);
        pid_ = -1;
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }

  private:
    pid_t pid_ = -1;
};

class JPilotSharingTest : public OurLibraryTest {
  protected:
    void SetUp() override {
        OurLibraryTest::SetUp();
        std::filesystem::create_directories(home_ + "/.jpilot");
        test::WriteFile(home_ + "/.jpilot/jpilot.rc", "user Alice\n");
        test::WriteFile(List(), kTheirs);
    }
    std::string List() const { return home_ + "/.jpilot/jpilot.install"; }
    std::string Tmp() const { return home_ + "/.jpilot/jpilot.install.tmp"; }
    std::string Copies() {
        std::vector<std::string> keys = ListNames(dataDir_ + "/.j-pilot");
        return keys.empty() ? "" : dataDir_ + "/.j-pilot/" + keys[0];
    }
    // The list, and the copies of ours, with the install time taken out of the copies' names.
    std::string ListText() const { return test::WithoutStamps(test::ReadFile(List())); }
    std::vector<std::string> CopyNames() { return test::QueuedNames(Copies()); }
    std::string CopyOf(const std::string& base) { return test::QueuedPath(Copies(), base); }
    // A Book's two databases with `bytes` in both.
    std::vector<std::string> Book(const std::string& name, const std::string& bytes) {
        return {MakeFile(name + "/" + name + ".pdb", bytes),
                MakeFile(name + "/" + name + "      data.pdb", bytes + " chunks")};
    }
    int InstallBook(const std::vector<std::string>& files) {
        return libs_->InstallFiles(kUser, files);
    }
    // A process that holds the list locked as J-Pilot does until the object goes.
    std::unique_ptr<Child> HoldList(Kind kind) { return Hold(List(), kind); }
    // The same of any file (made when missing).
    std::unique_ptr<Child> Hold(const std::string& file, Kind kind) {
        int ready[2];
        EXPECT_EQ(::pipe(ready), 0);
        auto child = std::make_unique<Child>([&] {
            const int fd =
                ::open(file.c_str(), (kind == Kind::FcntlRead ? O_RDONLY : O_RDWR) | O_CREAT, 0600);
            if (LockAsJPilot(fd, kind))
                (void)!::write(ready[1], "x", 1);
            ::pause();
        });
        char byte = 0;
        EXPECT_EQ(::read(ready[0], &byte, 1), 1);
        ::close(ready[0]);
        ::close(ready[1]);
        return child;
    }
};

// J-Pilot syncing (either build) or another writer holds the list: the install says so after a
// short wait and changes nothing, not even the copies of the Book queued before.
TEST_F(JPilotSharingTest, AHeldListIsLeftAsItWasWithThePreviousPair) {
    ASSERT_EQ(InstallBook(Book("Rock", "first")), 0);
    const std::string list = test::ReadFile(List());
    const std::string copies = Copies();
    for (Kind kind : {Kind::FcntlRead, Kind::FcntlWrite, Kind::Flock}) {
        SCOPED_TRACE(static_cast<int>(kind));
        auto holder = HoldList(kind);
        const auto start = std::chrono::steady_clock::now();
        EXPECT_EQ(InstallBook(Book("Rock", "second")), kInstallListBusy);
        EXPECT_LT(std::chrono::steady_clock::now() - start, 5s);
        EXPECT_NE(libs_->LastErrorText().find("J-Pilot holds its install list"), std::string::npos)
            << libs_->LastErrorText();
        EXPECT_EQ(test::ReadFile(List()), list);
        EXPECT_EQ(test::ReadFile(CopyOf("Rock.pdb")), "first");
        EXPECT_EQ(test::ReadFile(CopyOf("Rock      data.pdb")), "first chunks");
        EXPECT_EQ(CopyNames(),
                  (std::vector<std::string>{".sorvane-lock", "Rock      data.pdb", "Rock.pdb"}));
    }
    ASSERT_EQ(InstallBook(Book("Rock", "third")), 0);
    EXPECT_EQ(ListText(), test::WithoutStamps(list));
    EXPECT_EQ(test::ReadFile(CopyOf("Rock.pdb")), "third");
    EXPECT_EQ(CopyNames(),
              (std::vector<std::string>{".sorvane-lock", "Rock      data.pdb", "Rock.pdb"}));
}

// A Book's new pair takes the place of the pair before it in one step, the list's rename, under
// names of its own: a name in the way of one of the earlier copies (here a folder) holds up
// neither new copy, and the list names both, and nothing else of ours.
TEST_F(JPilotSharingTest, ABooksNewPairTakesThePlaceOfTheOldInOneStep) {
    ASSERT_EQ(InstallBook(Book("Rock", "first")), 0);
    std::filesystem::create_directories(Copies() + "/Rock      data.pdb/in the way");
    ASSERT_EQ(InstallBook(Book("Rock", "second")), 0) << libs_->LastErrorText();
    const std::vector<std::string> listed = *instaide::ListedPaths(home_);
    ASSERT_EQ(listed.size(), 3u);
    EXPECT_EQ(listed[0] + "\n", kTheirs);
    EXPECT_EQ(test::WithoutStamps(listed[1]), Copies() + "/Rock.pdb");
    EXPECT_EQ(test::WithoutStamps(listed[2]), Copies() + "/Rock      data.pdb");
    EXPECT_EQ(test::ReadFile(listed[1]), "second");
    EXPECT_EQ(test::ReadFile(listed[2]), "second chunks");
}

// The Install command waits while J-Pilot syncs, and queues once the HotSync is over; or stops
// when the user cancels, or when the list stays locked past the limit.
TEST_F(JPilotSharingTest, QueueingWaitsWhileJPilotSyncs) {
    struct Row {
        const char* name;
        bool release;  // the sync ends after a second
        bool cancel;
        bool queued;
    };
    const Row rows[] = {
        {"the sync ends", true, false, true},
        {"cancelled", false, true, false},
        {"the list stays locked", false, false, false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        test::WriteFile(List(), kTheirs);
        auto holder = HoldList(Kind::FcntlRead);
        std::thread ending;
        if (row.release) {
            ending = std::thread([&] {
                std::this_thread::sleep_for(1s);
                holder.reset();
            });
        }
        int begun = 0;
        hotsync::QueueWait wait;
        wait.begin = [&](const std::string& label) {
            EXPECT_EQ(label, hotsync::kJPilotSyncingLabel);
            ++begun;
        };
        wait.keepWaiting = [&] { return !row.cancel; };
        wait.limit = 3s;
        const hotsync::QueueOutcome outcome =
            hotsync::QueueBookFiles(*libs_, kUser, Book("Rock", "x"), wait);
        if (ending.joinable())
            ending.join();
        EXPECT_EQ(outcome.queued, row.queued) << outcome.reason;
        EXPECT_EQ(outcome.cancelled, row.cancel);
        holder.reset();
        EXPECT_EQ(begun, 1);
        const std::string copies = Copies();
        EXPECT_EQ(ListText(), row.queued ? std::string(kTheirs) + copies + "/Rock.pdb\n" + copies +
                                               "/Rock      data.pdb\n"
                                         : kTheirs);
        if (!row.queued && !row.cancel) {
            EXPECT_EQ(outcome.reason,
                      "J-Pilot is still syncing: its install list stayed locked for 3 seconds. "
                      "Install again once its HotSync has ended");
        }
    }
}

// Another install into the same queue (a queue user's, or a J-Pilot home's copies) holds our own
// lock on it: the queueing says so, and waits with the same Cancel, never blocking while it
// waits, until the other install is done.
TEST_F(JPilotSharingTest, QueueingWaitsForAnotherInstallIntoTheSameQueue) {
    ASSERT_EQ(InstallBook(Book("Rock", "first")), 0);  // makes the copies folder
    std::filesystem::create_directories(dataDir_ + "/bob");
    struct Row {
        const char* user;
        std::string folder;  // the other install's
        bool cancel;
    };
    const Row rows[] = {{kUser, Copies(), false},
                        {kUser, Copies(), true},
                        {"bob", dataDir_ + "/bob", false},
                        {"bob", dataDir_ + "/bob", true}};
    for (const Row& row : rows) {
        SCOPED_TRACE(std::string(row.user) + (row.cancel ? ", cancelled" : ""));
        auto other = Hold(row.folder + "/.sorvane-lock", Kind::Flock);
        std::thread ending;
        if (!row.cancel) {
            ending = std::thread([&] {
                std::this_thread::sleep_for(1s);
                other.reset();
            });
        }
        std::vector<std::string> labels;
        hotsync::QueueWait wait;
        wait.begin = [&](const std::string& label) { labels.push_back(label); };
        wait.keepWaiting = [&] { return !row.cancel; };
        wait.limit = 5s;
        const auto start = std::chrono::steady_clock::now();
        const hotsync::QueueOutcome outcome =
            hotsync::QueueBookFiles(*libs_, row.user, Book("Jazz", "j"), wait);
        const auto took = std::chrono::steady_clock::now() - start;
        if (ending.joinable())
            ending.join();
        other.reset();
        EXPECT_EQ(labels, std::vector<std::string>{hotsync::kOtherInstallLabel});
        EXPECT_EQ(outcome.queued, !row.cancel) << outcome.reason;
        EXPECT_EQ(outcome.cancelled, row.cancel);
        if (row.cancel) {
            EXPECT_LT(took, 1s);
            EXPECT_EQ(outcome.reason, "cancelled while another install was under way");
        }
    }
}

// Two installs of ours at once, as the program queues a Book: in two processes or two threads of
// one, which take turns on our own lock of the copies folder; and in two processes with data
// folders of their own sharing one J-Pilot home, where only the list's locks keep them apart.
// Both Books end up in the list, every time, each line naming a whole copy.
TEST_F(JPilotSharingTest, TwoInstallsAtOnceKeepBothBooks) {
    const std::vector<std::string> rock = Book("Rock", "r"), jazz = Book("Jazz", "j");
    const std::string otherData = Root() + "/other-data";
    const auto queue = [&](const std::vector<std::string>& files) {
        return hotsync::QueueBookFiles(*libs_, kUser, files).queued;
    };
    enum class Way { Processes, Threads, TwoDataFolders };
    for (Way way : {Way::Processes, Way::Threads, Way::TwoDataFolders}) {
        SCOPED_TRACE(static_cast<int>(way));
        int lost = 0;
        for (int run = 0; run < RaceRuns(); ++run) {
            test::WriteFile(List(), kTheirs);
            if (way == Way::Threads) {
                bool a = false, b = false;
                std::thread first([&] { a = queue(rock); });
                std::thread second([&] { b = queue(jazz); });
                first.join();
                second.join();
                EXPECT_TRUE(a);
                EXPECT_TRUE(b);
            } else {
                Child first([&] { ::_exit(queue(rock) ? 0 : 1); });
                Child second([&] {
                    if (way == Way::TwoDataFolders)
                        ::setenv("SORVANE_HOTSYNC_DIR", otherData.c_str(), 1);
                    ::_exit(queue(jazz) ? 0 : 1);
                });
                EXPECT_EQ(first.Wait(), 0);
                EXPECT_EQ(second.Wait(), 0);
            }
            std::vector<std::string> listed;
            for (const std::string& path :
                 instaide::ListedPaths(home_).value_or(std::vector<std::string>())) {
                if (path.rfind(Root(), 0) == 0 && !platform::Exists(path))
                    ++lost;
                listed.push_back(test::WithoutStamps(path));
            }
            const std::string jazzCopies =
                way == Way::TwoDataFolders
                    ? otherData + "/.j-pilot/" + ListNames(otherData + "/.j-pilot").at(0)
                    : Copies();
            for (const std::string& path :
                 {Copies() + "/Rock.pdb", Copies() + "/Rock      data.pdb",
                  jazzCopies + "/Jazz.pdb", jazzCopies + "/Jazz      data.pdb",
                  std::string("/their/Frotz.prc")}) {
                if (std::count(listed.begin(), listed.end(), path) != 1)
                    ++lost;
            }
        }
        EXPECT_EQ(lost, 0);
    }
}

// J-Pilot's HotSync pass, as its sync.c does it: the list read under its lock (a read lock, or
// an flock it waits for), the lines it installed left out of jpilot.install.tmp, both files
// closed (which lets the locks go), and only then the .tmp renamed over the list. An install
// of ours in the middle of it keeps its line, and brings back none of the installed ones; also
// when it is let in between J-Pilot's closing and its rename (a gap the machine's load can
// widen, here to 50 ms). And when the list is a link, which J-Pilot's rename replaces by its
// new list.
TEST_F(JPilotSharingTest, AnInstallDuringJPilotsPassKeepsItsLineAndRevivesNone) {
    const std::vector<std::string> rock = Book("Rock", "r");
    const std::string installed = "/their/Installed.prc\n";
    const std::string linkedTo = Root() + "/dotfiles/jpilot.install";
    std::filesystem::create_directories(Root() + "/dotfiles");
    struct Row {
        Kind kind;
        std::chrono::milliseconds gap;
        bool linked;
    };
    for (const Row row : {Row{Kind::FcntlRead, 0ms, false}, Row{Kind::Flock, 0ms, false},
                          Row{Kind::FcntlRead, 50ms, false}, Row{Kind::Flock, 50ms, false},
                          Row{Kind::FcntlRead, 0ms, true}, Row{Kind::Flock, 50ms, true}}) {
        const Kind kind = row.kind;
        SCOPED_TRACE((kind == Kind::Flock ? "flock, gap " : "fcntl, gap ") +
                     std::to_string(row.gap.count()) + (row.linked ? ", linked" : ""));
        int revived = 0, lost = 0;
        for (int run = 0; run < RaceRuns(); ++run) {
            std::filesystem::remove(List());
            if (row.linked) {
                test::WriteFile(linkedTo, installed + kTheirs);
                std::filesystem::create_symlink(linkedTo, List());
            } else {
                test::WriteFile(List(), installed + kTheirs);
            }
            const std::string list = List(), tmp = Tmp();
            int ready[2];
            ASSERT_EQ(::pipe(ready), 0);
            Child pass([&] {
                const int in = ::open(list.c_str(), O_RDONLY);
                if (!LockAsJPilot(in, kind))
                    ::_exit(2);
                const int out = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
                LockAsJPilot(out, kind == Kind::Flock ? Kind::Flock : Kind::FcntlWrite);
                (void)!::write(ready[1], "x", 1);
                std::this_thread::sleep_for(std::chrono::milliseconds(200));  // installing
                (void)!::write(out, kTheirs, std::strlen(kTheirs));
                ::close(in);
                ::close(out);
                std::this_thread::sleep_for(row.gap);
                ::rename(tmp.c_str(), list.c_str());
            });
            char byte = 0;
            ASSERT_EQ(::read(ready[0], &byte, 1), 1);
            ::close(ready[0]);
            ::close(ready[1]);
            EXPECT_EQ(InstallBook(rock), 0) << libs_->LastErrorText();
            EXPECT_EQ(pass.Wait(), 0);
            const std::string text = ListText();
            revived += text.find(installed) != std::string::npos;
            lost += text.find("/Rock.pdb\n") == std::string::npos ||
                    text.find(kTheirs) == std::string::npos;
        }
        EXPECT_EQ(revived, 0);
        EXPECT_EQ(lost, 0);
    }
}

// J-Pilot renames its new list over the one an install has just locked, between the locking and
// the install's looks at the list (the list as a plain file, and as a link, which the rename
// replaces): the install sees it, and its line goes into J-Pilot's new list, which stays without
// the line J-Pilot installed. A list that goes on being replaced so is busy, said after a
// short wait.
TEST_F(JPilotSharingTest, JPilotsRenameRightAfterTheLockIsSeen) {
    const std::string installed = "/their/Installed.prc\n";
    const std::string linkedTo = Root() + "/dotfiles/jpilot.install";
    std::filesystem::create_directories(Root() + "/dotfiles");
    g_tmp = Tmp();
    g_list = List();
    for (bool linked : {false, true}) {
        SCOPED_TRACE(linked ? "linked" : "plain");
        std::filesystem::remove(List());
        if (linked) {
            test::WriteFile(linkedTo, installed + kTheirs);
            std::filesystem::create_symlink(linkedTo, List());
        } else {
            test::WriteFile(List(), installed + kTheirs);
        }
        test::WriteFile(Tmp(), kTheirs);  // J-Pilot's pass has closed, its rename is next
        g_replacements = 1;
        EXPECT_EQ(InstallBook(Book("Rock", "r")), 0) << libs_->LastErrorText();
        EXPECT_EQ(g_replacements.exchange(0), 0) << "no look for the .tmp";
        EXPECT_EQ(ListText(), std::string(kTheirs) + Copies() + "/Rock.pdb\n" + Copies() +
                                  "/Rock      data.pdb\n");
    }
    const std::string list = test::ReadFile(List());
    g_replacements = 1 << 30;
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(InstallBook(Book("Rock", "again")), kInstallListBusy);
    EXPECT_LT(std::chrono::steady_clock::now() - start, 5s);
    g_replacements = 0;
    EXPECT_EQ(libs_->LastErrorText(),
              "J-Pilot's install list '" + List() + "' kept changing while it was locked");
    EXPECT_EQ(test::ReadFile(List()), list);
}

// A list that is a link is written through to the file it names; one that names nothing, and a
// list that is no regular file, are refused at once with the reason, and the Book queued before
// stays queued.
TEST_F(JPilotSharingTest, ListsThatAreNoPlainFile) {
    const std::string target = Root() + "/dotfiles/jpilot.install";
    std::filesystem::create_directories(Root() + "/dotfiles");
    test::WriteFile(target, kTheirs);
    std::filesystem::remove(List());
    std::filesystem::create_symlink(target, List());
    ASSERT_EQ(InstallBook(Book("Rock", "x")), 0) << libs_->LastErrorText();
    EXPECT_TRUE(std::filesystem::is_symlink(List()));
    EXPECT_EQ(test::WithoutStamps(test::ReadFile(target)),
              std::string(kTheirs) + Copies() + "/Rock.pdb\n" + Copies() + "/Rock      data.pdb\n");
    EXPECT_EQ(ListNames(Root() + "/dotfiles"), std::vector<std::string>{"jpilot.install"});

    struct Row {
        const char* name;
        std::function<void()> make;
        std::string reason;
    };
    const Row rows[] = {
        {"a link to nothing", [&] { std::filesystem::create_symlink(Root() + "/gone", List()); },
         "'" + List() + "' is a link to '" + Root() + "/gone', which does not exist"},
        {"a FIFO", [&] { ::mkfifo(List().c_str(), 0600); },
         "'" + List() + "' is not a regular file"},
        {"a folder", [&] { std::filesystem::create_directory(List()); },
         "'" + List() + "' is not a regular file"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        std::filesystem::remove(List());
        row.make();
        const auto start = std::chrono::steady_clock::now();
        EXPECT_EQ(InstallBook(Book("Jazz", "y")), kInstallListUnusable);
        EXPECT_LT(std::chrono::steady_clock::now() - start, 2s);
        EXPECT_EQ(libs_->LastErrorText(), row.reason);
        EXPECT_FALSE(platform::Exists(Root() + "/gone"));
        EXPECT_EQ(CopyNames(),
                  (std::vector<std::string>{".sorvane-lock", "Rock      data.pdb", "Rock.pdb"}));
    }
}

// What an install cut short left (partial files beside the list and the copies), and the copies
// J-Pilot installed (their lines gone), are removed by the next install; our own line turned
// into "\r\n" is ours still, not a second one.
TEST_F(JPilotSharingTest, LeftoversGoAndOurLinesAreKnownByAnyLineEnd) {
    ASSERT_EQ(InstallBook(Book("Rock", "x")), 0);
    const std::string copies = Copies();
    test::WriteFile(home_ + "/.jpilot/.sorvane-partial-1-0", "cut short");
    test::WriteFile(copies + "/.sorvane-partial-1-1", "cut short");
    // J-Pilot sent the chunks; an editor turned our line into "\r\n".
    test::WriteFile(List(), std::string(kTheirs) + CopyOf("Rock.pdb") + "\r\n");
    ASSERT_EQ(InstallBook(Book("Rock", "y")), 0);
    EXPECT_EQ(ListText(),
              std::string(kTheirs) + copies + "/Rock.pdb\n" + copies + "/Rock      data.pdb\n");
    EXPECT_EQ(ListNames(home_ + "/.jpilot"),
              (std::vector<std::string>{"jpilot.install", "jpilot.rc"}));
    EXPECT_EQ(CopyNames(),
              (std::vector<std::string>{".sorvane-lock", "Rock      data.pdb", "Rock.pdb"}));
    EXPECT_EQ(test::ReadFile(CopyOf("Rock.pdb")), "y");

    ASSERT_EQ(InstallBook(Book("Jazz", "z")), 0);
    // J-Pilot sent Rock and Jazz's chunks.
    test::WriteFile(List(), std::string(kTheirs) + CopyOf("Jazz.pdb") + "\n");
    ASSERT_EQ(InstallBook({MakeFile("Jazz/Jazz      data.pdb", "again")}), 0);
    EXPECT_EQ(CopyNames(),
              (std::vector<std::string>{".sorvane-lock", "Jazz      data.pdb", "Jazz.pdb"}));
}

}  // namespace
}  // namespace hotsync_test
