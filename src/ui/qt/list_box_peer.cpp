/*
 * Shows a list box in a QListView and carries changes both ways between them. Changes in the list
 * box arrive through Apply, which adjusts the entries model's row count, the selection or the row
 * width; text is fetched from the list box only when the view asks for it. User actions come back
 * through Qt signals and a filter on the viewport, and are passed to the list box's User...
 * methods. The row count must move in step with the list box, and the selection is put back after
 * the rows have changed.
 */
#include "ui/qt/list_box_peer.h"

#include <QAbstractListModel>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFontMetrics>
#include <QHelpEvent>
#include <QItemSelection>
#include <QMenu>
#include <QMimeData>
#include <QScrollBar>
#include <QStyledItemDelegate>
#include <QTimer>
#include <QToolTip>
#include <QUrl>
#include <algorithm>
#include <functional>

#include "ui/list_box.h"
#include "ui/qt/dialog_window.h"
#include "ui/qt/qt_convert.h"

namespace ui::qt {

// Rows as tall as the font, as wide as the list's horizontal extent.
class ExtentDelegate : public QStyledItemDelegate {
  public:
    using QStyledItemDelegate::QStyledItemDelegate;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override {
        (void)index;
        return QSize(extent_, QFontMetrics(option.font).height());
    }
    void SetExtent(int pixels) {
        if (pixels == extent_)
            return;
        extent_ = pixels;
        // The view lays out its rows again on this signal; without it they would keep the old
        // width until something else caused a layout.
        emit sizeHintChanged(QModelIndex());
    }

  private:
    int extent_ = 0;
};

namespace {
// Null when the control is not a ListBox, so callers check the result before using it.
ListBox* AsList(Control& c) {
    return dynamic_cast<ListBox*>(&c);
}
}  // namespace

// The rows of the view: the entries of the peer's list box (which a subclassing control may
// take over), read as they are shown. The row count follows the list box one change at a time,
// as the peer hears of them. It lives as long as the peer: the view is left empty once it goes.
class EntriesModel : public QAbstractListModel {
  public:
    // The list is looked up through a function on each use rather than kept as a pointer, so a
    // change of the list box behind the peer is followed.
    EntriesModel(QObject* parent, std::function<const ListBox*()> list)
        : QAbstractListModel(parent), list_(std::move(list)) {}

    int rowCount(const QModelIndex& parent) const override { return parent.isValid() ? 0 : rows_; }
    // The text is the one role the view's delegate asks for that the list has; the others
    // (font, colours, alignment) are the view's own.
    QVariant data(const QModelIndex& index, int role) const override {
        if (role != Qt::DisplayRole || !index.isValid())
            return {};
        const ListBox* list = list_();
        // The list box can already be shorter than rows_, since the row count changes only when
        // the peer is told. A row past its end gives an empty value instead of reading beyond the
        // entries.
        if (!list || index.row() >= list->Count())
            return {};
        return ToQString(list->TextAt(index.row()));
    }
    Qt::ItemFlags flags(const QModelIndex& index) const override {
        return index.isValid() ? Qt::ItemIsSelectable | Qt::ItemIsEnabled : Qt::NoItemFlags;
    }

    void Reset() {
        beginResetModel();
        const ListBox* list = list_();
        rows_ = list ? list->Count() : 0;
        endResetModel();
    }
    // Qt requires the count to change between the begin and end calls: views and the selection
    // model use the pair to move their own row positions. Removed keeps to the same order.
    void Inserted(int row) {
        beginInsertRows({}, row, row);
        ++rows_;
        endInsertRows();
    }
    void Removed(int row) {
        beginRemoveRows({}, row, row);
        --rows_;
        endRemoveRows();
    }

  private:
    std::function<const ListBox*()> list_;
    int rows_ = 0;
};

namespace {

// Hands the list view's events to the peer: tips, and files dropped from a file manager.
class ViewportFilter : public QObject {
  public:
    ViewportFilter(QObject* parent, std::function<bool(QEvent*)> handler)
        : QObject(parent), handler_(std::move(handler)) {}
    bool eventFilter(QObject* watched, QEvent* event) override {
        (void)watched;
        // True stops the event here, before the viewport or the view sees it; false lets it go on
        // to them.
        return handler_(event);
    }

  private:
    std::function<bool(QEvent*)> handler_;
};

std::vector<std::string> LocalFiles(const QMimeData* data) {
    std::vector<std::string> paths;
    if (!data)
        return paths;
    for (const QUrl& url : data->urls()) {
        // Remote URLs are skipped, so a drag holding nothing local gives an empty list, as null
        // data does.
        if (url.isLocalFile())
            paths.push_back(url.toLocalFile().toStdString());
    }
    return paths;
}
}  // namespace

ListBoxPeer::ListBoxPeer(DialogWindow& window, Control& control)
    : ControlPeerBase(window, control),
      list_(new QListView(&window)),
      entries_(new EntriesModel(Context(), [this] { return AsList(Model()); })),
      delegate_(new ExtentDelegate(list_)) {
    list_->setModel(entries_);
    list_->setItemDelegate(delegate_);
    // Lets the view measure one row and use that size for all, which holds because
    // ExtentDelegate's size does not depend on the index.
    list_->setUniformItemSizes(true);
    list_->setTextElideMode(Qt::ElideNone);
    list_->setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
    list_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    list_->setDragEnabled(false);
    // This must come after setModel, which gives the view a new selection model; a connection made
    // earlier would stay with the old one.
    QObject::connect(list_->selectionModel(), &QItemSelectionModel::selectionChanged, Context(),
                     [this] { Selected(); });
    QObject::connect(list_, &QListView::doubleClicked, Context(),
                     [this](const QModelIndex& index) { DoubleClicked(index.row()); });
    list_->setContextMenuPolicy(Qt::CustomContextMenu);
    QObject::connect(list_, &QWidget::customContextMenuRequested, Context(),
                     [this](const QPoint& pos) { ShowContextMenu(pos); });
    filter_ = new ViewportFilter(Context(), [this](QEvent* e) { return ViewportEvent(e); });
    list_->viewport()->installEventFilter(filter_);
    SetWidget(list_);
}

void ListBoxPeer::ApplyStyle() {
    const Control& c = Model();
    list_->setSelectionMode(c.HasStyle(style::kExtendedSel) ? QAbstractItemView::ExtendedSelection
                                                            : QAbstractItemView::SingleSelection);
    list_->setHorizontalScrollBarPolicy(c.HasStyle(style::kHScroll) ? Qt::ScrollBarAsNeeded
                                                                    : Qt::ScrollBarAlwaysOff);
    list_->setVerticalScrollBarPolicy(c.HasStyle(style::kVScroll) ? Qt::ScrollBarAsNeeded
                                                                  : Qt::ScrollBarAlwaysOff);
    // Sunken wins when a control has both the sunken and the border style.
    if (c.HasStyle(style::kSunken)) {
        list_->setFrameStyle(QFrame::StyledPanel | QFrame::Sunken);
    } else if (c.HasStyle(style::kBorder)) {
        list_->setFrameStyle(QFrame::Box | QFrame::Plain);
        list_->setLineWidth(1);
    } else {
        list_->setFrameStyle(QFrame::NoFrame);
    }
}

void ListBoxPeer::SyncKind() {
    if (ListBox* model = AsList(Model()))
        list_->setAcceptDrops(model->AcceptsDrops());
    FillAll();
    ApplyExtent();
}

void ListBoxPeer::FillAll() {
    ListBox* model = AsList(Model());
    if (!model)
        return;
    // The reset comes first because it clears the view's selection and current row, and because
    // ApplySelection needs the new rows to exist to make indexes for them.
    entries_->Reset();
    ApplySelection();
}

void ListBoxPeer::ApplySelection() {
    ListBox* model = AsList(Model());
    if (!model)
        return;
    QItemSelectionModel* selection = list_->selectionModel();
    QItemSelection wanted;
    const std::vector<int> rows = model->Selection();
    // Rows 2, 3, 4 and 7 become two ranges, 2 to 4 and 7 alone. This relies on Selection() being
    // in ascending order, as does the comparison with the sorted shown rows below.
    for (std::size_t i = 0; i < rows.size();) {
        // One range per run of neighbouring rows keeps a large selection cheap.
        std::size_t j = i;
        while (j + 1 < rows.size() && rows[j + 1] == rows[j] + 1) ++j;
        wanted.select(list_->model()->index(rows[i], 0), list_->model()->index(rows[j], 0));
        i = j + 1;
    }
    // Only touch the view when it differs, so a selection the user is making is left alone.
    QModelIndexList shown = selection->selectedIndexes();
    std::vector<int> shownRows;
    shownRows.reserve(shown.size());
    for (const QModelIndex& index : shown) shownRows.push_back(index.row());
    std::sort(shownRows.begin(), shownRows.end());
    if (shownRows != rows)
        selection->select(wanted, QItemSelectionModel::ClearAndSelect);
    const int caret = model->Caret();
    // An invalid index has row -1, so a caret of -1 matches a view without a current row. NoUpdate
    // moves the current row without touching the selection just applied.
    if (list_->currentIndex().row() != caret) {
        selection->setCurrentIndex(caret >= 0 ? list_->model()->index(caret, 0) : QModelIndex(),
                                   QItemSelectionModel::NoUpdate);
    }
}

void ListBoxPeer::ApplyExtent() {
    if (ListBox* model = AsList(Model()))
        delegate_->SetExtent(std::max(0, model->HorizontalExtent()));
}

void ListBoxPeer::Apply(const ChangeEvent& change) {
    ListBox* model = AsList(Model());
    if (!model)
        return;
    switch (change.what) {
        case Change::ItemsReset:
            FillAll();
            break;
        case Change::ItemInserted:
            // The index is checked against the list box's count with the new entry already in it:
            // appending to three entries gives index 3 and count 4, which passes.
            if (change.index >= 0 && change.index < model->Count())
                entries_->Inserted(change.index);
            ApplySelection();
            break;
        case Change::ItemRemoved:
            // Here the check is against the view's own count, which still includes the removed
            // row: taking the last of four gives index 3 against 4. The list box's count is
            // already 3 and would refuse it.
            if (change.index >= 0 && change.index < entries_->rowCount({}))
                entries_->Removed(change.index);
            // Qt shifts its own selection and current row when rows go, so the list box's are
            // applied again afterwards.
            ApplySelection();
            break;
        case Change::Selection:
            ApplySelection();
            break;
        case Change::HorizontalExtent:
            ApplyExtent();
            break;
        default:
            break;
    }
}

void ListBoxPeer::Selected() {
    // Without this check, selection changes made while the peer is updating the view would be
    // reported to the list box as the user's.
    if (Updating())
        return;
    ListBox* model = AsList(Model());
    if (!model)
        return;
    std::vector<int> rows;
    for (const QModelIndex& index : list_->selectionModel()->selectedIndexes()) {
        rows.push_back(index.row());
    }
    // Qt returns the selected indexes in no promised order; sorting hands the list box ascending
    // rows. The current row passed along is -1 when there is none.
    std::sort(rows.begin(), rows.end());
    model->UserSelect(rows, list_->currentIndex().row());
}

bool ListBoxPeer::ViewportEvent(QEvent* event) {
    ListBox* model = AsList(Model());
    if (!model)
        return false;
    switch (event->type()) {
        case QEvent::ToolTip: {
            auto* help = static_cast<QHelpEvent*>(event);
            // Over the empty area below the entries the row is -1, and TipFor is asked with that
            // too.
            int row = list_->indexAt(help->pos()).row();
            std::string tip = model->TipFor(row);
            if (tip.empty()) {
                QToolTip::hideText();
            } else {
                QToolTip::showText(help->globalPos(), ToQString(tip), list_->viewport());
            }
            return true;
        }
        case QEvent::DragEnter:
        case QEvent::DragMove: {
            auto* drag = static_cast<QDropEvent*>(event);
            if (model->TakesDrop(LocalFiles(drag->mimeData()))) {
                drag->acceptProposedAction();
            } else {
                drag->ignore();
            }
            return true;
        }
        case QEvent::Drop: {
            auto* drop = static_cast<QDropEvent*>(event);
            // The paths are copied out now because the mime data belongs to the drop and may be
            // gone when the timer runs.
            std::vector<std::string> paths = LocalFiles(drop->mimeData());
            if (!model->TakesDrop(paths))
                return false;
            drop->acceptProposedAction();
            // The files are added once the drop has finished, so that dialogs the add opens
            // do not run inside the file manager's drag.
            QTimer::singleShot(0, Context(), [this, paths] {
                // The list box is looked up again, since it may have changed between the drop and
                // this call.
                if (ListBox* m = AsList(Model()))
                    m->UserDrop(paths);
            });
            return true;
        }
        default:
            return false;
    }
}

void ListBoxPeer::ShowContextMenu(const QPoint& pos) {
    ListBox* model = AsList(Model());
    if (!model || model->ContextActions().empty())
        return;
    // The position is in viewport coordinates, which is what indexAt expects and why the menu is
    // placed through the viewport's mapToGlobal. No menu opens over the empty area, where the row
    // is -1.
    int row = list_->indexAt(pos).row();
    if (row < 0)
        return;
    QMenu menu(list_);
    const auto& actions = model->ContextActions();
    for (std::size_t i = 0; i < actions.size(); ++i) {
        QAction* action = menu.addAction(ToQString(actions[i].text));
        // The action carries its position in ContextActions(), so the choice can be handed back as
        // an index.
        action->setData(static_cast<int>(i));
        action->setEnabled(model->ContextActionEnabled(static_cast<int>(i)));
    }
    // exec blocks until the menu closes and returns null when it is dismissed without a choice.
    if (QAction* chosen = menu.exec(list_->viewport()->mapToGlobal(pos)))
        model->UserContextAction(row, chosen->data().toInt());
}

void ListBoxPeer::DoubleClicked(int row) {
    if (Updating())
        return;
    if (ListBox* model = AsList(Model()))
        model->UserDoubleClick(row);
}

}  // namespace ui::qt
