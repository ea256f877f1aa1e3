/*
 * Keeps a Qt drop-down box in step with a ComboBox model, which has the last word. Changes in the
 * model are replayed on the widget's entries and selection. A choice by the user goes to the model
 * first, and the widget is then set to what the model holds. The two sides exchange bare
 * positions, so both must list the same entries in the same order.
 */
#include "ui/qt/combo_box_peer.h"

#include <QFontMetrics>
#include <algorithm>

#include "ui/combo_box.h"
#include "ui/qt/dialog_window.h"
#include "ui/qt/qt_convert.h"

namespace ui::qt {
namespace {
ComboBox* AsCombo(Control& c) {
    return dynamic_cast<ComboBox*>(&c);
}
}  // namespace

ComboBoxPeer::ComboBoxPeer(DialogWindow& window, Control& control)
    : ControlPeerBase(window, control), combo_(new QComboBox(&window)) {
    combo_->setEditable(false);
    combo_->setInsertPolicy(QComboBox::NoInsert);
    // activated comes from the user only, even when the same entry is chosen again.
    QObject::connect(combo_, &QComboBox::activated, Context(), [this](int index) {
        if (Updating())
            return;
        if (ComboBox* model = AsCombo(Model()))
            model->UserSelect(index);
        // The model may refuse (a disabled box): show what it holds.
        UpdateScope scope(*this);
        ApplySelection();
    });
    SetWidget(combo_);
}

QRect ComboBoxPeer::Geometry() const {
    QRect open = ControlPeerBase::Geometry();
    const int height = combo_->sizeHint().height();
    const int row = QFontMetrics(combo_->font()).height() + 2;
    // The control's height covers the opened list, so what the closed box leaves over sets the
    // number of rows: with 100 in all, 22 for the box and 15 a row, 78 / 15 gives 5. At least one
    // row is always shown.
    combo_->setMaxVisibleItems(std::max(1, (open.height() - height) / row));
    return QRect(open.left(), open.top(), open.width(), height);
}

void ComboBoxPeer::SyncKind() {
    FillAll();
}

void ComboBoxPeer::FillAll() {
    ComboBox* model = AsCombo(Model());
    if (!model)
        return;
    QStringList texts;
    for (int i = 0; i < model->Count(); ++i) texts << ToQString(model->TextAt(i));
    combo_->clear();
    combo_->addItems(texts);
    // Has to come last: filling an empty QComboBox makes its first entry current.
    ApplySelection();
}

void ComboBoxPeer::ApplySelection() {
    ComboBox* model = AsCombo(Model());
    if (!model)
        return;
    // QComboBox makes a first entry current by itself; the model says what is selected.
    if (combo_->currentIndex() != model->CurrentSelection()) {
        // An index of -1 leaves the box showing no entry. Setting it from code does not emit
        // activated, so this does not come back as a user's choice.
        combo_->setCurrentIndex(model->CurrentSelection());
    }
}

void ComboBoxPeer::Apply(const ChangeEvent& change) {
    ComboBox* model = AsCombo(Model());
    if (!model)
        return;
    switch (change.what) {
        case Change::ItemsReset:
            FillAll();
            break;
        case Change::ItemInserted:
            // The model already holds the new entry when the event arrives, so its text is read
            // from there.
            if (change.index >= 0 && change.index < model->Count()) {
                combo_->insertItem(change.index, ToQString(model->TextAt(change.index)));
            }
            ApplySelection();
            break;
        case Change::ItemRemoved:
            combo_->removeItem(change.index);
            // Qt picks another current entry when the current one is removed, so the model's
            // selection is put back.
            ApplySelection();
            break;
        case Change::Selection:
            ApplySelection();
            break;
        default:
            break;
    }
}

}  // namespace ui::qt
