#include "ui/qt/button_peer.h"

#include <QFontMetrics>
#include <QMenu>
#include <QStringList>

#include "ui/button.h"
#include "ui/qt/dialog_window.h"
#include "ui/qt/qt_convert.h"

namespace ui::qt {
namespace {

// A button with the several-lines style breaks its text at spaces to fit its width.
QString WrapToWidth(const QString& text, const QFontMetrics& metrics, int width) {
    QStringList lines;
    QString line;
    // Fills each line as far as it goes. If each character took 10 pixels, "Save all files" at
    // width 80 would become "Save all" and "files". A word wider than the button stays whole on
    // its own line, and runs of spaces shrink to one.
    for (const QString& word : text.split(' ', Qt::SkipEmptyParts)) {
        QString candidate = line.isEmpty() ? word : line + ' ' + word;
        if (!line.isEmpty() && metrics.horizontalAdvance(candidate) > width) {
            lines << line;
            line = word;
        } else {
            line = candidate;
        }
    }
    if (!line.isEmpty())
        lines << line;
    return lines.join('\n');
}

void Click(Control& control) {
    if (auto* button = dynamic_cast<Button*>(&control))
        button->UserClick();
}

}  // namespace

ButtonPeer::ButtonPeer(DialogWindow& window, Control& control)
    : ControlPeerBase(window, control), button_(new QPushButton(&window)) {
    // Enter goes to the dialog, which runs its default button: no button takes it itself.
    button_->setAutoDefault(false);
    // A button with a menu opens it when pressed; the click that ends the press comes once the
    // menu has closed, whether an entry was chosen or Escape pressed, and the model sends no
    // command for it.
    QObject::connect(button_, &QPushButton::clicked, Context(), [this] {
        if (!Updating())
            Click(Model());
    });
    SetWidget(button_);
}

void ButtonPeer::ApplyText() {
    QString text = ToQString(Model().Text());
    // Uses the widget's width and font of this moment, so after either changes the text has to be
    // applied again. A button 100 wide wraps at 92.
    if (Model().HasStyle(style::kMultiline)) {
        // The style's frame and margins take a few pixels on each side.
        text = WrapToWidth(text, QFontMetrics(button_->font()), button_->width() - 8);
    }
    button_->setText(text);
}

void ButtonPeer::ApplyStyle() {
    button_->setDefault(Model().HasStyle(style::kDefaultButton));
}

void ButtonPeer::SyncKind() {
    ApplyMenu();
}

void ButtonPeer::Apply(const ChangeEvent& change) {
    if (change.what == Change::Menu)
        ApplyMenu();
}

void ButtonPeer::ApplyMenu() {
    auto* model = dynamic_cast<Button*>(&Model());
    if (!model || model->Menu().empty()) {
        // A QPushButton that has a menu opens it when pressed, so without entries the menu must go
        // for the button to act as a plain one again.
        if (QMenu* old = button_->menu()) {
            button_->setMenu(nullptr);
            delete old;
        }
        return;
    }
    QMenu* menu = button_->menu();
    if (!menu) {
        menu = new QMenu(button_);
        button_->setMenu(menu);
    }
    // The menu is reused. Clearing it deletes the actions it owns together with their connections,
    // so old entries cannot fire.
    menu->clear();
    for (std::size_t i = 0; i < model->Menu().size(); ++i) {
        QAction* action = menu->addAction(ToQString(model->Menu()[i].text));
        // Captured by value, as the choice comes long after the loop. It is a position in the
        // model's menu, so a changed menu must be announced for the numbers to keep matching.
        const int index = static_cast<int>(i);
        QObject::connect(action, &QAction::triggered, Context(), [this, index] {
            if (auto* button = dynamic_cast<Button*>(&Model()))
                button->UserMenuChoice(index);
        });
    }
}

OwnerDrawButtonPeer::OwnerDrawButtonPeer(DialogWindow& window, Control& control)
    : ControlPeerBase(window, control), button_(new OwnerDrawButton(&window)) {
    button_->SetPainter([this](const DrawItemRequest& request) {
        if (auto* button = dynamic_cast<Button*>(&Model()))
            button->DrawItem(request);
    });
    QObject::connect(button_, &QAbstractButton::clicked, Context(), [this] {
        if (!Updating())
            Click(Model());
    });
    SetWidget(button_);
}

OwnerDrawButtonPeer::~OwnerDrawButtonPeer() {
    // The painter holds a pointer to this peer; a repaint after the peer is gone would call
    // through it. The widget must therefore still exist at this point.
    button_->SetPainter(nullptr);
}

void OwnerDrawButtonPeer::ApplyText() {
    // The model paints the caption; the widget keeps it for accessibility and mnemonics.
    button_->setText(ToQString(Model().Text()));
    button_->update();
}

}  // namespace ui::qt
