// A dialog built from a template. Its controls are models the dialog makes when it opens
// (Create) and drops when it closes (Destroy), so every showing starts afresh, as a new window
// does. A member control takes over the control of its id through Subclass, usually in
// DoDataExchange. Commands and notifications of the controls reach handlers bound to control
// ids; OK, Cancel and the close request have virtual defaults.
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "ui/control.h"
#include "ui/dialog_template.h"

namespace ui {

class DataExchange;

// The command of the standard Help button.
inline constexpr int ID_HELP = 57670;

enum class Key { F1, F5, Enter, Escape, R };
inline constexpr int kCtrl = 1;
inline constexpr int kShift = 2;
inline constexpr int kAlt = 4;

struct Accelerator {
    Key key;
    int modifiers;  // kCtrl | kShift | kAlt
    int command;
};

struct SystemMenuItem {
    int command;  // 0: a separator
    std::string text;
};

class Dialog {
  public:
    explicit Dialog(const DialogTemplate& tmpl);
    virtual ~Dialog();
    Dialog(const Dialog&) = delete;
    Dialog& operator=(const Dialog&) = delete;

    // Runs the dialog modally through the current host; returns the value given to EndDialog.
    int DoModal();
    void EndDialog(int result);

    const DialogTemplate& Template() const { return *template_; }
    bool IsOpen() const { return open_; }
    bool HasEnded() const { return ended_; }
    int Result() const { return result_; }
    const std::string& Caption() const { return caption_; }
    void SetCaption(const std::string& caption);

    // The control of that id while the dialog is open, or nullptr.
    Control* GetControl(int id) const;
    // Makes `member` the control of that id; false when the dialog has no such control.
    bool Subclass(int id, Control& member);
    // Transfers between controls and members: save true reads the controls.
    void UpdateData(bool save);

    // Control input: a button click (or accelerator) and a notification.
    void Command(int id);
    void Notify(int id, Notification code);
    // A key press: accelerators first; Enter runs the default button (or OK), Escape Cancel.
    // Returns true when the key did something.
    bool PressKey(Key key, int modifiers = 0);
    // The title bar's close button.
    void RequestClose() { OnClose(); }
    // An item of the system menu was chosen.
    void SysCommand(int command) { OnSysCommand(command); }

    const std::vector<Accelerator>& Accelerators() const { return accelerators_; }
    void SetAccelerators(std::vector<Accelerator> table) { accelerators_ = std::move(table); }
    const std::vector<SystemMenuItem>& SystemMenu() const { return systemMenu_; }
    // A dialog with a stretch table, one entry per template control in template order, can
    // be resized and maximised, never below its template's size; a host that can remembers
    // its size and place between runs.
    const std::vector<ControlStretch>& Stretch() const { return stretch_; }
    void SetStretch(std::vector<ControlStretch> table) { stretch_ = std::move(table); }
    void AppendSystemMenu(int command, const std::string& text);
    int IconId() const { return iconId_; }
    void SetIcon(int iconId) { iconId_ = iconId; }

    // Suspends or resumes painting of the whole dialog; Invalidate asks for a repaint.
    void SetRedraw(bool on);
    void Invalidate(bool erase = true);

    Control* FocusedControl() const { return focused_; }
    void SetFocusTo(Control* control);

    // Used by hosts, in this order: Create, (host makes its widgets), Initialize, loop, Destroy.
    void Create();
    // Runs OnInitDialog; when it returns true the first enabled, visible control that takes
    // input gets the focus.
    void Initialize();
    void Destroy();
    // Every control in template order.
    std::vector<Control*> Controls() const;
    // Opaque per-dialog data of the host.
    void* HostData() const { return hostData_; }
    void SetHostData(void* data) { hostData_ = data; }

  protected:
    virtual void DoDataExchange(DataExchange& dx) { (void)dx; }
    // By default transfers the members to the controls and returns true.
    virtual bool OnInitDialog();
    // By default reads the controls into the members and ends with IDOK.
    virtual void OnOK();
    virtual void OnCancel();
    // By default the same as Cancel.
    virtual void OnClose();
    virtual void OnSysCommand(int command) { (void)command; }
    // By default asks the host to open the program's manual.
    virtual void OnHelp();

    void OnCommand(int id, std::function<void()> handler);
    void OnNotification(int id, Notification code, std::function<void()> handler);

  private:
    const DialogTemplate* template_;
    std::string caption_;
    bool open_ = false;
    bool ended_ = false;
    int result_ = 0;
    // One slot per template control: the member that subclassed it, or the dialog's own.
    std::vector<Control*> slots_;
    std::vector<std::unique_ptr<Control>> owned_;
    Control* focused_ = nullptr;
    std::map<int, std::function<void()>> commands_;
    std::map<std::pair<int, Notification>, std::function<void()>> notifications_;
    std::vector<Accelerator> accelerators_;
    std::vector<ControlStretch> stretch_;
    std::vector<SystemMenuItem> systemMenu_;
    int iconId_ = 0;
    void* hostData_ = nullptr;
};

// Moves data between a dialog's controls and its members.
class DataExchange {
  public:
    DataExchange(Dialog& dialog, bool save) : dialog_(dialog), save_(save) {}
    bool IsSaving() const { return save_; }
    Dialog& GetDialog() const { return dialog_; }

    // Makes `member` the control of that id (once per showing).
    void Control(int id, ui::Control& member);
    void Text(int id, std::string& value);
    // An edit's text, at most `limit` characters typed (the limit is set when loading).
    void Text(int id, std::string& value, std::size_t limit);

  private:
    Dialog& dialog_;
    bool save_;
};

}  // namespace ui
