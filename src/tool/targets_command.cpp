// sorvane-tool targets [--add|--remove jpilot-home|pose-autoload FOLDER]: what the install
// library finds to queue for (see plugins/targets.h), and the folders its configuration file
// adds: J-Pilot homes beyond $JPILOT_HOME and $HOME, and POSE Autoload folders.
#include <cstdio>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "instaide_paths.h"
#include "jpilot.h"
#include "platform/fs.h"
#include "platform/new_file.h"
#include "platform/read_file.h"
#include "targets.h"
#include "tool/command.h"
#include "tool/error_line.h"

namespace {

constexpr const char* kUsage =
    "usage: sorvane-tool targets [--add|--remove jpilot-home|pose-autoload FOLDER]";

int Fail(const std::string& reason, int status = kExitFailed) {
    return tool::Fail("targets", reason, status);
}

// A configuration file is a few lines: a larger one is not one of ours.
constexpr std::size_t kMaxConfigSize = std::size_t{1} << 20;

const char* Where(const instaide::Target& target) {
    switch (target.kind) {
        case instaide::TargetKind::JPilot:
            return "J-Pilot home";
        case instaide::TargetKind::Pose:
            return "POSE Autoload folder";
        case instaide::TargetKind::Queue:
            break;
    }
    return "queue folder";
}

int List(const std::string& config) {
    std::printf("configuration: %s\n", config.empty() ? "(none: no home folder)" : config.c_str());
    std::vector<instaide::Target> targets;
    instaide::ListTargets(&targets);
    for (const instaide::Target& target : targets) {
        std::printf("%s\t%s %s\n", target.label.c_str(), Where(target), target.folder.c_str());
    }
    // The homes that name no user yet are said too: otherwise a user would wonder why their
    // J-Pilot is not offered.
    for (const std::string& home : instaide::JPilotHomes(instaide::ReadTargetsConfig(config))) {
        if (instaide::IsJPilotHome(home) && !instaide::ReadJPilotUser(home)) {
            std::printf("(no user yet)\tJ-Pilot home %s: HotSync once with J-Pilot\n",
                        home.c_str());
        }
    }
    return std::fflush(stdout) == 0 ? kExitOk : kExitFailed;
}

int Change(const std::string& config, bool add, const std::string& key, const std::string& given) {
    if (config.empty())
        return Fail("there is no configuration file to change (no home folder)");
    std::error_code ec;
    std::string folder = std::filesystem::absolute(given, ec).lexically_normal().string();
    if (ec || folder.empty())
        return Fail("'" + given + "' names no folder");
    if (folder.size() > 1 && folder.back() == '/')
        folder.pop_back();
    if (add && !std::filesystem::is_directory(folder, ec))
        return Fail("'" + folder + "' is not a folder");
    if (key == instaide::kJPilotHomeKey && add && !instaide::IsJPilotHome(folder))
        return Fail("'" + folder +
                    "' holds no .jpilot folder: run J-Pilot with JPILOT_HOME=" + folder + " once");
    // A file that is there but cannot be read is not taken for an empty one: its lines would
    // be lost when the changed text replaces it.
    const platform::FileBytes read = platform::ReadFileBytes(config, kMaxConfigSize);
    if (read.result != platform::FileRead::Read && platform::Exists(config))
        return Fail("cannot read " + config);
    const std::string old(read.bytes.begin(), read.bytes.end());
    const std::string text = add ? instaide::AddConfigLine(old, key, folder)
                                 : instaide::RemoveConfigLine(old, key, folder);
    if (text == old) {
        std::printf("%s %s=%s\n", add ? "already there:" : "not there:", key.c_str(),
                    folder.c_str());
        return std::fflush(stdout) == 0 ? kExitOk : kExitFailed;
    }
    const std::string configFolder = config.substr(0, config.rfind('/'));
    std::optional<platform::NewFile> file;
    if (instaide::MakeFolders(configFolder))
        file = platform::NewFile::Create(configFolder, platform::kPartialPrefix, 0644);
    if (!file || !file->Write(text.data(), text.size()) || !file->LinkReplacing(config))
        return Fail("could not write " + config);
    std::printf("%s %s=%s\n", add ? "added" : "removed", key.c_str(), folder.c_str());
    return std::fflush(stdout) == 0 ? kExitOk : kExitFailed;
}

}  // namespace

int RunTargetsCommand(int argc, char** argv) {
    tool::ErrorLine errorLine;
    const std::string config = instaide::TargetsConfigFile();
    if (argc == 1)
        return List(config);
    if (argc != 4)
        return Fail(kUsage, kExitUsage);
    const std::string action = argv[1], key = argv[2];
    if ((action != "--add" && action != "--remove") ||
        (key != instaide::kJPilotHomeKey && key != instaide::kPoseAutoloadKey)) {
        return Fail(kUsage, kExitUsage);
    }
    return Change(config, action == "--add", key, argv[3]);
}
