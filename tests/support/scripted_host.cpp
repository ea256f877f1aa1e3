/*
 * Stands in for the user interface by answering each request at once from queues the test fills
 * beforehand. RunModal takes the next script, ShowMessageBox the next button and ChooseFileToOpen
 * the next path, each in the order queued, and what was shown is recorded for the test to read. No
 * event loop runs: a modal dialog is created, scripted and destroyed within one call. The free
 * functions at the end act on a dialog's controls by id, so a script can use them on the dialog it
 * is given.
 */
#include "support/scripted_host.h"

#include <gtest/gtest.h>

#include "ui/button.h"
#include "ui/combo_box.h"
#include "ui/edit.h"
#include "ui/list_box.h"

namespace test {

ScriptedHost::ScriptedHost() {
    ui::SetHost(this);
}

// A script left over means an expected dialog never opened, which fails the test here. The current
// host then becomes null, not an earlier one, so hosts can't be nested.
ScriptedHost::~ScriptedHost() {
    EXPECT_TRUE(scripts_.empty()) << scripts_.size() << " dialog script(s) never ran";
    ui::SetHost(nullptr);
}

void ScriptedHost::OnDialog(int templateId, Script script) {
    scripts_.push_back(Pending{templateId, std::move(script)});
}

void ScriptedHost::AnswerBox(int button) {
    answers_.push_back(button);
}

std::string ScriptedHost::Describe() const {
    std::string out = "message boxes shown:\n";
    for (const Box& b : boxes_) {
        out += "  " + BoxLine(b.caption, b.text);
        if (!b.detail.empty())
            out += " (detail: " + b.detail + ")";
        out += "\n";
    }
    return out;
}

void ScriptedHost::Open(ui::Dialog& dialog) {
    dialog.Create();
    dialog.Initialize();
}

void ScriptedHost::Close(ui::Dialog& dialog) {
    if (dialog.IsOpen())
        dialog.Destroy();
}

int ScriptedHost::RunModal(ui::Dialog& dialog) {
    int id = dialog.Template().id;
    dialogsRun_.push_back(id);
    // Only the front script is considered, so dialogs must open in the order they were scripted.
    // On a mismatch the dialog is never created, the caller sees a cancel, and the script stays
    // queued.
    if (scripts_.empty() || scripts_.front().templateId != id) {
        ADD_FAILURE() << "dialog " << id << " opened with no script for it"
                      << "\n"
                      << Describe();
        return ui::IDCANCEL;
    }
    // Taken off the queue before it runs, so that a dialog opened from within this script finds
    // its own script at the front.
    Script script = std::move(scripts_.front().script);
    scripts_.pop_front();
    dialog.Create();
    dialog.Initialize();
    script(dialog);
    if (!dialog.HasEnded()) {
        ADD_FAILURE() << "dialog " << id << " is still open after its script";
        // Ends the dialog so that the caller still gets a result after the failure.
        dialog.EndDialog(ui::IDCANCEL);
    }
    int result = dialog.Result();
    dialog.Destroy();
    return result;
}

// Nothing to stop here: RunModal asks HasEnded once the script returns.
void ScriptedHost::EndModal(ui::Dialog& dialog, int result) {
    (void)dialog, (void)result;
}

// A queued answer is used whatever buttons the box has; the default is Yes for a Yes/No box and OK
// for the others.
int ScriptedHost::ShowMessageBox(const ui::MessageBoxRequest& request) {
    int answer = request.buttons == ui::Buttons::YesNo ? ui::IDYES : ui::IDOK;
    if (!answers_.empty()) {
        answer = answers_.front();
        answers_.pop_front();
    }
    boxes_.push_back(
        Box{request.text, request.caption, request.buttons, request.icon, answer, request.detail});
    return answer;
}

void ScriptedHost::OpenProgress(const std::string& title, int total, ui::ProgressUnit unit) {
    (void)title, (void)total;
    progressUnit_ = unit;
    ++progressWindows_;
}

// done counts from zero, so done 0 of 3 with label "a.mid" is kept as "1/3 a.mid".
void ScriptedHost::UpdateProgress(int done, int total, const std::string& label) {
    // A wait counts nothing.
    progressLabels_.push_back(progressUnit_ == ui::ProgressUnit::Wait
                                  ? label
                                  : std::to_string(done + 1) + "/" + std::to_string(total) + " " +
                                        label);
}

// Counts the labels of all progress windows together, not per window. With 2 the cancel shows
// after the second label, with 0 at once, and the initial -1 never cancels.
bool ScriptedHost::ProgressCancelled() {
    return cancelAfter_ >= 0 && static_cast<int>(progressLabels_.size()) >= cancelAfter_;
}

std::optional<std::string> ScriptedHost::ChooseFileToOpen(const ui::OpenFileRequest& request) {
    fileDialogs_.push_back(request.title);
    if (fileAnswers_.empty())
        return std::nullopt;
    std::optional<std::string> answer = std::move(fileAnswers_.front());
    fileAnswers_.pop_front();
    return answer;
}

namespace {
// Throws for a missing control or one of another type, so a wrong id stops the script with a
// message instead of a null dereference.
template <typename T>
T& Get(ui::Dialog& dialog, int id) {
    ui::Control* c = dialog.GetControl(id);
    if (!c)
        throw std::runtime_error("no control " + std::to_string(id));
    T* t = dynamic_cast<T*>(c);
    if (!t)
        throw std::runtime_error("control " + std::to_string(id) + " is of another kind");
    return *t;
}
}  // namespace

std::string BoxLine(const std::string& caption, const std::string& text) {
    return "[" + caption + "] " + text;
}

std::vector<std::string> BoxLines(const std::vector<ScriptedHost::Box>& boxes) {
    std::vector<std::string> lines;
    for (const ScriptedHost::Box& box : boxes) lines.push_back(BoxLine(box.caption, box.text));
    return lines;
}

void Click(ui::Dialog& dialog, int id) {
    Get<ui::Button>(dialog, id).UserClick();
}

void Type(ui::Dialog& dialog, int id, const std::string& text) {
    Get<ui::Edit>(dialog, id).UserType(text);
}

// The caret goes to the last index given, so {1, 4} puts it on 4; an empty list passes -1.
void SelectItems(ui::Dialog& dialog, int id, const std::vector<int>& indices) {
    Get<ui::ListBox>(dialog, id).UserSelect(indices, indices.empty() ? -1 : indices.back());
}

void DoubleClick(ui::Dialog& dialog, int id, int index) {
    Get<ui::ListBox>(dialog, id).UserDoubleClick(index);
}

void SelectInCombo(ui::Dialog& dialog, int id, int index) {
    Get<ui::ComboBox>(dialog, id).UserSelect(index);
}

// Unlike the actions above, a missing control or one of another kind doesn't throw but gives an
// empty list.
std::vector<std::string> Items(ui::Dialog& dialog, int id) {
    std::vector<std::string> out;
    ui::Control* c = dialog.GetControl(id);
    if (auto* list = dynamic_cast<ui::ListBox*>(c)) {
        for (int i = 0; i < list->Count(); ++i) out.push_back(list->TextAt(i));
    } else if (auto* combo = dynamic_cast<ui::ComboBox*>(c)) {
        for (int i = 0; i < combo->Count(); ++i) out.push_back(combo->TextAt(i));
    }
    return out;
}

std::string TextOf(ui::Dialog& dialog, int id) {
    ui::Control* c = dialog.GetControl(id);
    return c ? c->Text() : std::string();
}

bool IsEnabled(ui::Dialog& dialog, int id) {
    ui::Control* c = dialog.GetControl(id);
    return c && c->IsEnabled();
}

}  // namespace test
