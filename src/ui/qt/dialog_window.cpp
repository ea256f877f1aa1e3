#include "ui/qt/dialog_window.h"

#include <QApplication>
#include <QCloseEvent>
#include <QContextMenuEvent>
#include <QEventLoop>
#include <QFontMetricsF>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QPixmap>
#include <QPushButton>
#include <QResizeEvent>
#include <QScreen>
#include <QShortcut>
#include <QStyle>
#include <QWindow>
#include <algorithm>
#include <cmath>

#include "ui/button.h"
#include "ui/images.h"
#include "ui/qt/button_peer.h"
#include "ui/qt/combo_box_peer.h"
#include "ui/qt/edit_peer.h"
#include "ui/qt/list_box_peer.h"
#include "ui/qt/qt_convert.h"
#include "ui/qt/qt_host.h"
#include "ui/qt/static_peer.h"
#include "ui/qt/tree_view_peer.h"

namespace ui::qt {
namespace {

// A window shown in the task bar, over no other, is the program's main window: to the window
// manager a normal top-level window, neither a dialog nor modal.
bool IsMainWindow(const Dialog& dialog, const QWidget* parent) {
    return (dialog.Template().style & dialog_style::kInTaskbar) && !parent;
}

Qt::WindowFlags FlagsFor(const Dialog& dialog, QWidget* parent) {
    const DialogTemplate& t = dialog.Template();
    Qt::WindowFlags flags = IsMainWindow(dialog, parent) ? Qt::Window : Qt::Dialog;
    flags |= Qt::CustomizeWindowHint | Qt::WindowTitleHint;
    if (t.style & dialog_style::kSystemMenu) {
        flags |= Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint;
    }
    if (t.style & dialog_style::kMinimizeBox)
        flags |= Qt::WindowMinimizeButtonHint;
    if (!dialog.Stretch().empty())
        flags |= Qt::WindowMaximizeButtonHint;
    return flags;
}

std::unique_ptr<ControlPeerBase> MakePeer(DialogWindow& window, Control& control) {
    switch (control.Kind()) {
        case ControlKind::PushButton:
            return std::make_unique<ButtonPeer>(window, control);
        case ControlKind::OwnerDrawButton:
            return std::make_unique<OwnerDrawButtonPeer>(window, control);
        case ControlKind::Edit:
            return std::make_unique<EditPeer>(window, control);
        case ControlKind::ListBox:
            return std::make_unique<ListBoxPeer>(window, control);
        case ControlKind::ComboBox:
            return std::make_unique<ComboBoxPeer>(window, control);
        case ControlKind::Static:
            return std::make_unique<StaticTextPeer>(window, control);
        case ControlKind::Picture:
            return std::make_unique<PicturePeer>(window, control);
        case ControlKind::TreeView:
            return std::make_unique<TreeViewPeer>(window, control);
    }
    // Reached for a kind that has no case above; BuildControls then leaves the control without a
    // peer.
    return nullptr;
}

int QtKey(Key key) {
    switch (key) {
        case Key::F1:
            return Qt::Key_F1;
        case Key::F5:
            return Qt::Key_F5;
        case Key::Enter:
            return Qt::Key_Return;
        case Key::Escape:
            return Qt::Key_Escape;
        case Key::R:
            return Qt::Key_R;
    }
    return 0;
}

QKeyCombination QtKeys(Key key, int modifiers) {
    Qt::KeyboardModifiers mods;
    if (modifiers & kCtrl)
        mods |= Qt::ControlModifier;
    if (modifiers & kShift)
        mods |= Qt::ShiftModifier;
    if (modifiers & kAlt)
        mods |= Qt::AltModifier;
    return QKeyCombination(mods, static_cast<Qt::Key>(QtKey(key)));
}

int ModelModifiers(Qt::KeyboardModifiers mods) {
    return (mods & Qt::ControlModifier ? kCtrl : 0) | (mods & Qt::ShiftModifier ? kShift : 0) |
           (mods & Qt::AltModifier ? kAlt : 0);
}

}  // namespace

DialogWindow::DialogWindow(QtHost& host, Dialog& dialog, QWidget* parent)
    : QDialog(parent, FlagsFor(dialog, parent)),
      host_(host),
      dialog_(dialog),
      font_(ToQFont(dialog.Template().font)),
      units_(font_) {
    setFont(font_);
    // Nothing lies under the main window for it to block; the dialogs over it block it.
    setModal(!IsMainWindow(dialog, parent));
    const QSize templateSize(units_.X(dialog.Template().width), units_.Y(dialog.Template().height));
    if (dialog.Stretch().empty()) {
        setFixedSize(templateSize);
    } else {
        setMinimumSize(templateSize);
        resize(templateSize);
    }
    ShowFrame();
    focusConnection_ = connect(qApp, &QApplication::focusChanged, this,
                               [this](QWidget*, QWidget* now) { FocusMoved(now); });
}

DialogWindow::~DialogWindow() {
    // Widgets outlive their peers by a moment; nothing they do then reaches the dialog.
    disconnect(focusConnection_);
    // Each peer's context object goes with it, and that ends the connections made through it.
    peers_.clear();
}

void DialogWindow::BuildControls() {
    for (Control* control : dialog_.Controls()) {
        std::unique_ptr<ControlPeerBase> peer = MakePeer(*this, *control);
        if (!peer)
            continue;
        // The control gets a plain pointer; peers_ keeps the ownership and must hold the peer for
        // as long as the control may notify it.
        control->SetPeer(peer.get());
        peer->Sync();
        peers_.push_back(std::move(peer));
    }
}

void DialogWindow::Initialized() {
    ShowFrame();
    AddShortcuts();
    FitTexts();
    FitCaption();
    Place();
}

void DialogWindow::FitCaption() {
    // A window that can grow can be made wide enough by the user.
    if (!dialog_.Stretch().empty())
        return;
    // The window manager draws the caption, in a bold face of about the application's font,
    // beside the window's icon and up to three buttons, each about as wide as the bar is high.
    QFont title = QApplication::font();
    title.setBold(true);
    const int furniture = 5 * style()->pixelMetric(QStyle::PM_TitleBarHeight, nullptr, this);
    const int needed =
        static_cast<int>(std::ceil(QFontMetricsF(title).horizontalAdvance(windowTitle()))) +
        furniture;
    const int extra = needed - width();
    if (extra <= 0)
        return;
    // The controls stay centred in the wider window.
    for (const auto& peer : peers_) {
        QWidget* widget = peer->Widget();
        widget->move(widget->x() + extra / 2, widget->y());
    }
    setFixedSize(width() + extra, height());
}

void DialogWindow::FitTexts() {
    if (!(dialog_.Template().style & dialog_style::kFitText))
        return;
    // How much the widest shortfall is, and where the texts end before widening.
    int extra = 0;
    int textsEnd = width();
    std::vector<QLabel*> labels;
    for (const auto& peer : peers_) {
        auto* label = qobject_cast<QLabel*>(peer->Widget());
        if (peer->Model().Kind() != ControlKind::Static || !label)
            continue;
        labels.push_back(label);
        // One line, never broken: the text is laid out in fractions of a pixel, so the width
        // it needs is the fractional advance rounded up, and a pixel more for the last glyph's
        // overhang.
        label->setWordWrap(false);
        const int margins = 2 * (label->margin() + label->frameWidth());
        const int needed = static_cast<int>(
            std::ceil(QFontMetricsF(label->font()).horizontalAdvance(label->text())));
        extra = std::max(extra, needed + 1 + margins - label->width());
        textsEnd = std::min(textsEnd, label->geometry().right() + 1);
    }
    if (extra <= 0)
        return;
    for (const auto& peer : peers_) {
        QWidget* widget = peer->Widget();
        if (std::find(labels.begin(), labels.end(), widget) != labels.end()) {
            widget->resize(widget->width() + extra, widget->height());
        } else if (widget->x() >= textsEnd) {
            widget->move(widget->x() + extra, widget->y());
        }
    }
    setFixedSize(width() + extra, height());
}

void DialogWindow::ShowFrame() {
    setWindowTitle(ToQString(dialog_.Caption()));
    // Without an image for the id the window keeps the icon it had.
    if (const char* const* xpm = XpmImage(dialog_.IconId()))
        setWindowIcon(QIcon(QPixmap(xpm)));
}

void DialogWindow::AddShortcuts() {
    bool helpKey = false;
    for (const Accelerator& a : dialog_.Accelerators()) {
        // Only a plain F1 counts, not Ctrl+F1. If the dialog has its own, a second shortcut on the
        // same key would be ambiguous to Qt and neither would be activated.
        helpKey = helpKey || (a.key == Key::F1 && a.modifiers == 0);
        auto* shortcut = new QShortcut(QKeySequence(QtKeys(a.key, a.modifiers)), this);
        // Copied, because the lambda outlives the loop's reference.
        const int command = a.command;
        connect(shortcut, &QShortcut::activated, this,
                [this, command] { dialog_.Command(command); });
    }
    if (!helpKey) {
        auto* help = new QShortcut(QKeySequence(Qt::Key_F1), this);
        connect(help, &QShortcut::activated, this, [this] { dialog_.Command(ID_HELP); });
    }
    // The system menu from the keyboard, on Alt+Space.
    auto* menu = new QShortcut(QKeySequence(Qt::ALT | Qt::Key_Space), this);
    connect(menu, &QShortcut::activated, this,
            [this] { ShowSystemMenu(mapToGlobal(QPoint(0, 0))); });
}

void DialogWindow::Place() {
    // A window that can grow opens as it was left, within the screen's room.
    if (!dialog_.Stretch().empty()) {
        const QByteArray saved = host_.SavedGeometry(dialog_.Template().id);
        if (!saved.isEmpty() && RestoreWithinScreen(saved))
            return;
    }
    if (!(dialog_.Template().style & dialog_style::kCentered))
        return;
    QScreen* screen = parentWidget() ? parentWidget()->screen() : QGuiApplication::primaryScreen();
    if (!screen)
        return;
    move(screen->availableGeometry().center() - QPoint(width() / 2, height() / 2));
}

bool DialogWindow::RestoreWithinScreen(const QByteArray& saved) {
    // Read through a stand-in that is never shown, so that this window never takes the saved
    // size before it is fitted, not even for a moment.
    QWidget stored;
    if (!stored.restoreGeometry(saved))
        return false;
    constexpr Qt::WindowStates kFilling = Qt::WindowMaximized | Qt::WindowFullScreen;
    const Qt::WindowStates filling = stored.windowState() & kFilling;
    QRect rect = filling ? stored.normalGeometry() : stored.geometry();
    QScreen* screen = QGuiApplication::screenAt(rect.center());
    if (!screen)
        screen = parentWidget() ? parentWidget()->screen() : QGuiApplication::primaryScreen();
    if (screen) {
        // A saved size larger than the screen, or a place off it, is no size the window was
        // ever shown at (the file that holds it is the user's to edit, and screens change):
        // the window would take memory for pixels nobody sees, and its controls would lie out
        // of reach. The frame fits in too: where the window system tells it only once the
        // window is shown, room is left for a title bar.
        create();
        QMargins frame = windowHandle() ? windowHandle()->frameMargins() : QMargins();
        if (frame.isNull())
            frame.setTop(style()->pixelMetric(QStyle::PM_TitleBarHeight, nullptr, this));
        const QRect area = screen->availableGeometry().marginsRemoved(frame);
        rect.setSize(rect.size().boundedTo(area.size()).expandedTo(minimumSize()));
        rect.moveTo(std::clamp(rect.x(), area.left(),
                               std::max(area.left(), area.right() + 1 - rect.width())),
                    std::clamp(rect.y(), area.top(),
                               std::max(area.top(), area.bottom() + 1 - rect.height())));
    }
    setGeometry(rect);
    // A window left maximised comes back so; the size it returns to is the one fitted above.
    if (filling)
        setWindowState(windowState() | filling);
    return true;
}

int DialogWindow::Run() {
    if (dialog_.HasEnded())
        return dialog_.Result();
    if (isModal())
        return exec();
    // QDialog::exec would make the window modal: the main window runs a loop of its own, which
    // ends as exec's does, when the dialog is done or the application quits.
    QEventLoop loop;
    connect(this, &QDialog::finished, &loop, &QEventLoop::quit);
    show();
    loop.exec(QEventLoop::DialogExec);
    return result();
}

void DialogWindow::End(int result) {
    // Set before done(), so that a close event from here on is accepted and reject and accept no
    // longer send commands to the dialog.
    ending_ = true;
    done(result);
}

void DialogWindow::ShowSystemMenu(const QPoint& globalPos) {
    if (dialog_.SystemMenu().empty())
        return;
    QMenu menu(this);
    for (const SystemMenuItem& item : dialog_.SystemMenu()) {
        // Command 0 marks a separator.
        if (item.command == 0) {
            menu.addSeparator();
        } else {
            menu.addAction(ToQString(item.text))->setData(item.command);
        }
    }
    // exec returns null when the menu is dismissed, and then no command is sent.
    if (QAction* chosen = menu.exec(globalPos))
        dialog_.SysCommand(chosen->data().toInt());
}

void DialogWindow::keyPressEvent(QKeyEvent* event) {
    const int mods = ModelModifiers(event->modifiers());
    switch (event->key()) {
        case Qt::Key_Return:
        case Qt::Key_Enter:
            // On a focused push button Enter presses that button, the one the user is on (one
            // with a menu opens it, as Space does); elsewhere the dialog runs its default button.
            if (Button* focused = mods == 0 ? FocusedButton() : nullptr) {
                auto* widget = qobject_cast<QPushButton*>(focusWidget());
                if (!focused->Menu().empty() && widget) {
                    widget->showMenu();
                } else {
                    focused->UserClick();
                }
                return event->accept();
            }
            if (dialog_.PressKey(Key::Enter, mods))
                return event->accept();
            break;
        case Qt::Key_Escape:
            if (dialog_.PressKey(Key::Escape, mods))
                return event->accept();
            break;
        default:
            break;
    }
    // Not QDialog's handling: it would end the dialog behind the model's back.
    // NOLINTNEXTLINE(bugprone-parent-virtual-call)
    QWidget::keyPressEvent(event);
}

void DialogWindow::closeEvent(QCloseEvent* event) {
    // Once the end is settled the window may simply close; asking the dialog again would start a
    // second round.
    if (ending_ || !dialog_.IsOpen() || dialog_.HasEnded())
        return event->accept();
    // The dialog decides; it ends itself through EndDialog when it agrees.
    event->ignore();
    dialog_.RequestClose();
}

void DialogWindow::resizeEvent(QResizeEvent* event) {
    QDialog::resizeEvent(event);
    const std::vector<ControlStretch>& stretch = dialog_.Stretch();
    if (stretch.empty())
        return;
    // A 400 by 300 template shown at 500 by 300 leaves 100 by 0 extra. Negative differences are
    // raised to 0, so controls never shrink below their template size.
    const QSize extra = (size() - minimumSize()).expandedTo(QSize(0, 0));
    const std::vector<Control*> controls = dialog_.Controls();
    // Entries pair with controls by position, so the stretch list must follow the order of
    // Controls(). Controls past its end, and those without a peer, stay put.
    for (std::size_t i = 0; i < controls.size() && i < stretch.size(); ++i) {
        if (auto* peer = dynamic_cast<ControlPeerBase*>(controls[i]->Peer()))
            peer->Stretch(stretch[i], extra);
    }
}

void DialogWindow::contextMenuEvent(QContextMenuEvent* event) {
    // Linux window managers do not show a program's system menu; the window's background
    // offers its items instead.
    if (dialog_.SystemMenu().empty())
        return QDialog::contextMenuEvent(event);
    ShowSystemMenu(event->globalPos());
    event->accept();
}

void DialogWindow::setVisible(bool visible) {
    if (!visible || shown_)
        return QDialog::setVisible(visible);
    shown_ = true;
    showing_ = true;
    QDialog::setVisible(true);
    showing_ = false;
    // The control that has the focus shows it from the start, as after a Tab: the styles draw
    // the focus only once the keyboard has moved it, and a dialog is worked from the keyboard.
    // (Showing the window clears the flag: it is set after.)
    setAttribute(Qt::WA_KeyboardFocusChange);
    // Now the widgets have their final size: state that needs it goes in.
    for (const auto& peer : peers_) peer->Shown();
    host_.WindowShown(*this);
}

void DialogWindow::reject() {
    if (!ending_)
        dialog_.Command(IDCANCEL);
}

void DialogWindow::accept() {
    if (!ending_)
        dialog_.Command(IDOK);
}

Button* DialogWindow::FocusedButton() const {
    // Null when nothing in the window has had focus; the search then finds no button and Enter
    // goes to the dialog.
    QWidget* focus = focusWidget();
    for (const auto& peer : peers_) {
        if (peer->Widget() != focus)
            continue;
        const ControlKind kind = peer->Model().Kind();
        if (kind != ControlKind::PushButton && kind != ControlKind::OwnerDrawButton)
            return nullptr;
        return dynamic_cast<Button*>(&peer->Model());
    }
    return nullptr;
}

void DialogWindow::FocusMoved(QWidget* now) {
    // now is null when the application loses focus; the model then keeps its focused control,
    // ready for the user's return.
    if (!now || now->window() != this || !dialog_.IsOpen())
        return;
    for (const auto& peer : peers_) {
        QWidget* widget = peer->Widget();
        // The focus may sit on a child inside a peer's widget, and still counts as that control's.
        if (widget == now || widget->isAncestorOf(now)) {
            Control* control = &peer->Model();
            // This check ends the circle: a Focus change makes OnModelChange set Qt's focus, which
            // leads back here.
            if (dialog_.FocusedControl() != control)
                dialog_.SetFocusTo(control);
            return;
        }
    }
}

DialogWindow* WindowOf(const Dialog& dialog) {
    // The cast is unchecked, so HostData has to be null or the dialog's own DialogWindow.
    return static_cast<DialogWindow*>(dialog.HostData());
}

}  // namespace ui::qt
