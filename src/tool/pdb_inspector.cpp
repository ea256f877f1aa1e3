// The Palm database inspector of `sorvane-tool inspect`: the header's fields, then each record
// with its song name and, for a split song, its chunk list.
#include <cstdio>
#include <string>
#include <vector>

#include "pdb/extract.h"
#include "pdb/pdb_describe.h"
#include "pdb/pdb_format.h"
#include "pdb/pdb_reader.h"
#include "platform/read_file.h"
#include "tool/command.h"
#include "tool/file_inspectors.h"

bool IsPalmDatabase(const std::string& path, const std::vector<unsigned char>& head) {
    (void)path;
    return LooksLikePdbHeader(head.data(), head.size());
}

int InspectPalmDatabase(const std::string& path) {
    platform::FileBytes file = platform::ReadFileBytes(path, kMaxDatabaseFileSize);
    std::string failure;
    switch (file.result) {
        case platform::FileRead::Read:
            break;
        case platform::FileRead::CannotOpen:
            failure = "cannot open '" + path + "'";
            break;
        case platform::FileRead::CannotRead:
            failure = "cannot read '" + path + "'";
            break;
        case platform::FileRead::TooLarge:
            failure = "'" + path + "' is larger than " + DatabaseSizeLimitText();
            break;
    }
    if (!failure.empty()) {
        std::fprintf(stderr, "sorvane-tool inspect: %s\n", failure.c_str());
        return kExitFailed;
    }
    const std::vector<unsigned char>& bytes = file.bytes;
    std::string error;
    std::optional<std::string> text = DescribePdb(bytes.data(), bytes.size(), &error);
    if (!text) {
        std::fprintf(stderr, "sorvane-tool inspect: '%s' is a damaged Palm database: %s\n",
                     path.c_str(), error.c_str());
        return kExitFailed;
    }
    std::fputs(text->c_str(), stdout);
    return kExitOk;
}
