// A host without widgets for behaviour tests. A test opens a dialog (usually the main window),
// acts on it as a person would, answers each modal dialog with a small script and each
// message box with a chosen button, and reads back every message box that was shown.
#pragma once

#include <deque>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "ui/dialog.h"
#include "ui/host.h"

namespace test {

class ScriptedHost : public ui::Host {
  public:
    using Script = std::function<void(ui::Dialog&)>;

    // Becomes the current host for its lifetime.
    ScriptedHost();
    ~ScriptedHost() override;

    // The next modal dialog must be made from template `templateId`; `script` acts on it once
    // it is initialised and must end it (Click OK or Cancel, or EndDialog).
    void OnDialog(int templateId, Script script);
    // The answer to the next message box; without one a box gets its default button.
    void AnswerBox(int button);

    struct Box {
        std::string text;
        std::string caption;
        ui::Buttons buttons;
        ui::Icon icon;
        int answer;
        std::string detail;  // the system's reason the box carried, if any
    };
    const std::vector<Box>& Boxes() const { return boxes_; }
    void ClearBoxes() { boxes_.clear(); }
    // Every box seen, one per line, for failure messages.
    std::string Describe() const;
    // The template ids of the modal dialogs run so far.
    const std::vector<int>& DialogsRun() const { return dialogsRun_; }
    int HelpRequests() const { return helpRequests_; }
    int PendingScripts() const { return static_cast<int>(scripts_.size()); }

    // Opens a top-level dialog for the test to act on, without a loop.
    void Open(ui::Dialog& dialog);
    void Close(ui::Dialog& dialog);

    int RunModal(ui::Dialog& dialog) override;
    void EndModal(ui::Dialog& dialog, int result) override;
    int ShowMessageBox(const ui::MessageBoxRequest& request) override;
    void ShowHelp() override { ++helpRequests_; }

    // Progress windows: every label shown, and a Cancel pressed once `steps` steps were shown.
    void CancelProgressAfter(int steps) { cancelAfter_ = steps; }
    const std::vector<std::string>& ProgressLabels() const { return progressLabels_; }
    int ProgressWindows() const { return progressWindows_; }
    void OpenProgress(const std::string& title, int total, ui::ProgressUnit unit) override;
    void UpdateProgress(int done, int total, const std::string& label) override;
    bool ProgressCancelled() override;

    // File dialogs: the answer to the next one (a path, or nothing for Cancel; without one
    // a file dialog is cancelled), and the titles of those shown.
    void AnswerFileDialog(std::optional<std::string> path) {
        fileAnswers_.push_back(std::move(path));
    }
    const std::vector<std::string>& FileDialogs() const { return fileDialogs_; }
    std::optional<std::string> ChooseFileToOpen(const ui::OpenFileRequest& request) override;

  private:
    struct Pending {
        int templateId;
        Script script;
    };
    std::deque<Pending> scripts_;
    std::deque<int> answers_;
    std::vector<Box> boxes_;
    std::vector<int> dialogsRun_;
    int helpRequests_ = 0;
    int cancelAfter_ = -1;
    int progressWindows_ = 0;
    ui::ProgressUnit progressUnit_ = ui::ProgressUnit::File;  // of the progress window open
    std::vector<std::string> progressLabels_;
    std::deque<std::optional<std::string>> fileAnswers_;
    std::vector<std::string> fileDialogs_;
};

// A message box as one line, "[caption] text", and the boxes a host saw so, for comparing with
// what a test expects.
std::string BoxLine(const std::string& caption, const std::string& text);
std::vector<std::string> BoxLines(const std::vector<ScriptedHost::Box>& boxes);

// What a person does with a control of an open dialog.
void Click(ui::Dialog& dialog, int id);
void Type(ui::Dialog& dialog, int id, const std::string& text);
// The list box's selection becomes exactly these entries (the caret on the last of them).
void SelectItems(ui::Dialog& dialog, int id, const std::vector<int>& indices);
void DoubleClick(ui::Dialog& dialog, int id, int index);
void SelectInCombo(ui::Dialog& dialog, int id, int index);
// The texts of a list box or combo box, in order.
std::vector<std::string> Items(ui::Dialog& dialog, int id);
std::string TextOf(ui::Dialog& dialog, int id);
bool IsEnabled(ui::Dialog& dialog, int id);

}  // namespace test
