#include "ui/qt/progress_window.h"

#include <QDialogButtonBox>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

namespace ui::qt {

ProgressWindow::ProgressWindow(const QString& title, int total, ProgressUnit unit, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                          Qt::WindowCloseButtonHint),
      label_(new QLabel(this)),
      bar_(new QProgressBar(this)),
      unit_(unit) {
    setWindowTitle(title);
    bar_->setRange(0, total);
    bar_->setValue(0);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Cancel, this);
    connect(buttons, &QDialogButtonBox::rejected, this, [this] { reject(); });
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(label_);
    layout->addWidget(bar_);
    layout->addWidget(buttons);
    // Wide enough for a long file name without the window changing size at every step.
    label_->setMinimumWidth(label_->fontMetrics().averageCharWidth() * 48);
}

void ProgressWindow::ShowStep(int done, int total, const QString& name) {
    // A wait's bar has no end: it shows that something goes on.
    bar_->setMaximum(unit_ == ProgressUnit::Wait ? 0 : total);
    bar_->setValue(done);
    if (unit_ == ProgressUnit::Wait) {
        label_->setText(name);
        return;
    }
    const QString counted =
        unit_ == ProgressUnit::Step ? QStringLiteral("Step") : QStringLiteral("File");
    label_->setText(
        QStringLiteral("%1 %2 of %3: %4").arg(counted).arg(done + 1).arg(total).arg(name));
}

QString ProgressWindow::Label() const {
    return label_->text();
}

int ProgressWindow::Value() const {
    return bar_->value();
}

void ProgressWindow::reject() {
    // The window stays until the work stops at its next step.
    cancelled_ = true;
}

}  // namespace ui::qt
