// The Palm database inspector of `sorvane-tool inspect`: the header's fields, then each record
// with its song name and, for a split song, its chunk list.
#include <cstdio>
#include <string>
#include <vector>

#include "pdb/pdb_describe.h"
#include "pdb/pdb_reader.h"
#include "platform/fs.h"
#include "tool/command.h"
#include "tool/file_inspectors.h"

bool IsPalmDatabase(const std::string& path, const std::vector<unsigned char>& head) {
    (void)path;
    return LooksLikePdbHeader(head.data(), head.size());
}

int InspectPalmDatabase(const std::string& path) {
    std::FILE* f = platform::OpenFile(path, "rb");
    if (!f) {
        std::fprintf(stderr, "sorvane-tool inspect: cannot open '%s'\n", path.c_str());
        return kExitFailed;
    }
    std::vector<unsigned char> bytes;
    unsigned char block[8192];
    std::size_t n;
    while ((n = std::fread(block, 1, sizeof block, f)) > 0)
        bytes.insert(bytes.end(), block, block + n);
    std::fclose(f);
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
