/*
 * Shows a dialog's static texts and pictures in QLabels. A text's content and style are read from
 * the model in the Apply overrides, while a picture is loaded once in the constructor and its
 * pixmap then decides the size that Geometry reports.
 */
#include "ui/qt/static_peer.h"

#include <QPixmap>

#include "ui/images.h"
#include "ui/qt/dialog_window.h"
#include "ui/qt/qt_convert.h"

namespace ui::qt {

StaticTextPeer::StaticTextPeer(DialogWindow& window, Control& control)
    : ControlPeerBase(window, control), label_(new QLabel(&window)) {
    // Texts such as "Press <F5> ..." are plain text, never markup.
    label_->setTextFormat(Qt::PlainText);
    label_->setWordWrap(true);
    SetWidget(label_);
}

void StaticTextPeer::ApplyText() {
    label_->setText(WithoutMnemonics(Model().Text()));
}

void StaticTextPeer::ApplyStyle() {
    const Control& c = Model();
    // Centre wins when both styles are set; with neither, the text is left-aligned.
    Qt::Alignment across = c.HasStyle(style::kCenter)  ? Qt::AlignHCenter
                           : c.HasStyle(style::kRight) ? Qt::AlignRight
                                                       : Qt::AlignLeft;
    label_->setAlignment(across | Qt::AlignTop);
    if (c.HasStyle(style::kSunkenText) || c.HasStyle(style::kSunken)) {
        label_->setFrameStyle(QFrame::Panel | QFrame::Sunken);
        label_->setLineWidth(1);
    } else {
        // Cleared explicitly, so that a border set by an earlier call goes away with the style.
        label_->setFrameStyle(QFrame::NoFrame);
    }
}

PicturePeer::PicturePeer(DialogWindow& window, Control& control)
    : ControlPeerBase(window, control), label_(new QLabel(&window)) {
    const ControlTemplate* t = control.Template();
    // Without a template or XPM data the label keeps a null pixmap, and Geometry falls back to the
    // base's rectangle.
    if (const char* const* xpm = t ? XpmImage(t->imageId) : nullptr) {
        label_->setPixmap(QPixmap(xpm));
    }
    SetWidget(label_);
}

QRect PicturePeer::Geometry() const {
    QRect area = ControlPeerBase::Geometry();
    const QPixmap pixmap = label_->pixmap();
    if (pixmap.isNull())
        return area;
    return QRect(area.topLeft(), pixmap.size());
}

}  // namespace ui::qt
