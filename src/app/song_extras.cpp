// What the window offers around the song lists, beside the commands of the window: a tooltip
// with a song's format, tracks, duration and size, and a preview through a software
// synthesizer from the context menu, and HotSync Now there when pilot-link is installed.
// Playing never waits for the song to end: the player is watched on the window's loop, reaped
// as soon as it ends, and a player that fails, however long after it started, is said once.
#include "app/midiplayDlg.h"
#include "books/name_rules.h"
#include "hotsync/hotsync_now.h"
#include "hotsync/hotsync_window.h"
#include "midi/song_details.h"
#include "platform/folder_listing.h"
#include "ui/message_box.h"
#include "workspace/book_places.h"
#include "workspace/globals.h"

void CMidiplayDlg::SetUpSongExtras() {
    // Available files are named relative to the working directory, which is the folder shown.
    m_fileList.SetTipProvider(
        [this](int index) { return midi::DescribeSongFile(m_fileList.TextAt(index)); });
    m_songList.SetTipProvider(
        [this](int index) { return midi::DescribeSongFile(SongFilePath(index)); });
    m_fileList.SetContextActions({
        {"Play", [this](int index) { Play(m_fileList.TextAt(index)); }},
        {"Stop", [this](int) { m_player.Stop(); }},
    });
    m_songList.SetContextActions({
        {"Play", [this](int index) { Play(SongFilePath(index)); }},
        {"Stop", [this](int) { m_player.Stop(); }},
        {"HotSync Now", [this](int) { hotsync::RunHotSyncNow(this); },
         [] { return hotsync::CanHotSyncNow(hotsync::HotSyncSetup::FromEnvironment()); }},
    });
}

std::string CMidiplayDlg::SongFilePath(int songIndex) const {
    std::string path = books::SongPath(workspace::BookPlaces::Of(Home(), m_strCurrentBook),
                                       m_songList.TextAt(songIndex));
    // The song's file may carry its extension in other letters.
    if (std::optional<platform::FoundFile> found = platform::FindFile(path))
        return found->path;
    return path;
}

void CMidiplayDlg::Play(const std::string& path) {
    const std::optional<platform::PlayProblem> problem = m_player.Play(path);
    if (!problem) {
        m_playerWatch.Start(m_player.EndFd(), [this] { OnPlayerEnded(); });
        return;
    }
    const bool failed = problem->kind == platform::PlayProblem::Kind::Failure;
    ui::MessageBox(problem->text, std::nullopt, ui::Buttons::Ok,
                   failed ? ui::Icon::Error : ui::Icon::Information, this);
}

void CMidiplayDlg::OnPlayerEnded() {
    // "" while it plays on, or when it ended well.
    const std::string failure = m_player.Ended().value_or(std::string());
    // Over whichever window is open now: the player ends when it will.
    if (!failure.empty())
        ui::MessageBox(failure, std::nullopt, ui::Buttons::Ok, ui::Icon::Error);
}
