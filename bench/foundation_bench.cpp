// The two big listings of the main window, through the real code and the scripted host:
// filling the song list from a Book of 10,000 songs, and listing a folder of 10,000 MIDI files
// in the available-files list by selecting it in the folder tree. Each should take well under
// a second. The names are random, so the directory hands them over in no useful order, and
// they differ in letter case so that both sort orders have work to do.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "app/midiplayDlg.h"
#include "platform/paths.h"
#include "platform/profile_file.h"
#include "support/scripted_host.h"
#include "support/temp_home.h"
#include "workspace/globals.h"

namespace {

constexpr int kFiles = 10000;

std::string RandomName(std::mt19937& rng) {
    static const char kLetters[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    std::string name;
    for (int i = 0; i < 11; ++i) name += kLetters[rng() % (sizeof kLetters - 1)];
    return name;
}

// Makes `count` files of ".mid" (in any letter case) with distinct random titles.
void MakeSongs(const std::string& folder, int count, std::mt19937& rng) {
    test::MakeDirs(folder);
    const char* extensions[] = {".mid", ".MID", ".Mid"};
    for (int i = 0; i < count; ++i) {
        std::string path = folder + "/" + RandomName(rng) + std::to_string(i) + extensions[i % 3];
        std::FILE* f = std::fopen(path.c_str(), "wb");
        if (!f)
            std::abort();
        std::fputs("MThd", f);
        std::fclose(f);
    }
}

// A home with the window open on it.
struct OpenWindow {
    test::TempHome home;
    test::ScriptedHost host;
    std::unique_ptr<CMidiplayDlg> dlg;

    void Open() {
        platform::SetWorkingDir(home.Songs());
        dlg = std::make_unique<CMidiplayDlg>();
        g_pMainDlg = dlg.get();
        host.Open(*dlg);
    }
    ~OpenWindow() {
        if (dlg)
            host.Close(*dlg);
        g_pMainDlg = nullptr;
    }
};

void BM_FillSongListFromABookOf10000Songs(benchmark::State& state) {
    OpenWindow w;
    std::mt19937 rng(1);
    MakeSongs(w.home / "Big", kFiles, rng);
    platform::WriteProfileString(w.home / "loader.ini", "Sorvane loader", "Current Book Name",
                                 "Big");
    w.Open();
    for (auto _ : state) {
        w.dlg->FillSongList("Big");
        benchmark::DoNotOptimize(w.dlg->m_songList.Count());
    }
    if (w.dlg->m_songList.Count() != kFiles)
        state.SkipWithError("the song list does not hold every song");
    state.SetItemsProcessed(state.iterations() * kFiles);
}
BENCHMARK(BM_FillSongListFromABookOf10000Songs)->Unit(benchmark::kMillisecond);

// Other commands insert one name at a time, in random order; the cost per name stays about the
// same from 12,500 to 50,000 names.
void BM_InsertSortedNames(benchmark::State& state) {
    const int count = static_cast<int>(state.range(0));
    std::mt19937 rng(2);
    std::vector<std::string> names;
    for (int i = 0; i < count; ++i) names.push_back(RandomName(rng));
    for (auto _ : state) {
        CSongListBox list;
        for (const std::string& n : names) list.InsertSorted(n);
        benchmark::DoNotOptimize(list.Count());
    }
    state.SetItemsProcessed(state.iterations() * count);
}
BENCHMARK(BM_InsertSortedNames)
    ->Arg(kFiles)
    ->Arg(12500)
    ->Arg(25000)
    ->Arg(50000)
    ->Unit(benchmark::kMillisecond);

void BM_SelectAFolderOf10000MidiFiles(benchmark::State& state) {
    OpenWindow w;
    std::mt19937 rng(3);
    const std::string folder = w.home.Songs() + "/Midi";
    MakeSongs(folder, kFiles, rng);
    w.Open();
    CDirTreeCtrl& tree = w.dlg->m_folderTree;
    tree.UserExpand(tree.SelectedItem(), true);
    ui::TreeItem* midi = nullptr;
    for (ui::TreeItem* c = tree.FirstChild(tree.SelectedItem()); c; c = tree.NextSibling(c)) {
        if (c->text == "Midi")
            midi = c;
    }
    if (!midi) {
        state.SkipWithError("the folder is not in the tree");
        return;
    }
    for (auto _ : state) {
        tree.UserSelect(nullptr);  // nothing selected: an empty list, next to no work
        tree.UserSelect(midi);
        benchmark::DoNotOptimize(w.dlg->m_fileList.Count());
    }
    if (w.dlg->m_fileList.Count() != kFiles)
        state.SkipWithError("the list does not hold every file");
    state.SetItemsProcessed(state.iterations() * kFiles);
}
BENCHMARK(BM_SelectAFolderOf10000MidiFiles)->Unit(benchmark::kMillisecond);

}  // namespace
