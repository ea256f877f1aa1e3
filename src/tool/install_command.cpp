// sorvane-tool install BOOKDIR --user NAME: what the window's Install command does, without a
// window. BOOKDIR is a Book's folder; the folder above it is taken as the home directory. The
// Palm user is checked before the Book is touched; then both databases are built and queued
// for that user as one (hotsync/queue_book.h): both or neither, and with our install library
// a failure leaves the Book's earlier copies queued as they were.
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "app/globals.h"
#include "hotsync/install_libs.h"
#include "hotsync/palm_users.h"
#include "hotsync/queue_book.h"
#include "pdb/build_book.h"
#include "pdb/pdb_names.h"
#include "pdb/song_order.h"
#include "platform/text.h"
#include "tool/command.h"
#include "tool/error_line.h"
#include "tool/interrupt_catcher.h"
#include "ui/message_box.h"

namespace {

constexpr const char* kUsage = "usage: sorvane-tool install BOOKDIR --user NAME";

int Fail(const std::string& reason, int status = kExitFailed) {
    return tool::Fail("install", reason, status);
}

struct Arguments {
    std::string bookDir;
    std::string user;
};

bool ParseArguments(int argc, char** argv, Arguments* out) {
    bool haveBook = false, haveUser = false;
    for (int i = 1; i < argc; ++i) {
        std::string arg = argv[i];
        if (arg == "--user" && i + 1 < argc && !haveUser) {
            out->user = argv[++i];
            haveUser = true;
        } else if (arg.rfind("--user=", 0) == 0 && !haveUser) {
            out->user = arg.substr(7);
            haveUser = true;
        } else if (!arg.empty() && arg[0] != '-' && !haveBook) {
            out->bookDir = arg;
            haveBook = true;
        } else {
            return false;
        }
    }
    return haveBook && haveUser && !out->user.empty();
}

std::string JoinNames(const std::vector<std::string>& names) {
    std::string out;
    for (const std::string& name : names)
        out += (out.empty() ? "" : ", ") + platform::ShowControls(name);
    return out.empty() ? "none" : out;
}

}  // namespace

int RunInstallCommand(int argc, char** argv) {
    tool::ErrorLine errorLine;
    Arguments args;
    if (!ParseArguments(argc, argv, &args))
        return Fail(kUsage, kExitUsage);

    std::error_code ec;
    std::filesystem::path folder = std::filesystem::canonical(args.bookDir, ec);
    if (ec || !std::filesystem::is_directory(folder, ec))
        return Fail("'" + args.bookDir + "' is not a folder");
    const std::string book = folder.filename().string();
    if (book.empty() || book == g_szManualFolder)
        return Fail("'" + args.bookDir + "' is not a Book folder");
    g_strHomeDir = folder.parent_path().string();
    if (g_strHomeDir == "/")
        g_strHomeDir.clear();  // Book paths are home + "/" + Book

    CInstallLibs libs;
    if (libs.Folder().empty())
        return kExitFailed;  // the binding has said so on standard error
    // Without the removal a file is still queued; without anything else it cannot be. The
    // binding has said why it refused a library: it is not bound again to say it twice.
    if (int code = libs.BindResult(); code != kBindOk && code != kBindNoRemoveInstallFile) {
        return Fail("cannot use the install library " + libs.Folder() + "/libInstAide.so (code " +
                    std::to_string(code) + ")");
    }
    const std::vector<std::string> users = ListPalmUsers(libs);
    const std::optional<std::size_t> found = FindPalmUser(users, args.user);
    if (!found) {
        return Fail("no Palm user '" + platform::ShowControls(args.user) +
                    "' (users: " + JoinNames(users) +
                    "); sorvane-tool users --add NAME makes one named as the "
                    "handheld");
    }
    const std::string& user = users[*found];  // as the library lists it

    const std::vector<std::string> titles = pdb::SongTitlesInListOrder(BookFolder(book));
    if (!pdb::CheckInstallSongCount(titles.size()))
        return kExitFailed;
    const pdb::BuildResult built = pdb::BuildBookDatabases(book, titles);
    if (built == pdb::BuildResult::Failed)
        return kExitFailed;

    const std::vector<std::string> paths = {pdb::SongDatabasePath(book),
                                            pdb::BigChunksDatabasePath(book)};
    QueueOutcome outcome;
    if (built == pdb::BuildResult::Built) {
        tool::InterruptCatcher interrupts;
        QueueWait wait;
        wait.begin = [](const std::string& label) {
            std::fprintf(stderr, "%s (Ctrl-C stops the install)\n", label.c_str());
        };
        wait.keepWaiting = [] { return !tool::InterruptCatcher::Interrupted(); };
        outcome = QueueBookFiles(libs, user, paths, wait);
    } else {
        // Neither file stays in the queue, nor an earlier copy that would pair with the other.
        for (const std::string& path : paths) libs.RemoveInstallFile(user.c_str(), path.c_str());
    }
    if (outcome.cancelled)
        return Fail("interrupted: nothing was queued", kExitInterrupted);
    if (!outcome.queued) {
        ui::MessageBoxWithDetail("Install of book '" + book + "'  failed.", outcome.reason,
                                 "ERROR");
        return kExitFailed;
    }
    std::printf("queued '%s' and '%s' for %s\n", paths[0].c_str(), paths[1].c_str(),
                platform::ShowControls(user).c_str());
    return std::fflush(stdout) == 0 ? kExitOk : kExitFailed;
}
