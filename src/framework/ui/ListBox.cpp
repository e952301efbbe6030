/*
 * Shows a table of rows and cells in a rootless tree view, keeping the rows in the ListBox and
 * letting the view read them through a table model. Each change to rows_ is wrapped in the model's
 * begin/end calls with syncing set, so selection signals the view emits meanwhile are ignored.
 * SyncViewSelection then pushes the selection back into the view; the selection is kept as the
 * selected row's id. The delegate paints cells, optionally through the program's CellTextPaint
 * handler. The view turns presses and drops into cell clicks, check toggles and row moves.
 */
#include "framework/ui/ListBox.h"

#include <QAbstractTableModel>
#include <QApplication>
#include <QDrag>
#include <QDropEvent>
#include <QHeaderView>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QStyledItemDelegate>
#include <QTreeView>

#include <algorithm>
#include <cmath>
#include <unordered_map>

#include "framework/ui/UiInternal.h"

namespace fw {

using detail::FromQ;
using detail::ToQ;

// A type of TypeDefault defers to the column's type (see CellType); paint centres text for align
// 2, right-aligns it for 3 and left-aligns it for anything else.
struct ListBox::CellData {
  std::string text;
  std::string helpTag;
  fw::Tag tag;
  int type = TypeDefault;
  bool check = false;
  int align = 0;
};

// The id comes from nextId_ at insertion and stays with the row through moves and sorts, so
// selection and drags follow the row rather than its index.
struct ListBox::Row {
  std::int64_t id = 0;
  std::vector<CellData> cells;
  fw::Tag tag;
};

namespace {

// The drag data is the dragged row's id as decimal text.
const char* const kRowMime = "application/x-maravel-listbox-row";

// Holds no rows: every answer reads through to owner_, so each change to the owner's rows must be
// wrapped in the matching Begin/End pair.
class ListModel : public QAbstractTableModel {
 public:
  explicit ListModel(ListBox& owner) : owner_(owner) {}

  // A flat table: any valid parent has no children.
  int rowCount(const QModelIndex& parent) const override { return parent.isValid() ? 0 : owner_.ListCount(); }
  int columnCount(const QModelIndex& parent) const override { return parent.isValid() ? 0 : owner_.ColumnCount(); }

  QVariant data(const QModelIndex& index, int role) const override {
    if (!index.isValid()) return {};
    if (role == Qt::DisplayRole || role == Qt::AccessibleTextRole) return ToQ(owner_.Cell(index.row(), index.column()));
    if (role == Qt::ToolTipRole) {
      const std::string tip = owner_.CellToolTip(index.row(), index.column());
      // An empty tip becomes a null variant, so no tooltip shows.
      return tip.empty() ? QVariant() : QVariant(ToQ(tip));
    }
    // Only checkbox cells report a check state.
    if (role == Qt::CheckStateRole && owner_.CellType(index.row(), index.column()) == ListBox::TypeCheckbox)
      return owner_.CellCheck(index.row(), index.column()) ? Qt::Checked : Qt::Unchecked;
    return {};
  }

  QVariant headerData(int section, Qt::Orientation orientation, int role) const override {
    // The headings list may be shorter than the column count; columns without a heading show
    // nothing.
    if (orientation == Qt::Horizontal && role == Qt::DisplayRole && section >= 0 &&
        section < static_cast<int>(headings.size()))
      return ToQ(headings[section]);
    return {};
  }

  Qt::ItemFlags flags(const QModelIndex& index) const override {
    // The invalid index is the root; making it a drop target lets a row be dropped on the empty
    // area below the last row.
    if (!index.isValid()) return owner_.EnableDragReorder() ? Qt::ItemIsDropEnabled : Qt::NoItemFlags;
    Qt::ItemFlags f = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
    if (owner_.EnableDragReorder() && !owner_.RowsLocked()) f |= Qt::ItemIsDragEnabled;
    return f;
  }

  Qt::DropActions supportedDropActions() const override { return Qt::MoveAction; }
  QStringList mimeTypes() const override { return {kRowMime}; }
  QMimeData* mimeData(const QModelIndexList& indexes) const override {
    if (indexes.isEmpty()) return nullptr;
    auto* data = new QMimeData;
    // Only the first index's row is encoded, which matches the single-row selection mode.
    data->setData(kRowMime, QByteArray::number(static_cast<qlonglong>(owner_.RowId(indexes.first().row()))));
    return data;
  }
  bool canDropMimeData(const QMimeData* data, Qt::DropAction, int, int, const QModelIndex&) const override {
    return data && data->hasFormat(kRowMime) && owner_.EnableDragReorder() && !owner_.RowsLocked();
  }
  // The view performs the move itself (ListView::dropEvent), keeping the row whole.
  bool dropMimeData(const QMimeData*, Qt::DropAction, int, int, const QModelIndex&) override { return false; }

  void BeginInsert(int row) { beginInsertRows({}, row, row); }
  void EndInsert() { endInsertRows(); }
  void BeginRemove(int row) { beginRemoveRows({}, row, row); }
  void EndRemove() { endRemoveRows(); }
  // destinationBefore is counted before the move. MoveRow never passes from or from + 1, which
  // beginMoveRows refuses.
  bool BeginMove(int from, int destinationBefore) {
    return beginMoveRows({}, from, from, {}, destinationBefore);
  }
  void EndMove() { endMoveRows(); }
  void BeginReset() { beginResetModel(); }
  void EndReset() { endResetModel(); }
  // A change in column count resets the whole model, because the table's shape changes.
  void BeginColumns() { beginResetModel(); }
  void EndColumns() { endResetModel(); }
  void CellChanged(int row, int column) {
    QModelIndex i = index(row, std::max(0, column));
    emit dataChanged(i, i);
  }
  void HeadingsChanged() { emit headerDataChanged(Qt::Horizontal, 0, std::max(0, columnCount({}) - 1)); }

  std::vector<std::string> headings;

 private:
  ListBox& owner_;
};

class ListView;

class ListDelegate : public QStyledItemDelegate {
 public:
  explicit ListDelegate(ListBox& owner) : owner_(owner) {}

  // Every row takes RowHeight; the width of 10 matters little, because LayoutColumns sets the
  // column widths.
  QSize sizeHint(const QStyleOptionViewItem&, const QModelIndex&) const override {
    return QSize(10, owner_.RowHeight());
  }

  void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;

  // Where the list's own text of a cell starts, and the width it has there.
  static int TextLeft(bool isCheck, const QStyleOptionViewItem& option, const QWidget* widget) {
    // Text starts 5 px right of the check box, or 4 px from the cell's left edge; TextRoom keeps a
    // 4 px right margin and never goes below 0.
    return isCheck ? CheckRect(option, widget).right() + 5 : 4;
  }
  static int TextRoom(const QStyleOptionViewItem& option, int textLeft) {
    return std::max(0, option.rect.width() - textLeft - 4);
  }

  static QRect CheckRect(const QStyleOptionViewItem& option, const QWidget* widget) {
    QStyle* style = widget ? widget->style() : QApplication::style();
    int w = style->pixelMetric(QStyle::PM_IndicatorWidth, &option, widget);
    int h = style->pixelMetric(QStyle::PM_IndicatorHeight, &option, widget);
    const QRect& r = option.rect;
    // The indicator sits 3 px from the left and is centred vertically, e.g. a 22 px cell with a 13
    // px box puts it 4 px below the top.
    return QRect(r.left() + 3, r.top() + (r.height() - h) / 2, w, h);
  }

 private:
  ListBox& owner_;
  // The picture is reused while cells keep the same size; it is mutable because paint is const.
  mutable Picture buffer_;
};

class ListView : public QTreeView {
 public:
  // ~ListBox clears this, and every handler then falls back to plain view behaviour.
  ListBox* owner = nullptr;

  // Builds the options the view would give the delegate, so hit tests and tooltip measurement use
  // the same geometry as painting.
  QStyleOptionViewItem OptionFor(const QModelIndex& index) const {
    QStyleOptionViewItem option;
    initViewItemOption(&option);
    option.rect = visualRect(index);
    return option;
  }

 protected:
  void mousePressEvent(QMouseEvent* event) override;
  void mouseDoubleClickEvent(QMouseEvent* event) override {
    QTreeView::mouseDoubleClickEvent(event);
    if (event->button() == Qt::LeftButton && owner && owner->DoubleClick)
      detail::GuardedVoid("DoubleClick", owner->DoubleClick);
  }
  void dragMoveEvent(QDragMoveEvent* event) override {
    QTreeView::dragMoveEvent(event);
    // Only this view's own row drags are accepted explicitly; anything else keeps the base class's
    // decision.
    if (event->source() == this && event->mimeData()->hasFormat(kRowMime)) event->acceptProposedAction();
  }
  void dropEvent(QDropEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
};

}  // namespace

struct ListBox::Impl {
  ListModel* model = nullptr;
  ListView* view = nullptr;
  ListDelegate* delegate = nullptr;
  std::string widthList;
  // True while code, not the user, changes rows or selection, so the selectionChanged handler
  // ignores the signals.
  bool syncing = false;
  // Mutable so that the const RowWithId can rebuild it; indexDirty marks it stale after any
  // reorder.
  mutable std::unordered_map<std::int64_t, int> indexOf;
  mutable bool indexDirty = true;

  void Dirty() { indexDirty = true; }
  void LayoutColumns(ListBox& lb);
};

// ---- Painting ------------------------------------------------------------------------------

void ListDelegate::paint(QPainter* painter, const QStyleOptionViewItem& optionIn, const QModelIndex& index) const {
  QStyleOptionViewItem option = optionIn;
  const int row = index.row();
  const int column = index.column();
  const QRect r = option.rect;
  const bool selected = option.state & QStyle::State_Selected;
  const QPalette& pal = option.palette;
  // Selected cells use the Active highlight colours even when the window is inactive.
  const QColor background = selected ? pal.color(QPalette::Active, QPalette::Highlight) : pal.color(QPalette::Base);
  const QColor textColor = selected ? pal.color(QPalette::Active, QPalette::HighlightedText) : pal.color(QPalette::Text);
  const bool isCheck = owner_.CellType(row, column) == ListBox::TypeCheckbox;
  const QRect check = isCheck ? CheckRect(option, option.widget) : QRect();
  const int textLeft = TextLeft(isCheck, option, option.widget);
  QFontMetrics fm(option.font);
  // Baseline offset within the cell that centres the glyphs, e.g. height 22, ascent 12, descent 3
  // gives (22 + 12 - 3) / 2 = 15.
  const int baseline = (r.height() + fm.ascent() - fm.descent()) / 2;

  bool handled = false;
  if (owner_.CellTextPaint && r.width() > 0 && r.height() > 0) {
    // The handler draws into a picture the size of the cell, which then goes on screen: the
    // program's drawing code is the same for lists and for pictures.
    if (buffer_.IsNull() || buffer_.Width() != r.width() || buffer_.Height() != r.height())
      buffer_ = Picture(r.width(), r.height());
    if (!buffer_.IsNull()) {
      // The background is filled first so the handler draws over the same colour the plain path
      // uses.
      buffer_.qimage()->fill(background);
      Graphics g = buffer_.Graphics();
      // Pen, font and styles are reset on every paint so that one cell's handler settings do not
      // carry into the next cell.
      g.SetForeColor(RGB(textColor.red(), textColor.green(), textColor.blue()));
      g.SetTextFont(FromQ(option.font.family()));
      g.SetTextSize(option.font.pixelSize() > 0 ? option.font.pixelSize() : QFontInfo(option.font).pixelSize());
      g.SetBold(false);
      g.SetItalic(false);
      g.SetUnderline(false);
      g.SetPenWidth(1);
      handled = detail::Guarded("CellTextPaint", false,
                                [&] { return owner_.CellTextPaint(g, row, column, textLeft, baseline); });
      // The picture goes on screen even when the handler returns false; the default text is then
      // drawn over it.
      painter->drawImage(r.topLeft(), *buffer_.qimage());
      if (selected) {
        // The program's drawing covers the cell: the selection stays visible as a frame.
        painter->save();
        painter->setPen(QPen(pal.color(QPalette::Active, QPalette::Highlight), 3));
        painter->setBrush(Qt::NoBrush);
        painter->drawRect(r.adjusted(1, 1, -2, -2));
        painter->restore();
      }
    }
  } else {
    painter->fillRect(r, background);
  }

  // Used when there is no handler, or when the handler did not draw the text.
  if (!handled) {
    QString text = ToQ(owner_.Cell(row, column));
    if (!text.isEmpty()) {
      int align = owner_.CellAlignment(row, column);
      Qt::Alignment h = align == 2 ? Qt::AlignHCenter : align == 3 ? Qt::AlignRight : Qt::AlignLeft;
      QRect textRect(r.left() + textLeft, r.top(), TextRoom(option, textLeft), r.height());
      painter->save();
      painter->setPen(textColor);
      painter->setFont(option.font);
      // Single line, cut off with an ellipsis at the room available.
      painter->drawText(textRect, h | Qt::AlignVCenter | Qt::TextSingleLine,
                        fm.elidedText(text, Qt::ElideRight, textRect.width()));
      painter->restore();
    }
  }

  if (isCheck) {
    QStyleOptionViewItem box = option;
    box.rect = check;
    // The box is always drawn enabled, and on or off from the cell's check value.
    box.state = (option.state & QStyle::State_Enabled) | QStyle::State_Enabled |
                (owner_.CellCheck(row, column) ? QStyle::State_On : QStyle::State_Off);
    QStyle* style = option.widget ? option.widget->style() : QApplication::style();
    style->drawPrimitive(QStyle::PE_IndicatorItemViewItemCheck, &box, painter, option.widget);
  }

  // Any positive grid style draws a line along the bottom of each cell.
  if (owner_.GridLinesHorizontal() > 0) {
    painter->save();
    painter->setPen(pal.color(QPalette::Mid));
    painter->drawLine(r.bottomLeft(), r.bottomRight());
    painter->restore();
  }
}

// ---- View ----------------------------------------------------------------------------------

void ListView::mousePressEvent(QMouseEvent* event) {
  if (!owner) return QTreeView::mousePressEvent(event);
  QModelIndex index = indexAt(event->position().toPoint());
  if (event->button() == Qt::RightButton) {
    // The desktop convention: a secondary click on a row selects it before the contextual menu
    // opens, so that the menu's commands act on the row under the pointer; on the empty area
    // the selection stays. Check boxes and the program's cell clicks answer the primary button.
    if (index.isValid())
      selectionModel()->setCurrentIndex(index, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    // A right press never reaches the base class, so it starts no drag and makes no other
    // selection change.
    return;
  }
  if (event->button() != Qt::LeftButton) return;
  if (index.isValid()) {
    QRect cell = visualRect(index);
    QPoint inCell = event->position().toPoint() - cell.topLeft();
    // A handler that returns true consumes the press: no check toggle, selection or drag follows.
    if (owner->CellClick &&
        detail::Guarded("CellClick", false,
                        [&] { return owner->CellClick(index.row(), index.column(), inCell.x(), inCell.y()); }))
      return;
    if (owner->CellType(index.row(), index.column()) == ListBox::TypeCheckbox) {
      QStyleOptionViewItem option = OptionFor(index);
      // The hit area is the indicator grown by 2 px on each side.
      if (ListDelegate::CheckRect(option, this).adjusted(-2, -2, 2, 2).contains(event->position().toPoint())) {
        // On locked rows the press is swallowed, so the box neither toggles nor selects the row.
        if (owner->RowsLocked()) return;
        owner->SetCellCheck(index.row(), index.column(), !owner->CellCheck(index.row(), index.column()));
        if (owner->CellAction)
          detail::GuardedVoid("CellAction", [&] { owner->CellAction(index.row(), index.column()); });
        return;
      }
    }
  }
  // Other presses go to the base class for selection and drag start.
  QTreeView::mousePressEvent(event);
}

void ListView::dropEvent(QDropEvent* event) {
  if (!owner || owner->RowsLocked() || event->source() != this || !event->mimeData()->hasFormat(kRowMime)) {
    event->ignore();
    return;
  }
  bool ok = false;
  std::int64_t id = event->mimeData()->data(kRowMime).toLongLong(&ok);
  // The id is looked up again, because the row's index may differ from when the drag began; an
  // unknown id gives -1 and the drop is refused.
  int from = ok ? owner->RowWithId(id) : -1;
  if (from < 0) {
    event->ignore();
    return;
  }
  QPoint pos = event->position().toPoint();
  QModelIndex at = indexAt(pos);
  // A drop below the last row appends.
  int before = owner->ListCount();
  if (at.isValid()) {
    QRect rect = visualRect(at);
    // The upper half of a row inserts before it and the lower half after it.
    before = pos.y() < rect.center().y() ? at.row() : at.row() + 1;
  }
  // before counts the dragged row, which MoveRow removes first: from 1 dropped before 4 gives 3,
  // and from 4 dropped before 1 gives 1.
  int to = before > from ? before - 1 : before;
  owner->MoveRow(from, to);
  // Reported as a copy so that the drag source removes nothing: the move is done.
  event->setDropAction(Qt::CopyAction);
  event->accept();
}

void ListView::resizeEvent(QResizeEvent* event) {
  QTreeView::resizeEvent(event);
  // Percent and star widths depend on the viewport width, so columns are laid out again on every
  // resize.
  if (owner) owner->LayoutColumns();
}

void ListBox::LayoutColumns() {
  if (impl_) impl_->LayoutColumns(*this);
}

// widthList entries, separated by commas, are pixels ("100"), percent of viewport width ("25%") or
// shares of what is left ("2*", "*" or empty). E.g. total 400 with "100, 25%, *, 2*" gives 100,
// 100, 66, 133.
void ListBox::Impl::LayoutColumns(ListBox& lb) {
  const int count = lb.ColumnCount();
  const int total = view->viewport()->width();
  std::vector<std::string> parts;
  std::string part;
  // The added comma flushes the last entry.
  for (char c : widthList + ",") {
    if (c == ',') {
      // Trims spaces; an all-space entry becomes empty and so counts as a share of 1.
      part.erase(0, part.find_first_not_of(' '));
      part.erase(part.find_last_not_of(' ') + 1);
      parts.push_back(part);
      part.clear();
    } else {
      part += c;
    }
  }
  std::vector<int> widths(count, -1);
  std::vector<double> shares(count, 0);
  int used = 0;
  double shareSum = 0;
  for (int i = 0; i < count; ++i) {
    // Columns beyond the list also take a share of 1.
    std::string p = i < static_cast<int>(parts.size()) ? parts[i] : "";
    if (p.empty() || p.back() == '*') {
      double s = 1;
      // A bare "*" gives 1, and a share that parses to zero or less also becomes 1.
      if (p.size() > 1) s = std::atof(p.substr(0, p.size() - 1).c_str());
      shares[i] = s > 0 ? s : 1;
      shareSum += shares[i];
    } else if (p.back() == '%') {
      widths[i] = static_cast<int>(std::lround(total * std::atof(p.c_str()) / 100.0));
      used += widths[i];
    } else {
      // A non-number gives 0, which is raised to 1 px below.
      widths[i] = std::atoi(p.c_str());
      used += widths[i];
    }
  }
  // Fixed widths wider than the viewport leave star columns with 0, and they then get 1 px.
  int left = std::max(0, total - used);
  for (int i = 0; i < count; ++i) {
    // Share widths are truncated, so they can fall a few pixels short of the remaining space.
    if (widths[i] < 0) widths[i] = shareSum > 0 ? static_cast<int>(left * shares[i] / shareSum) : 0;
    view->setColumnWidth(i, std::max(1, widths[i]));
  }
}

// ---- ListBox -------------------------------------------------------------------------------

ListBox::ListBox(Window& owner, const std::string& name)
    : Control(owner, name, new ListView), impl_(std::make_unique<Impl>()) {
  // The Control base holds the ListView passed to it, so this cast matches that widget.
  auto* view = static_cast<ListView*>(widget_);
  impl_->view = view;
  impl_->model = new ListModel(*this);
  // Parented to the view so that they go with it.
  impl_->model->setParent(view);
  impl_->delegate = new ListDelegate(*this);
  impl_->delegate->setParent(view);
  view->setModel(impl_->model);
  view->setItemDelegate(impl_->delegate);
  view->setRootIsDecorated(false);
  view->setItemsExpandable(false);
  view->setUniformRowHeights(true);
  view->setAllColumnsShowFocus(true);
  view->setSelectionMode(QAbstractItemView::SingleSelection);
  view->setSelectionBehavior(QAbstractItemView::SelectRows);
  view->setEditTriggers(QAbstractItemView::NoEditTriggers);
  view->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
  view->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
  view->header()->setStretchLastSection(true);
  view->header()->setVisible(false);
  // Dragging stays off until SetEnableDragReorder turns it on.
  view->setDragDropMode(QAbstractItemView::NoDragDrop);
  WatchWidget(view->viewport());
  // Selection changes made by the user reach SelectionChangedByUser; those made during syncing are
  // dropped.
  QObject::connect(view->selectionModel(), &QItemSelectionModel::selectionChanged, [this] {
    if (impl_->syncing) return;
    QModelIndexList rows = impl_->view->selectionModel()->selectedRows();
    SelectionChangedByUser(rows.isEmpty() ? -1 : rows.first().row());
  });
  view->owner = this;
}

// Detaches the view and blocks selection signals so that teardown calls nothing on this object.
ListBox::~ListBox() {
  static_cast<ListView*>(widget_)->owner = nullptr;
  impl_->syncing = true;
}

// Throws with the operation, row, count and control name; the const overload below reuses this
// check.
ListBox::Row& ListBox::RowAt(int row, const char* what) {
  if (row < 0 || row >= ListCount())
    throw OutOfBoundsException(std::string("ListBox::") + what + ": row " + std::to_string(row) + " of " +
                               std::to_string(ListCount()) + " in " + Name());
  return *rows_[row];
}

const ListBox::Row& ListBox::RowAt(int row, const char* what) const {
  return const_cast<ListBox*>(this)->RowAt(row, what);
}

ListBox::CellData& ListBox::CellAt(int row, int column, const char* what) {
  Row& r = RowAt(row, what);
  if (column < 0) throw OutOfBoundsException(std::string("ListBox::") + what + ": column " + std::to_string(column));
  // Writing grows the row's cells, so any column from 0 up can be stored, even past ColumnCount.
  if (static_cast<int>(r.cells.size()) <= column) r.cells.resize(column + 1);
  return r.cells[column];
}

const ListBox::CellData* ListBox::FindCell(int row, int column, const char* what) const {
  const Row& r = RowAt(row, what);
  if (column < 0) throw OutOfBoundsException(std::string("ListBox::") + what + ": column " + std::to_string(column));
  // Reading never grows the row: a cell never written gives null and callers fall back to
  // defaults.
  return column < static_cast<int>(r.cells.size()) ? &r.cells[column] : nullptr;
}

void ListBox::SetColumnCount(int count) {
  // At least one column is kept.
  count = std::max(1, count);
  if (count == columnCount_) return;
  impl_->model->BeginColumns();
  columnCount_ = count;
  impl_->model->EndColumns();
  impl_->LayoutColumns(*this);
  // The model reset drops the view's selection, so it is restored from selectedId_.
  SyncViewSelection();
}

void ListBox::SetColumnWidths(const std::string& widths) {
  impl_->widthList = widths;
  impl_->LayoutColumns(*this);
}

int ListBox::ColumnType(int column) const {
  return column >= 0 && column < static_cast<int>(columnTypes_.size()) ? columnTypes_[column] : TypeDefault;
}

void ListBox::SetColumnType(int column, int type) {
  if (column < 0) throw OutOfBoundsException("ListBox::SetColumnType: column out of bounds");
  if (static_cast<int>(columnTypes_.size()) <= column) columnTypes_.resize(column + 1, TypeDefault);
  columnTypes_[column] = type;
  impl_->view->viewport()->update();
}

void ListBox::SetHasHeading(bool on) {
  hasHeading_ = on;
  impl_->view->header()->setVisible(on);
}

void ListBox::SetHeading(int column, const std::string& text) {
  if (column < 0) throw OutOfBoundsException("ListBox::SetHeading: column out of bounds");
  auto& h = impl_->model->headings;
  if (static_cast<int>(h.size()) <= column) h.resize(column + 1);
  h[column] = text;
  impl_->model->HeadingsChanged();
}

void ListBox::AddRow(const std::string& text) { InsertRow(ListCount(), text); }

void ListBox::AddRow(const std::vector<std::string>& cells) {
  // An empty vector still adds a row with an empty first cell; the other cells go into that new
  // row through lastIndex_.
  InsertRow(ListCount(), cells.empty() ? std::string() : cells.front());
  for (size_t c = 1; c < cells.size(); ++c) SetCell(lastIndex_, static_cast<int>(c), cells[c]);
}

void ListBox::InsertRow(int row, const std::string& text, int /*indent*/) {
  if (row < 0 || row > ListCount())
    throw OutOfBoundsException("ListBox::InsertRow: row " + std::to_string(row) + " of " +
                               std::to_string(ListCount()) + " in " + Name());
  auto r = std::make_unique<Row>();
  r->id = nextId_++;
  r->cells.resize(1);
  r->cells[0].text = text;
  // The view shifts its selection while rows are inserted; syncing keeps that from changing
  // selectedId_.
  impl_->syncing = true;
  impl_->model->BeginInsert(row);
  rows_.insert(rows_.begin() + row, std::move(r));
  impl_->Dirty();
  impl_->model->EndInsert();
  impl_->syncing = false;
  lastIndex_ = row;
  // The selection follows the row's id, so the view is resynced to the row's new index.
  SyncViewSelection();
  RowsWereChanged();
}

void ListBox::RemoveRow(int row) {
  RowAt(row, "RemoveRow");
  impl_->syncing = true;
  impl_->model->BeginRemove(row);
  // Removing the selected row leaves no selection.
  if (rows_[row]->id == selectedId_) selectedId_ = 0;
  rows_.erase(rows_.begin() + row);
  impl_->Dirty();
  impl_->model->EndRemove();
  impl_->syncing = false;
  SyncViewSelection();
  RowsWereChanged();
}

void ListBox::DeleteAllRows() {
  impl_->syncing = true;
  impl_->model->BeginReset();
  rows_.clear();
  selectedId_ = 0;
  impl_->Dirty();
  impl_->model->EndReset();
  impl_->syncing = false;
  SyncViewSelection();
  RowsWereChanged();
}

int ListBox::ListCount() const { return static_cast<int>(rows_.size()); }

void ListBox::MoveRow(int from, int to) {
  RowAt(from, "MoveRow");
  if (to < 0 || to >= ListCount())
    throw OutOfBoundsException("ListBox::MoveRow: row " + std::to_string(to) + " in " + Name());
  // Returning here also keeps beginMoveRows from being called with a move it refuses.
  if (from == to) return;
  impl_->syncing = true;
  // The toolkit names the destination as "before row n" counted before the move.
  impl_->model->BeginMove(from, to > from ? to + 1 : to);
  auto moving = std::move(rows_[from]);
  rows_.erase(rows_.begin() + from);
  rows_.insert(rows_.begin() + to, std::move(moving));
  impl_->Dirty();
  impl_->model->EndMove();
  impl_->syncing = false;
  SyncViewSelection();
  RowsWereChanged();
}

std::string ListBox::Cell(int row, int column) const {
  const CellData* c = FindCell(row, column, "Cell");
  return c ? c->text : std::string();
}

void ListBox::SetCell(int row, int column, const std::string& text) {
  CellAt(row, column, "SetCell").text = text;
  // Cells past the column count are stored but not shown, so they get no change signal.
  if (column < columnCount_) impl_->model->CellChanged(row, column);
}

int ListBox::CellType(int row, int column) const {
  const CellData* c = FindCell(row, column, "CellType");
  int type = c ? c->type : TypeDefault;
  // A cell's own type wins, otherwise the column's type applies.
  return type == TypeDefault ? ColumnType(column) : type;
}

void ListBox::SetCellType(int row, int column, int type) {
  CellAt(row, column, "SetCellType").type = type;
  InvalidateCell(row, column);
}

bool ListBox::CellCheck(int row, int column) const {
  const CellData* c = FindCell(row, column, "CellCheck");
  return c && c->check;
}

void ListBox::SetCellCheck(int row, int column, bool checked) {
  CellAt(row, column, "SetCellCheck").check = checked;
  InvalidateCell(row, column);
}

int ListBox::CellAlignment(int row, int column) const {
  const CellData* c = FindCell(row, column, "CellAlignment");
  return c ? c->align : 0;
}

void ListBox::SetCellAlignment(int row, int column, int alignment) {
  CellAt(row, column, "SetCellAlignment").align = alignment;
  InvalidateCell(row, column);
}

const fw::Tag& ListBox::CellTag(int row, int column) const {
  // Unset cells get a reference to this static empty value, which stays valid.
  static const fw::Tag kNone;
  const CellData* c = FindCell(row, column, "CellTag");
  return c ? c->tag : kNone;
}

void ListBox::SetCellTag(int row, int column, fw::Tag tag) {
  CellAt(row, column, "SetCellTag").tag = std::move(tag);
  InvalidateCell(row, column);
}

const std::string& ListBox::CellHelpTag(int row, int column) const {
  static const std::string kNone;
  const CellData* c = FindCell(row, column, "CellHelpTag");
  return c ? c->helpTag : kNone;
}

void ListBox::SetCellHelpTag(int row, int column, const std::string& text) {
  CellAt(row, column, "SetCellHelpTag").helpTag = text;
}

std::string ListBox::CellToolTip(int row, int column) const {
  const std::string& tag = CellHelpTag(row, column);
  // The help tag wins; columns that are not shown give only the tag.
  if (!tag.empty() || column >= columnCount_) return tag;
  const std::string text = Cell(row, column);
  if (text.empty()) return text;
  const QStyleOptionViewItem option = impl_->view->OptionFor(impl_->model->index(row, column));
  const int textLeft = ListDelegate::TextLeft(CellType(row, column) == TypeCheckbox, option, impl_->view);
  const int room = ListDelegate::TextRoom(option, textLeft);
  // The full text becomes the tooltip only when it is wider than the room the delegate gives it,
  // that is, when it is shown cut off.
  return QFontMetrics(option.font).horizontalAdvance(ToQ(text)) > room ? text : std::string();
}

// Width needed by the widest cell text in the column, plus the delegate's left offset, its 4 px
// right margin and 1 px; the checkbox offset applies if any cell in the column is a checkbox.
int ListBox::ColumnTextWidth(int column) const {
  const QFontMetrics fm(impl_->view->font());
  int widest = 0;
  bool check = false;
  for (int row = 0; row < ListCount(); ++row) {
    widest = std::max(widest, fm.horizontalAdvance(ToQ(Cell(row, column))));
    check = check || CellType(row, column) == TypeCheckbox;
  }
  QStyleOptionViewItem option;
  option.rect = QRect(0, 0, 0, RowHeight());
  return widest + ListDelegate::TextLeft(check, option, impl_->view) + 4 + 1;
}

const fw::Tag& ListBox::RowTag(int row) const { return RowAt(row, "RowTag").tag; }

void ListBox::SetRowTag(int row, fw::Tag tag) { RowAt(row, "SetRowTag").tag = std::move(tag); }

std::int64_t ListBox::RowId(int row) const { return RowAt(row, "RowId").id; }

int ListBox::RowWithId(std::int64_t id) const {
  // Ids of zero or below never match, so selectedId_ 0 means no selection.
  if (id <= 0) return -1;
  // After a reorder, one rebuild costs a pass over the rows; later lookups use the map.
  if (impl_->indexDirty) {
    impl_->indexOf.clear();
    for (int i = 0; i < ListCount(); ++i) impl_->indexOf[rows_[i]->id] = i;
    impl_->indexDirty = false;
  }
  auto it = impl_->indexOf.find(id);
  return it == impl_->indexOf.end() ? -1 : it->second;
}

int ListBox::ListIndex() const { return RowWithId(selectedId_); }

void ListBox::SetListIndex(int row) {
  // A row out of range leaves the selection as it is; -1 clears it.
  if (row < -1 || row >= ListCount()) return;  // no such row: nothing changes
  std::int64_t id = row >= 0 ? rows_[row]->id : 0;
  // Setting the same row again neither resyncs nor calls Change.
  if (id == selectedId_) return;
  selectedId_ = id;
  SyncViewSelection();
  if (row >= 0) impl_->view->scrollTo(impl_->model->index(row, 0));
  IndexChanged();
}

// Deselecting clears the selection only when that row is the one selected.
void ListBox::SetSelected(int row, bool selected) {
  if (selected)
    SetListIndex(row);
  else if (row == ListIndex())
    SetListIndex(-1);
}

void ListBox::SelectionChangedByUser(int row) {
  // Comes from the view, so the view is not resynced; an index outside the rows counts as no
  // selection.
  std::int64_t id = row >= 0 && row < ListCount() ? rows_[row]->id : 0;
  if (id == selectedId_) return;
  selectedId_ = id;
  IndexChanged();
}

void ListBox::IndexChanged() {
  if (Change) detail::GuardedVoid("Change", Change);
}

void ListBox::RowsWereChanged() {
  if (RowsChanged) detail::GuardedVoid("RowsChanged", RowsChanged);
}

void ListBox::SyncViewSelection() {
  impl_->syncing = true;
  QItemSelectionModel* sel = impl_->view->selectionModel();
  // The row is derived from selectedId_, so a row that has moved is still selected at its new
  // place.
  int row = ListIndex();
  if (row < 0) {
    sel->clearSelection();
    sel->setCurrentIndex(QModelIndex(), QItemSelectionModel::NoUpdate);
  } else {
    QModelIndex index = impl_->model->index(row, 0);
    sel->setCurrentIndex(index, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
  }
  impl_->syncing = false;
}

int ListBox::ColumnSortDirection(int column) const {
  return column >= 0 && column < static_cast<int>(sortDirections_.size()) ? sortDirections_[column] : SortNone;
}

void ListBox::SetColumnSortDirection(int column, int direction) {
  if (column < 0) throw OutOfBoundsException("ListBox::SetColumnSortDirection: column out of bounds");
  if (static_cast<int>(sortDirections_.size()) <= column) sortDirections_.resize(column + 1, SortNone);
  // Any negative direction means descending, any positive one ascending, and zero means none.
  sortDirections_[column] = direction < 0 ? SortDescending : direction > 0 ? SortAscending : SortNone;
}

void ListBox::Sort() {
  // Does nothing when no column is chosen for sorting or when there are fewer than two rows.
  if (sortedColumn_ < 0 || rows_.size() < 2) return;
  const int column = sortedColumn_;
  const bool descending = ColumnSortDirection(column) == SortDescending;
  std::vector<QString> keys(rows_.size());
  std::vector<int> order(rows_.size());
  for (size_t i = 0; i < rows_.size(); ++i) {
    order[i] = static_cast<int>(i);
    const auto& cells = rows_[i]->cells;
    // Cells that were never written sort as empty text.
    keys[i] = column < static_cast<int>(cells.size()) ? ToQ(cells[column].text) : QString();
  }
  // Case-insensitive and stable: rows with equal keys keep their relative order.
  std::stable_sort(order.begin(), order.end(), [&](int a, int b) {
    int c = QString::compare(keys[a], keys[b], Qt::CaseInsensitive);
    return descending ? c > 0 : c < 0;
  });
  std::vector<std::unique_ptr<Row>> sorted;
  sorted.reserve(rows_.size());
  for (int i : order) sorted.push_back(std::move(rows_[i]));
  impl_->syncing = true;
  // The layout signals around the swap make the view read the rows again in their new order.
  emit impl_->model->layoutAboutToBeChanged();
  rows_ = std::move(sorted);
  impl_->Dirty();
  emit impl_->model->layoutChanged();
  impl_->syncing = false;
  SyncViewSelection();
  RowsWereChanged();
}

int ListBox::RowHeight() const {
  if (defaultRowHeight_ > 0) return defaultRowHeight_;
  // Without a set height, a row is the font height plus 6 px.
  return QFontMetrics(impl_->view->font()).height() + 6;
}

void ListBox::SetDefaultRowHeight(int height) {
  defaultRowHeight_ = height;
  // Rows are laid out again so the view asks sizeHint for the new uniform height.
  impl_->view->doItemsLayout();
  impl_->view->viewport()->update();
}

void ListBox::SetGridLinesHorizontal(int style) {
  gridHorizontal_ = style;
  impl_->view->viewport()->update();
}

void ListBox::SetEnableDragReorder(bool on) {
  dragReorder_ = on;
  auto* view = impl_->view;
  view->setDragEnabled(on);
  view->setAcceptDrops(on);
  view->viewport()->setAcceptDrops(on);
  view->setDropIndicatorShown(on);
  view->setDragDropOverwriteMode(false);
  // InternalMove lets the view start drags and take drops, but ListView::dropEvent does the move
  // itself.
  view->setDragDropMode(on ? QAbstractItemView::InternalMove : QAbstractItemView::NoDragDrop);
  view->setDefaultDropAction(Qt::MoveAction);
}

int ListBox::ScrollPosition() const {
  // The row at the top-left of the viewport; an empty list gives 0.
  QModelIndex top = impl_->view->indexAt(QPoint(0, 0));
  return top.isValid() ? top.row() : 0;
}

void ListBox::SetScrollPosition(int row) {
  if (row < 0 || row >= ListCount()) return;
  impl_->view->scrollTo(impl_->model->index(row, 0), QAbstractItemView::PositionAtTop);
}

// Column -1 repaints the whole row across the viewport; columns past the count and rows out of
// range repaint nothing.
void ListBox::InvalidateCell(int row, int column) {
  if (row < 0 || row >= ListCount()) return;
  QRect rect;
  if (column < 0) {
    rect = impl_->view->visualRect(impl_->model->index(row, 0));
    rect.setLeft(0);
    rect.setRight(impl_->view->viewport()->width());
  } else if (column < columnCount_) {
    rect = impl_->view->visualRect(impl_->model->index(row, column));
  }
  if (!rect.isEmpty()) impl_->view->viewport()->update(rect);
}

void ListBox::Refresh() { impl_->view->viewport()->update(); }

}  // namespace fw
