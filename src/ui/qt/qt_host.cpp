#include "ui/qt/qt_host.h"

#include <fcntl.h>
#include <unistd.h>

#include <QApplication>
#include <QDesktopServices>
#include <QFileInfo>
#include <QFontMetrics>
#include <QMessageBox>
#include <QPalette>
#include <QPushButton>
#include <QScreen>
#include <QSettings>
#include <QStandardPaths>
#include <QStyle>
#include <QTextBrowser>
#include <QTextDocument>
#include <QTimer>
#include <algorithm>
#include <array>
#include <functional>
#include <memory>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

#include "ui/dialog.h"
#include "ui/qt/control_peer.h"
#include "ui/qt/dialog_window.h"
#include "ui/qt/progress_window.h"
#include "ui/qt/qt_convert.h"

namespace ui::qt {
namespace {

QMessageBox::Icon QtIcon(Icon icon) {
    switch (icon) {
        case Icon::None:
            return QMessageBox::NoIcon;
        case Icon::Warning:
            return QMessageBox::Warning;
        case Icon::Error:
            return QMessageBox::Critical;
        case Icon::Information:
            return QMessageBox::Information;
        case Icon::Question:
            return QMessageBox::Question;
    }
    // Reached by a value that has no case above.
    return QMessageBox::NoIcon;
}

constexpr int kProgressDelayMs = 300;

}  // namespace

// Counting by scope lowers the count on every way out of RunModal and ShowMessageBox. Whether an
// object counts is fixed when it is built: the dialog that starts the work was open before it, so
// it adds 0 and later takes away 0, even though a progress window has come up in between.
class QtHost::OpenOverWork {
  public:
    explicit OpenOverWork(QtHost& host) : host_(host), counted_(host.progress_ != nullptr) {
        host_.openOverWork_ += counted_;
    }
    ~OpenOverWork() { host_.openOverWork_ -= counted_; }
    OpenOverWork(const OpenOverWork&) = delete;
    OpenOverWork& operator=(const OpenOverWork&) = delete;

  private:
    QtHost& host_;
    bool counted_;
};

QtHost::QtHost()
    : openUrl_([](const QUrl& url) { return QDesktopServices::openUrl(url); }),
      screenshotPath_(qEnvironmentVariable("SORVANE_SCREENSHOT")),
      screenshotMaximized_(qEnvironmentVariable("SORVANE_SCREENSHOT_MAXIMIZED") == "1") {
    // The program's loop is its main dialog's: a message box closing before that dialog is on
    // screen must not end the application.
    QApplication::setQuitOnLastWindowClosed(false);
}

QtHost::~QtHost() {
    while (!watches_.empty()) DropWatch(watches_.begin());
    delete helpWindow_.data();
}

void QtHost::Later(const Dialog& owner, const std::function<void()>& run) {
    // The dialog's window is the timer's context: the call goes with the window.
    DialogWindow* window = WindowOf(owner);
    if (!window)
        return;
    QTimer::singleShot(0, window, [this, window, run] {
        if (UnderWork(window)) {
            held_.push_back({0, window, run});
        } else {
            run();
        }
    });
}

int QtHost::WatchReadable(int fd, const std::function<void()>& ready) {
    const int own = fd >= 0 ? ::fcntl(fd, F_DUPFD_CLOEXEC, 0) : -1;
    if (own < 0)
        return 0;
    const int id = ++lastWatch_;
    auto* notifier = new QSocketNotifier(own, QSocketNotifier::Read);
    QObject::connect(notifier, &QSocketNotifier::activated, notifier, [this, id, notifier] {
        auto watch = watches_.find(id);
        if (watch == watches_.end())
            return;
        // Once: the watch is gone before `ready` runs, which may watch anew.
        std::function<void()> ready = std::move(watch->second.ready);
        firing_ = notifier;
        DropWatch(watch);
        firing_ = nullptr;
        if (progress_) {
            held_.push_back({id, nullptr, std::move(ready)});
        } else {
            ready();
        }
    });
    watches_[id] = Watch{own, notifier, ready};
    return id;
}

void QtHost::CancelWatch(int id) {
    if (auto watch = watches_.find(id); watch != watches_.end())
        DropWatch(watch);
    std::erase_if(held_, [id](const HeldCall& call) { return call.watch == id; });
}

void QtHost::DropWatch(std::map<int, Watch>::iterator watch) {
    // The notifier whose signal runs now goes once that has returned; any other goes at once,
    // since no loop may turn again (the main dialog going while a song plays).
    QSocketNotifier* notifier = watch->second.notifier;
    notifier->setEnabled(false);
    if (notifier == firing_) {
        notifier->deleteLater();
    } else {
        delete notifier;
    }
    ::close(watch->second.fd);
    watches_.erase(watch);
}

void QtHost::OpenProgress(const std::string& title, int total, ProgressUnit unit) {
    progress_ = std::make_unique<ProgressWindow>(ToQString(title), total, unit, ActiveWindow());
    windowsUnderWork_ = windows_.size();
    progress_->setWindowModality(Qt::WindowModal);
    progressDue_ = false;
    QTimer::singleShot(kProgressDelayMs, Qt::PreciseTimer, progress_.get(), [this] {
        progressDue_ = true;
        ShowProgressWhenDue();
    });
}

// Called both when the delay ends and at each step, because either condition can be the last one
// met. If the delay ends while a dialog is open, only the flag is set and a later step shows the
// window.
void QtHost::ShowProgressWhenDue() {
    if (progress_ && progressDue_ && openOverWork_ == 0 && !progress_->isVisible())
        progress_->show();
}

void QtHost::UpdateProgress(int done, int total, const std::string& label) {
    if (!progress_)
        return;
    // The text is set before the window can appear, so it first comes up with the current step in
    // it.
    progress_->ShowStep(done, total, ToQString(label));
    ShowProgressWhenDue();
    // The work runs on this one thread: letting the queued events through keeps the windows
    // painted and lets the Cancel button be pressed.
    QApplication::processEvents();
}

bool QtHost::ProgressCancelled() {
    if (!progress_)
        return false;
    // Events go first so that a click on Cancel still waiting in the queue counts in this answer.
    QApplication::processEvents();
    return progress_->Cancelled();
}

void QtHost::CloseProgress() {
    progress_.reset();
    if (!held_.empty())
        QTimer::singleShot(0, &heldContext_, [this] { RunHeld(); });
}

bool QtHost::UnderWork(const DialogWindow* window) const {
    if (!progress_)
        return false;
    const auto open = std::find(windows_.begin(), windows_.end(), window);
    return open != windows_.end() &&
           static_cast<std::size_t>(open - windows_.begin()) < windowsUnderWork_;
}

void QtHost::RunHeld() {
    // A call may start work of its own: the calls after it wait for that work to end too.
    while (!progress_ && !held_.empty()) {
        HeldCall call = std::move(held_.front());
        held_.erase(held_.begin());
        // A Later whose dialog has closed meanwhile is dropped with it.
        if (call.watch == 0 && !call.window)
            continue;
        call.run();
    }
}

// Only the window that the progress window covers is replaced. A dialog opened from another dialog
// nested above the work keeps that dialog as its parent, and a progress window not yet on screen
// blocks nothing.
QWidget* QtHost::ParentForNew(QWidget* wanted) const {
    if (progress_ && progress_->isVisible() && wanted == progress_->parentWidget())
        return progress_.get();
    return wanted;
}

DialogWindow* QtHost::ActiveWindow() const {
    return windows_.empty() ? nullptr : windows_.back();
}

int QtHost::RunModal(Dialog& dialog) {
    OpenOverWork open(*this);
    dialog.Create();
    auto window = std::make_unique<DialogWindow>(*this, dialog, ParentForNew(ActiveWindow()));
    dialog.SetHostData(window.get());
    windows_.push_back(window.get());
    window->BuildControls();
    dialog.Initialize();
    window->Initialized();
    if (!screenshotPath_.isEmpty() && screenshotMaximized_ && windows_.size() == 1 &&
        !dialog.Stretch().empty()) {
        // The whole screen, as a window manager maximises it; a bare X server has none.
        if (QScreen* screen = window->screen())
            window->setGeometry(screen->availableGeometry());
        window->setWindowState(Qt::WindowMaximized);
    }
    window->Run();
    // What is saved is what the user saw: a window that never showed keeps what it had.
    if (!dialog.Stretch().empty() && window->Shown())
        SaveGeometry(dialog.Template().id, window->saveGeometry());
    // The loop can also end without the dialog (the application is quitting): Cancel then.
    if (!dialog.HasEnded())
        dialog.EndDialog(IDCANCEL);
    const int result = dialog.Result();
    windows_.erase(std::find(windows_.begin(), windows_.end(), window.get()));
    dialog.Destroy();
    dialog.SetHostData(nullptr);
    window.reset();
    return result;
}

void QtHost::EndModal(Dialog& dialog, int result) {
    if (DialogWindow* window = WindowOf(dialog))
        window->End(result);
}

int QtHost::ShowMessageBox(const MessageBoxRequest& request) {
    QWidget* parent = request.owner ? WindowOf(*request.owner) : nullptr;
    if (!parent)
        parent = ActiveWindow();
    OpenOverWork open(*this);
    QMessageBox box(ParentForNew(parent));
    box.setWindowTitle(ToQString(request.caption));
    box.setTextFormat(Qt::PlainText);
    box.setText(ToQString(request.text));
    // The system's reason goes under the message. The informative text has no plain-text
    // setting of its own, so it is given as the rich text of the plain reason.
    if (!request.detail.empty())
        box.setInformativeText(Qt::convertFromPlainText(ToQString(request.detail)));
    box.setIcon(QtIcon(request.icon));
    // The first button is the default one, so Enter answers OK or Yes.
    QPushButton* first = nullptr;
    if (request.buttons == Buttons::YesNo) {
        first = box.addButton(QMessageBox::Yes);
        box.addButton(QMessageBox::No);
    } else {
        first = box.addButton(QMessageBox::Ok);
        box.setEscapeButton(first);
    }
    box.setDefaultButton(first);
    box.exec();
    // With a single button every way of closing the box gives IDOK. With two, anything but Yes,
    // Escape included, gives IDNO.
    if (request.buttons == Buttons::Ok)
        return IDOK;
    return box.clickedButton() == first ? IDYES : IDNO;
}

void QtHost::SetRedraw(Dialog& dialog, bool on) {
    if (DialogWindow* window = WindowOf(dialog))
        window->setUpdatesEnabled(on);
}

void QtHost::Invalidate(Dialog& dialog, bool erase) {
    (void)erase;
    if (DialogWindow* window = WindowOf(dialog)) {
        // The caption is the one piece of the dialog's own state a window shows.
        window->ShowFrame();
        window->update();
    }
}

// Qt keeps override cursors on a stack, so calls must pair up: two with true and one with false
// leave the wait cursor showing.
void QtHost::SetWaitCursor(bool on) {
    if (on) {
        QApplication::setOverrideCursor(Qt::WaitCursor);
    } else {
        QApplication::restoreOverrideCursor();
    }
}

// The built-in window is the fallback when no manual is found, no opener is set or the opener
// returns false.
void QtHost::ShowHelp() {
    const QString path = ToQString(ManualPath());
    if (!path.isEmpty() && openUrl_ && openUrl_(QUrl::fromLocalFile(path)))
        return;
    ShowManualWindow(path);
}

// One window serves all calls while it is open. Closing deletes it, the QPointer becomes null and
// the next call builds a new one.
void QtHost::ShowManualWindow(const QString& path) {
    if (!helpWindow_) {
        // A child window of the open dialog, so that the dialog's modality does not lock it.
        helpWindow_ = new QTextBrowser(ActiveWindow());
        // A widget with a parent would otherwise be embedded in the dialog; this flag makes it a
        // window of its own and keeps the parent.
        helpWindow_->setWindowFlags(Qt::Window);
        helpWindow_->setAttribute(Qt::WA_DeleteOnClose);
        helpWindow_->setOpenExternalLinks(true);
        helpWindow_->resize(560, 420);
    }
    helpWindow_->setWindowTitle(ToQString(AppTitle().empty() ? "Help" : AppTitle() + " Help"));
    if (path.isEmpty()) {
        helpWindow_->setPlainText(QStringLiteral("The manual (manual.html) was not found."));
    } else {
        helpWindow_->setSource(QUrl::fromLocalFile(path));
    }
    helpWindow_->show();
    helpWindow_->raise();
}

namespace {
// The font of a control's entries, and the margins an item view draws its text inside: the
// focus frame's margin on both sides.
struct EntryFont {
    QFont font;
    int margins = 0;
};
EntryFont EntryFontOf(const Control& control) {
    QWidget* widget = WidgetOf(control);
    QStyle* style = widget ? widget->style() : QApplication::style();
    const int margin = style->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, widget) + 1;
    return {widget ? widget->font() : QApplication::font(), 2 * margin};
}

// The advances of single characters in one font, each measured once.
class CharacterAdvances {
  public:
    explicit CharacterAdvances(const QFont& font) : metrics_(font) { latin1_.fill(-1); }

    // The sum of the advances of the text's characters (a surrogate pair is one).
    qreal Sum(const QString& text) {
        qreal sum = 0;
        for (qsizetype i = 0; i < text.size(); ++i) {
            const char32_t c = text[i].unicode();
            if (QChar::isHighSurrogate(c) && i + 1 < text.size() && text[i + 1].isLowSurrogate()) {
                sum += Advance(QChar::surrogateToUcs4(text[i], text[i + 1]));
                ++i;
            } else {
                sum += Advance(c);
            }
        }
        return sum;
    }

  private:
    qreal Advance(char32_t c) {
        qreal* known = c < latin1_.size() ? &latin1_[c] : &others_.try_emplace(c, -1).first->second;
        if (*known < 0)
            *known = metrics_.horizontalAdvance(QString::fromUcs4(&c, 1));
        return *known;
    }

    QFontMetricsF metrics_;
    std::array<qreal, 256> latin1_;
    std::unordered_map<char32_t, qreal> others_;
};
}  // namespace

int QtHost::TextWidth(const Control& control, const std::string& text) {
    const EntryFont entry = EntryFontOf(control);
    return QFontMetrics(entry.font).horizontalAdvance(ToQString(text)) + entry.margins;
}

int QtHost::WidestTextWidth(const Control& control, const std::vector<const std::string*>& texts) {
    if (texts.empty())
        return 0;
    // Shaping a text to measure it takes microseconds, far longer than listing a name, so each
    // text is first estimated as the sum of its characters' advances. This assumes shaping
    // narrows a text (kerning, ligatures) far more than it widens it: a text whose estimate
    // falls short of the widest measured one by more than an average character is taken not to
    // be the widest, and only the others are measured whole, from the largest estimate down.
    // Where the font's digits share one advance, texts that differ only in their digits are
    // taken to be equally wide and one of them is measured: "Track 1.mid" .. "Track 99999.mid"
    // would otherwise nearly all be shaped.
    const EntryFont entry = EntryFontOf(control);
    const QFontMetrics metrics(entry.font);
    const qreal widening = metrics.averageCharWidth();
    CharacterAdvances advances(entry.font);
    const bool digitsShareAdvance =
        advances.Sum(QStringLiteral("0123456789")) == 10 * advances.Sum(QStringLiteral("0"));
    std::vector<std::pair<qreal, std::size_t>> estimates;
    estimates.reserve(texts.size());
    for (std::size_t i = 0; i < texts.size(); ++i)
        estimates.emplace_back(advances.Sum(ToQString(*texts[i])), i);
    // The texts measured so far, their digits made "0" where those share one advance.
    std::unordered_set<std::string> measured;
    int widest = 0;
    auto measure = [&](std::size_t i) {
        std::string shape = *texts[i];
        if (digitsShareAdvance)
            std::replace_if(
                shape.begin(), shape.end(), [](char c) { return c >= '0' && c <= '9'; }, '0');
        if (measured.insert(std::move(shape)).second)
            widest = std::max(widest, metrics.horizontalAdvance(ToQString(*texts[i])));
    };
    measure(std::max_element(estimates.begin(), estimates.end())->second);
    std::erase_if(estimates, [&](const auto& e) { return e.first + widening < widest; });
    std::sort(estimates.begin(), estimates.end(), std::greater<>());
    for (const auto& [estimate, i] : estimates) {
        if (estimate + widening < widest)
            break;
        measure(i);
    }
    return widest + entry.margins;
}

Color QtHost::GetSysColor(SysColor which) {
    const QPalette palette = QApplication::palette();
    switch (which) {
        case SysColor::ButtonFace:
            return FromQColor(palette.color(QPalette::Button));
        case SysColor::ButtonText:
            return FromQColor(palette.color(QPalette::ButtonText));
        case SysColor::GrayText:
            return FromQColor(palette.color(QPalette::Disabled, QPalette::ButtonText));
        case SysColor::Window:
            return FromQColor(palette.color(QPalette::Base));
        case SysColor::WindowText:
            return FromQColor(palette.color(QPalette::Text));
    }
    // A colour without a case above comes from the base class.
    return Host::GetSysColor(which);
}

void QtHost::WindowShown(DialogWindow& window) {
    if (screenshotPath_.isEmpty() || windows_.empty() || windows_.front() != &window)
        return;
    const QString path = screenshotPath_;
    // Clearing the path limits this to one picture per run. The copy goes to the callback, which
    // has the window as its context object and so is dropped if the window is deleted first.
    screenshotPath_.clear();
    // Once the first paint is through: save the picture, then end the dialog as Cancel does.
    QTimer::singleShot(0, &window, [&window, path] {
        window.grab().save(path, "PNG");
        window.Model().EndDialog(IDCANCEL);
    });
}

namespace {
QString GeometryKey(int templateId) {
    return QStringLiteral("windows/%1").arg(templateId);
}
// QSettings cannot be copied; returning an unnamed object builds it directly in the caller, which
// a named local would not allow.
QSettings WindowSettings() {
    return QSettings(QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) +
                         QStringLiteral("/sorvane-loader/windows.ini"),
                     QSettings::IniFormat);
}
}  // namespace

QByteArray QtHost::SavedGeometry(int templateId) const {
    // A missing key gives an invalid QVariant, which converts to an empty array.
    return WindowSettings().value(GeometryKey(templateId)).toByteArray();
}

void QtHost::SaveGeometry(int templateId, const QByteArray& geometry) {
    QSettings settings = WindowSettings();
    // The value is written to the file at the latest when the local settings object is destroyed.
    settings.setValue(GeometryKey(templateId), geometry);
}

std::string ManualPath() {
    const QString exeDir = QCoreApplication::applicationDirPath();
    QStringList candidates{exeDir + "/../share/sorvane-loader/manual.html",
                           exeDir + "/manual/manual.html", exeDir + "/manual.html"};
#ifdef SORVANE_DOCS_DIR
    candidates << QStringLiteral(SORVANE_DOCS_DIR "/manual.html");
#endif
    // The first candidate that is a regular file wins, so the order of the list is the order of
    // preference. The canonical path has the ".." and any symbolic links resolved.
    for (const QString& candidate : candidates) {
        QFileInfo info(candidate);
        if (info.isFile())
            return FromQString(info.canonicalFilePath());
    }
    return {};
}

}  // namespace ui::qt
