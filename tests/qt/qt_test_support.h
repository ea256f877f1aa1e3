// What the Qt host tests share: one QApplication, a Qt host made current for each test, a
// small dialog of every control kind, and a way to act inside a running modal loop.
#pragma once

#include <gtest/gtest.h>

#include <QApplication>
#include <QDialog>
#include <QListView>
#include <QStringList>
#include <QTreeWidget>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

#include "ui/dialog.h"
#include "ui/qt/control_peer.h"
#include "ui/qt/dialog_window.h"
#include "ui/qt/qt_host.h"

namespace qttest {

// Control ids of the test dialog.
enum : int {
    kEdit = 10,
    kList = 11,
    kCombo = 12,
    kLabel = 13,
    kPicture = 14,
    kTree = 15,
    kDrawn = 16,
    kNested = 17,
};
inline constexpr int kPictureImage = 9001;

// A dialog of one control of each kind.
const ui::DialogTemplate& TestTemplate();

class TestDialog : public ui::Dialog {
  public:
    explicit TestDialog(const ui::DialogTemplate& tmpl = TestTemplate());

    // Runs after the framework's own initialisation.
    std::function<void(TestDialog&)> onInit_;
    // Fills the exchange after the framework's (to subclass controls).
    std::function<void(ui::DataExchange&)> onExchange_;
    std::function<void()> onClose_;
    std::function<void(int)> onSysCommand_;

    void Bind(int id, std::function<void()> handler) { OnCommand(id, std::move(handler)); }
    // Every notification of the controls, in order.
    std::vector<std::pair<int, ui::Notification>> notes_;
    int Count(int id, ui::Notification code) const;

    template <class T>
    T& Get(int id) {
        return dynamic_cast<T&>(*GetControl(id));
    }

  protected:
    bool OnInitDialog() override;
    void DoDataExchange(ui::DataExchange& dx) override;
    void OnClose() override;
    void OnSysCommand(int command) override {
        if (onSysCommand_)
            onSysCommand_(command);
    }
};

class QtHostTest : public ::testing::Test {
  protected:
    void SetUp() override;
    void TearDown() override;

    // Runs the dialog modally; `script` runs once its loop is going and must end it (or start
    // what ends it). A dialog still open after some seconds is ended and the test fails.
    int Run(ui::Dialog& dialog, std::function<void(ui::qt::DialogWindow&)> script);

    ui::qt::QtHost& Host() { return *host_; }
    // Runs `step` once the innermost open dialog is one made from `templateId` and its loop
    // is the one running.
    void WhenOpen(int templateId, std::function<void(ui::Dialog&)> step);
    int urlOpens_ = 0;

  private:
    std::unique_ptr<ui::qt::QtHost> host_;
};

// Runs `step` on the next pass of the innermost event loop (the modal that is about to run).
void Later(std::function<void()> step);
// The widget of control `id` of an open dialog, as a T (nullptr when it is not one).
template <class T>
T* WidgetAs(ui::Dialog& dialog, int id) {
    return qobject_cast<T*>(ui::qt::WidgetOf(*dialog.GetControl(id)));
}
// Lets queued events and zero timers run (layouts, repaints), without waiting for anything.
void Settle();

// Input as the window system delivers it: to the widget's window, so that window modality
// applies (a window blocked by another modal window drops it). QTest's calls on a widget hand
// the event to the widget directly and so bypass modality.
void ClickAsUser(QWidget* widget);
// At `pos` in the widget's own coordinates.
void ClickAsUser(QWidget* widget, QPoint pos, Qt::KeyboardModifiers modifiers = {});
// The key goes to the focus widget of `window`'s window.
void KeyAsUser(QWidget* window, Qt::Key key, Qt::KeyboardModifiers modifiers = {});

// The middle of a row of the list, in its viewport's coordinates.
QPoint RowCenter(const QListView* list, int row);
// Clicks the row as the user does, which also gives the list the focus.
void ClickRow(QListView* list, int row, Qt::KeyboardModifiers modifiers = {});
// The texts of the list's rows, as the view reads them.
QStringList Texts(const QListView* list);

// True when the item's row shows in the tree's view, from where its text begins.
bool ItemInView(const QTreeWidget* tree, const QTreeWidgetItem* item);

// The first visible top-level widget of type T, or nullptr.
template <class T>
T* VisibleWindow() {
    for (QWidget* w : QApplication::topLevelWidgets()) {
        if (auto* t = dynamic_cast<T*>(w); t && t->isVisible())
            return t;
    }
    return nullptr;
}

}  // namespace qttest
