// A big folder shown in the available-files list: 10,000 and 100,000 song files, against
// reading the folder alone (readdir) in the same run. Measured three ways: the list filled
// through the dialog framework on the scripted host (the model alone), the real Qt list on the
// offscreen platform (filled, laid out and painted), and the whole start-up of the main window
// with "Current Folder" on such a folder against one on an empty folder. Each runs over two
// kinds of names: random ones in mixed letter case, which the directory hands over in no useful
// order, and numbered ones ("Track 1.mid" .. "Track 100000.mid"), most of them equally wide.
//
// The counter heap_per_name is the heap the filled list holds beyond the empty one, per name;
// the names themselves are 16 to 20 bytes long.
#include <benchmark/benchmark.h>
#include <dirent.h>
#include <malloc.h>

#include <QApplication>
#include <QTemporaryDir>
#include <QTimer>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <map>
#include <memory>
#include <random>
#include <string>

#include "app/midiplayDlg.h"
#include "platform/fs.h"
#include "platform/paths.h"
#include "platform/profile_file.h"
#include "support/scripted_host.h"
#include "support/temp_home.h"
#include "ui/qt/control_peer.h"
#include "ui/qt/dialog_window.h"
#include "ui/qt/qt_host.h"
#include "workspace/globals.h"

namespace {

std::string RandomName(std::mt19937& rng) {
    static const char kLetters[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    std::string name;
    for (int i = 0; i < 11; ++i) name += kLetters[rng() % (sizeof kLetters - 1)];
    return name;
}

// The names of the files a folder is made of.
enum Names : int { kRandomNames = 0, kNumberedNames = 1 };

// One home for the whole run, with a folder of `count` small ".mid" files (random names in any
// letter case, or numbered ones) made the first time it is asked for.
test::TempHome& Home() {
    static test::TempHome home;
    return home;
}

std::string FolderOf(int count, Names names) {
    static std::map<std::pair<int, Names>, std::string> made;
    if (auto it = made.find({count, names}); it != made.end())
        return it->second;
    const std::string folder =
        Home().Songs() + (names == kNumberedNames ? "/numbered" : "/files") + std::to_string(count);
    test::MakeDirs(folder);
    std::mt19937 rng(static_cast<unsigned>(count));
    const char* extensions[] = {".mid", ".MID", ".Mid"};
    for (int i = 0; i < count; ++i) {
        const std::string name = names == kNumberedNames
                                     ? "Track " + std::to_string(i + 1) + ".mid"
                                     : RandomName(rng) + std::to_string(i) + extensions[i % 3];
        std::string path = folder + "/" + name;
        std::FILE* f = std::fopen(path.c_str(), "wb");
        if (!f)
            std::abort();
        std::fputs("MThd", f);
        std::fclose(f);
    }
    made.emplace(std::pair{count, names}, folder);
    return folder;
}

void OpenOn(const std::string& folder) {
    platform::WriteProfileString(Home() / "loader.ini", "Sorvane loader", "Current Folder", folder);
    platform::SetWorkingDir(Home().Songs());
}

std::size_t HeapInUse() {
    return mallinfo2().uordblks;
}

// The folder's item in the opened tree (the window opens on it).
ui::TreeItem* FolderItem(CMidiplayDlg& dlg) {
    return dlg.m_folderTree.SelectedItem();
}

// Fills the list from the folder once per iteration, after emptying it; `shown` runs after each
// fill (the Qt list's layout and paint). Sets the heap counter from the last fill.
void SelectRepeatedly(benchmark::State& state, CMidiplayDlg& dlg, int count,
                      const std::function<void()>& shown) {
    CDirTreeCtrl& tree = dlg.m_folderTree;
    ui::TreeItem* folder = FolderItem(dlg);
    if (!folder || dlg.m_fileList.Count() != count) {
        state.SkipWithError("the window did not open on the folder");
        return;
    }
    std::size_t heap = 0;
    for (auto _ : state) {
        tree.UserSelect(nullptr);
        shown();
        const std::size_t empty = HeapInUse();
        tree.UserSelect(folder);
        shown();
        heap = HeapInUse() - empty;
        benchmark::DoNotOptimize(dlg.m_fileList.Count());
    }
    if (dlg.m_fileList.Count() != count)
        state.SkipWithError("the list does not hold every file");
    state.counters["heap_per_name"] = static_cast<double>(heap) / count;
    state.SetItemsProcessed(state.iterations() * count);
}

int CountOf(const benchmark::State& state) {
    return static_cast<int>(state.range(0));
}
std::string FolderOf(const benchmark::State& state) {
    return FolderOf(CountOf(state), static_cast<Names>(state.range(1)));
}

// 10,000 and 100,000 files of each kind of names.
void EachFolder(benchmark::internal::Benchmark* b) {
    b->ArgNames({"files", "numbered"});
    for (int names : {kRandomNames, kNumberedNames}) {
        for (int count : {10000, 100000}) b->Args({count, names});
    }
    b->Unit(benchmark::kMillisecond);
}

// The floor: the folder's names read with readdir and kept, nothing else.
void BM_ReaddirAlone(benchmark::State& state) {
    const int count = CountOf(state);
    const std::string folder = FolderOf(state);
    for (auto _ : state) {
        DIR* dir = ::opendir(folder.c_str());
        std::vector<std::string> names;
        while (const dirent* d = ::readdir(dir)) names.emplace_back(d->d_name);
        ::closedir(dir);
        benchmark::DoNotOptimize(names.data());
    }
    state.SetItemsProcessed(state.iterations() * count);
}
BENCHMARK(BM_ReaddirAlone)->Apply(EachFolder);

void BM_SelectFolderInModel(benchmark::State& state) {
    const int count = CountOf(state);
    OpenOn(FolderOf(state));
    test::ScriptedHost host;
    auto dlg = std::make_unique<CMidiplayDlg>();
    g_pMainDlg = dlg.get();
    host.Open(*dlg);
    SelectRepeatedly(state, *dlg, count, [] {});
    host.Close(*dlg);
    g_pMainDlg = nullptr;
}
BENCHMARK(BM_SelectFolderInModel)->Apply(EachFolder);

// The Qt host over the offscreen platform, with a configuration folder of its own.
ui::qt::QtHost& QtHostOnce() {
    static int argc = 1;
    static char name[] = "folder_listing_bench";
    static char* argv[] = {name, nullptr};
    static ui::qt::QtHost* host = [] {
        if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
            qputenv("QT_QPA_PLATFORM", "offscreen");
        static QTemporaryDir config;
        qputenv("XDG_CONFIG_HOME", config.path().toLocal8Bit());
        new QApplication(argc, argv);
        auto* made = new ui::qt::QtHost;
        ui::SetHost(made);
        return made;
    }();
    return *host;
}

// Runs the main window modally; `script` runs once the window is on screen and its loop runs,
// and the window is ended after it.
void RunWindow(CMidiplayDlg& dlg, std::function<void(QWidget& window)> script) {
    QtHostOnce();
    auto step = std::make_shared<std::function<void()>>();
    *step = [&dlg, &script, weak = std::weak_ptr<std::function<void()>>(step)] {
        ui::qt::DialogWindow* window = ui::qt::WindowOf(dlg);
        if (!dlg.IsOpen() || !window || !window->isVisible()) {
            QTimer::singleShot(0, [again = weak.lock()] { (*again)(); });
            return;
        }
        script(*window);
        dlg.EndDialog(ui::IDCANCEL);
    };
    QTimer::singleShot(0, [step] { (*step)(); });
    g_pMainDlg = &dlg;
    dlg.DoModal();
    g_pMainDlg = nullptr;
}

// What a user sees after a selection: the list laid out and its visible rows painted.
void ShowList(CMidiplayDlg& dlg) {
    QCoreApplication::processEvents();
    if (QWidget* list = ui::qt::WidgetOf(dlg.m_fileList))
        list->repaint();
}

void BM_SelectFolderInQtList(benchmark::State& state) {
    const int count = CountOf(state);
    OpenOn(FolderOf(state));
    CMidiplayDlg dlg;
    RunWindow(dlg, [&](QWidget&) { SelectRepeatedly(state, dlg, count, [&] { ShowList(dlg); }); });
}
BENCHMARK(BM_SelectFolderInQtList)->Apply(EachFolder);

// From making the main window to its first paint, and closing it again; 0 files is the empty
// folder the others are measured against.
void BM_StartUpOnFolder(benchmark::State& state) {
    const int count = CountOf(state);
    OpenOn(FolderOf(state));
    int listed = -1;
    for (auto _ : state) {
        CMidiplayDlg dlg;
        RunWindow(dlg, [&](QWidget& window) {
            ShowList(dlg);
            window.repaint();
            listed = dlg.m_fileList.Count();
        });
    }
    if (listed != count)
        state.SkipWithError("the window did not list the folder");
    state.SetItemsProcessed(state.iterations() * count);
}
BENCHMARK(BM_StartUpOnFolder)->Apply([](benchmark::internal::Benchmark* b) {
    b->Args({0, kRandomNames});
    EachFolder(b);
});

}  // namespace
