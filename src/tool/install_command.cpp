// sorvane-tool install BOOKDIR --user NAME: what the window's Install command does, without a
// window. BOOKDIR is a Book's folder; the folder above it is taken as the home directory. The
// Palm user is checked before the Book is touched; then both databases are built and queued
// for that user as one (hotsync/queue_book.h): both or neither, and with our install library
// a failure leaves the Book's earlier copies queued as they were.
#include <cstdio>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "hotsync/install_libs.h"
#include "hotsync/palm_users.h"
#include "hotsync/queue_book.h"
#include "pdb/build_book.h"
#include "pdb/song_order.h"
#include "platform/text.h"
#include "tool/command.h"
#include "tool/error_line.h"
#include "tool/interrupt_catcher.h"
#include "ui/message_box.h"
#include "workspace/book_places.h"
#include "workspace/globals.h"

namespace {

int Fail(const std::string& reason, int status = kExitFailed) {
    return tool::Fail("install", reason, status);
}

constexpr tool::Option kOptions[] = {
    {.name = "--user",
     .value = "NAME",
     .about = "the Palm user the Book is queued for, as 'sorvane-tool users' lists it",
     .required = true},
};

constexpr tool::Operand kOperands[] = {
    {"BOOKDIR", "a Book's folder; the folder above it is taken as the home folder"},
};

std::string JoinNames(const std::vector<std::string>& names) {
    std::string out;
    for (const std::string& name : names)
        out += (out.empty() ? "" : ", ") + platform::ShowControls(name);
    return out.empty() ? "none" : out;
}

}  // namespace

const tool::Syntax kInstallSyntax = {
    "install", "BOOKDIR --user NAME",
    "build a Book's databases and queue them for a Palm user, as Install does", kOptions,
    kOperands};

int RunInstallCommand(int argc, char** argv) {
    tool::ErrorLine errorLine;
    int status = kExitOk;
    const std::optional<tool::Arguments> read =
        tool::ReadArguments(kInstallSyntax, argc, argv, &status);
    if (!read)
        return status;
    const std::string& bookDir = read->Operands()[0];
    const std::string& userName = *read->Value("--user");

    std::error_code ec;
    std::filesystem::path folder = std::filesystem::canonical(bookDir, ec);
    if (ec || !std::filesystem::is_directory(folder, ec))
        return Fail(platform::Quoted(bookDir) + " is not a folder");
    const workspace::BookPlaces book = workspace::BookPlaces::OfFolder(folder.string());
    if (book.name.empty() || book.name == g_szManualFolder)
        return Fail(platform::Quoted(bookDir) + " is not a Book folder");

    CInstallLibs libs;
    if (libs.Folder().empty())
        return kExitFailed;  // the binding has said so on standard error
    // Without the removal a file is still queued; without anything else it cannot be. The
    // binding has said why it refused a library: it is not bound again to say it twice.
    if (int code = libs.BindResult();
        code != hotsync::kBindOk && code != hotsync::kBindNoRemoveInstallFile) {
        return Fail("cannot use the install library " + libs.Folder() + "/libInstAide.so (code " +
                    std::to_string(code) + ")");
    }
    const std::vector<std::string> users = hotsync::ListPalmUsers(libs);
    const std::optional<std::size_t> found = hotsync::FindPalmUser(users, userName);
    if (!found) {
        return Fail("no Palm user " + platform::Quoted(userName) + " (users: " + JoinNames(users) +
                    "); sorvane-tool users --add NAME makes one named as the "
                    "handheld");
    }
    const std::string& user = users[*found];  // as the library lists it

    const std::vector<std::string> titles = pdb::SongTitlesInListOrder(book.folder);
    if (!pdb::CheckInstallSongCount(titles.size()))
        return kExitFailed;
    const pdb::BuildResult built = pdb::BuildBookDatabases(book, titles);
    if (built == pdb::BuildResult::Failed)
        return kExitFailed;

    const std::vector<std::string> paths = {book.songDatabasePath, book.bigChunksDatabasePath};
    hotsync::QueueOutcome outcome;
    if (built == pdb::BuildResult::Built) {
        tool::InterruptCatcher interrupts;
        hotsync::QueueWait wait;
        wait.begin = [](const std::string& label) {
            std::fprintf(stderr, "%s (Ctrl-C stops the install)\n", label.c_str());
        };
        wait.keepWaiting = [] { return !tool::InterruptCatcher::Interrupted(); };
        outcome = hotsync::QueueBookFiles(libs, user, paths, wait);
    } else {
        // Neither file stays in the queue, nor an earlier copy that would pair with the other.
        for (const std::string& path : paths) libs.RemoveInstallFile(user.c_str(), path.c_str());
    }
    if (outcome.cancelled)
        return Fail("interrupted: nothing was queued", kExitInterrupted);
    if (!outcome.queued) {
        ui::MessageBoxWithDetail("Install of book '" + book.name + "'  failed.", outcome.reason,
                                 "ERROR");
        return kExitFailed;
    }
    std::printf("queued %s and %s for %s\n", platform::Quoted(paths[0]).c_str(),
                platform::Quoted(paths[1]).c_str(), platform::ShowControls(user).c_str());
    return kExitOk;
}
