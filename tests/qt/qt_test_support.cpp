#include "qt_test_support.h"

#include <QMessageBox>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QWindow>

#include "ui/images.h"

// Fontconfig keeps its configuration for the life of the process, and Qt never releases it;
// the leak checker of the sanitizer build is told so.
extern "C" const char* __lsan_default_suppressions() {
    // LeakSanitizer finds this function by its plain name, hence the C linkage, and ignores leaks
    // whose stack passes through the named library.
    return "leak:libfontconfig.so\n";
}

namespace qttest {
namespace {

// The header gives 6 columns, 4 rows, 2 colours and 1 character per pixel, so two colour lines and
// four rows of six characters must follow.
const char* const kPictureXpm[] = {
    "6 4 2 1", ". c #000080", "x c #ffff00", "..xx..", ".xxxx.", ".xxxx.", "..xx..",
};

// QApplication keeps references to argc and argv, so they are static. The environment has to be
// set before the application is constructed, because the platform plugin is chosen there.
QApplication& TestApp() {
    static int argc = 1;
    static char name[] = "test_qt_host";
    static char* argv[] = {name, nullptr};
    // The tests need no window system; ctest sets this too, a direct run may not.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // Windows' remembered sizes go to a configuration folder of this process, never the
    // user's, and never one that tests running beside it share.
    static QTemporaryDir config;
    qputenv("XDG_CONFIG_HOME", config.path().toLocal8Bit());
    // Kept for the life of the process: Qt dislikes being torn down after main.
    static QApplication* app = new QApplication(argc, argv);
    return *app;
}

// True when the window's own loop is the one running: a modal dialog is the active modal
// widget itself; the main window, which is not modal, has none over it.
bool ItsLoopRuns(const QWidget* window) {
    const QWidget* modal = QApplication::activeModalWidget();
    return window->isModal() ? modal == window : modal == nullptr;
}

}  // namespace

const ui::DialogTemplate& TestTemplate() {
    using namespace ui::style;
    using K = ui::ControlKind;
    static const ui::DialogTemplate kTemplate{
        900,
        "Test Dialog",
        200,
        160,
        {"MS Sans Serif", 8},
        ui::dialog_style::kCentered | ui::dialog_style::kSystemMenu,
        {
            {ui::IDOK, K::PushButton, "OK", 140, 5, 50, 14, kDefaultButton},
            {ui::IDCANCEL, K::PushButton, "Cancel", 140, 22, 50, 14, 0},
            {kEdit, K::Edit, "", 5, 5, 60, 12, kAutoHScroll | kBorder},
            {kList, K::ListBox, "", 5, 20, 60, 60,
             kExtendedSel | kNotify | kVScroll | kHScroll | kBorder | kSunken},
            {kCombo, K::ComboBox, "", 70, 5, 60, 80, kDropDownList | kSorted | kVScroll},
            {kLabel, K::Static, "&Name:", 70, 22, 60, 8, kRight},
            {kPicture, K::Picture, "", 70, 34, 20, 20, 0, kPictureImage},
            {kTree, K::TreeView, "", 5, 85, 120, 70,
             kHasButtons | kHasLines | kLinesAtRoot | kSunken},
            {kDrawn, K::OwnerDrawButton, "Draw", 140, 40, 50, 14, 0},
            {kNested, K::PushButton, "Nested", 140, 60, 50, 14, 0},
        }};
    return kTemplate;
}

TestDialog::TestDialog(const ui::DialogTemplate& tmpl) : ui::Dialog(tmpl) {
    using N = ui::Notification;
    for (auto [id, code] : {std::pair{kList, N::SelChange}, std::pair{kList, N::DoubleClick},
                            std::pair{kCombo, N::SelChange}, std::pair{kEdit, N::EditChange},
                            std::pair{kTree, N::TreeSelChanged}, std::pair{kTree, N::ItemExpanded},
                            std::pair{kDrawn, N::Clicked}}) {
        // The copies in the capture are needed because C++17 does not let a lambda capture
        // structured bindings directly.
        OnNotification(id, code, [this, id = id, code = code] { notes_.emplace_back(id, code); });
    }
}

int TestDialog::Count(int id, ui::Notification code) const {
    int n = 0;
    for (const auto& note : notes_) n += note.first == id && note.second == code;
    return n;
}

bool TestDialog::OnInitDialog() {
    bool result = ui::Dialog::OnInitDialog();
    if (onInit_)
        onInit_(*this);
    return result;
}

void TestDialog::DoDataExchange(ui::DataExchange& dx) {
    if (onExchange_)
        onExchange_(dx);
}

// A set hook replaces the default handling altogether, so a test that sets it must end the dialog
// itself if it should close.
void TestDialog::OnClose() {
    if (onClose_) {
        onClose_();
    } else {
        ui::Dialog::OnClose();
    }
}

// The application must exist before the host can create widgets, and the host is made current only
// once it is fully set up.
void QtHostTest::SetUp() {
    TestApp();
    ui::RegisterXpmImage(kPictureImage, kPictureXpm);
    host_ = std::make_unique<ui::qt::QtHost>();
    // Counts the request instead of opening anything, so tests can check urlOpens_.
    host_->SetUrlOpener([this](const QUrl&) {
        ++urlOpens_;
        return false;
    });
    ui::SetHost(host_.get());
}

void QtHostTest::TearDown() {
    // Withdrawn before it is destroyed, so that the ui layer never holds a pointer to a dead host.
    ui::SetHost(nullptr);
    host_.reset();
    Settle();
}

int QtHostTest::Run(ui::Dialog& dialog, std::function<void(ui::qt::DialogWindow&)> script) {
    bool timedOut = false;
    QTimer watchdog;
    watchdog.setSingleShot(true);
    QObject::connect(&watchdog, &QTimer::timeout, [&] {
        timedOut = true;
        // Close whatever is stuck, innermost first; each close lets one loop unwind.
        if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
            box->done(0);
        }
        if (ui::qt::DialogWindow* w = host_->ActiveWindow())
            w->Model().EndDialog(ui::IDCANCEL);
        watchdog.start(100);
    });
    watchdog.start(10000);
    // The script starts once this dialog's own loop is the one running (a message box shown
    // while the dialog starts has its loop first).
    auto alive = std::make_shared<bool>(true);
    auto start = std::make_shared<std::function<void()>>();
    *start = [alive, weak = std::weak_ptr<std::function<void()>>(start), &dialog, &script] {
        if (!*alive || !dialog.IsOpen())
            return;
        ui::qt::DialogWindow* window = ui::qt::WindowOf(dialog);
        if (!window || !window->isVisible() || !ItsLoopRuns(window)) {
            Later([again = weak.lock()] {
                if (again)
                    (*again)();
            });
            return;
        }
        script(*window);
    };
    Later([start] { (*start)(); });
    const int result = dialog.DoModal();
    watchdog.stop();
    *alive = false;
    EXPECT_FALSE(timedOut) << "the dialog did not end by itself";
    return result;
}

void Later(std::function<void()> step) {
    // A zero timer fires in whichever loop next runs on this thread, including one started after
    // this call.
    QTimer::singleShot(0, std::move(step));
}

bool ItemInView(const QTreeWidget* tree, const QTreeWidgetItem* item) {
    // The row as a whole, and where its text begins: the row's rectangle runs to the end of
    // the widest entry, further than the view.
    const QRect row = tree->visualItemRect(item);
    const QRect view = tree->viewport()->rect();
    return !row.isEmpty() && row.top() >= view.top() && row.bottom() <= view.bottom() &&
           row.left() >= view.left() && row.left() < view.right();
}

void Settle() {
    // Handling one event may post others, so a few passes are made.
    for (int i = 0; i < 3; ++i) QCoreApplication::processEvents();
}

void ClickAsUser(QWidget* widget) {
    ASSERT_NE(widget, nullptr);
    ClickAsUser(widget, widget->rect().center());
}

void ClickAsUser(QWidget* widget, QPoint pos, Qt::KeyboardModifiers modifiers) {
    ASSERT_NE(widget, nullptr);
    QWidget* top = widget->window();
    ASSERT_NE(top->windowHandle(), nullptr) << "the widget's window is not on screen";
    QTest::mouseClick(top->windowHandle(), Qt::LeftButton, modifiers, widget->mapTo(top, pos));
}

QPoint RowCenter(const QListView* list, int row) {
    return list->visualRect(list->model()->index(row, 0)).center();
}

void ClickRow(QListView* list, int row, Qt::KeyboardModifiers modifiers) {
    ASSERT_NE(list, nullptr);
    ClickAsUser(list->viewport(), RowCenter(list, row), modifiers);
}

QStringList Texts(const QListView* list) {
    QStringList out;
    for (int i = 0; i < list->model()->rowCount(); ++i)
        out << list->model()->index(i, 0).data().toString();
    return out;
}

void KeyAsUser(QWidget* window, Qt::Key key, Qt::KeyboardModifiers modifiers) {
    ASSERT_NE(window, nullptr);
    QWidget* top = window->window();
    ASSERT_NE(top->windowHandle(), nullptr) << "the window is not on screen";
    QTest::keyClick(top->windowHandle(), key, modifiers);
}

void QtHostTest::WhenOpen(int templateId, std::function<void(ui::Dialog&)> step) {
    Later([this, templateId, step] {
        ui::qt::DialogWindow* w = Host().ActiveWindow();
        if (w && w->Model().Template().id == templateId && w->isVisible() && ItsLoopRuns(w)) {
            step(w->Model());
        } else {
            WhenOpen(templateId, step);
        }
    });
}

}  // namespace qttest
