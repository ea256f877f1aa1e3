// The progress window over long work: "File n of m: name" (or "Step n of m: ..."), a bar and
// Cancel; for a wait, its text and a busy bar. The work runs on the one thread and asks between
// its steps whether Cancel was pressed; Escape and the close button press Cancel too.
#pragma once

#include <QDialog>
#include <QString>

#include "ui/progress.h"

class QLabel;
class QProgressBar;

namespace ui::qt {

class ProgressWindow : public QDialog {
  public:
    ProgressWindow(const QString& title, int total, ProgressUnit unit, QWidget* parent);

    // Step `done` (from 0) of `total` on `name` begins.
    void ShowStep(int done, int total, const QString& name);
    bool Cancelled() const { return cancelled_; }
    QString Label() const;
    int Value() const;

  protected:
    void reject() override;

  private:
    QLabel* label_;
    QProgressBar* bar_;
    ProgressUnit unit_;
    bool cancelled_ = false;
};

}  // namespace ui::qt
