// The Palm database inspector of `sorvane-tool inspect`: the header's fields, then each record
// with its song name and, for a split song, its chunk list.
#include <cstdio>
#include <string>
#include <vector>

#include "pdb/database_check.h"
#include "pdb/extract.h"
#include "pdb/pdb_describe.h"
#include "pdb/pdb_format.h"
#include "pdb/pdb_reader.h"
#include "platform/read_file.h"
#include "platform/text.h"
#include "tool/command.h"
#include "tool/file_inspectors.h"
#include "tool/standard_output.h"

bool IsPalmDatabase(const std::string& path, const std::vector<unsigned char>& head) {
    (void)path;
    return pdb::LooksLikePdbHeader(head.data(), head.size());
}

int InspectPalmDatabase(const std::string& path) {
    platform::FileBytes file = platform::ReadFileBytes(path, pdb::kMaxDatabaseFileSize);
    std::string failure;
    switch (file.result) {
        case platform::FileRead::Read:
            break;
        case platform::FileRead::CannotOpen:
        case platform::FileRead::CannotRead:
            failure = "'" + platform::ShowControls(path) +
                      "' cannot be read: " + platform::WhyNotRead(file);
            break;
        case platform::FileRead::TooLarge:
            failure = "'" + platform::ShowControls(path) + "' is larger than " +
                      pdb::DatabaseSizeLimitText();
            break;
    }
    if (!failure.empty()) {
        std::fprintf(stderr, "sorvane-tool inspect: %s\n", failure.c_str());
        return kExitFailed;
    }
    const std::vector<unsigned char>& bytes = file.bytes;
    std::string error;
    std::optional<pdb::PdbFile> pdb = pdb::ParsePdb(bytes.data(), bytes.size(), &error);
    if (!pdb) {
        std::fprintf(stderr, "sorvane-tool inspect: '%s' is a damaged Palm database: %s\n",
                     platform::ShowControls(path).c_str(), error.c_str());
        return kExitFailed;
    }
    // Damaged as extract would find it: a song cut short, a chunk missing or used twice ...
    const pdb::DatabaseDamage damage = CheckDatabase(path, *pdb, bytes);
    std::fputs(pdb::DescribePdb(*pdb, bytes.data(), &damage.records).c_str(), stdout);
    for (const std::string& problem : damage.general) std::printf("problem: %s\n", problem.c_str());
    tool::FlushStandardOutput();
    if (const std::string first = damage.First(); !first.empty()) {
        std::fprintf(stderr, "sorvane-tool inspect: '%s' is damaged: %s\n",
                     platform::ShowControls(path).c_str(), first.c_str());
        return kExitFailed;
    }
    return kExitOk;
}
