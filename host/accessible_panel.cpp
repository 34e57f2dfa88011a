/*
 * Turns the geometry of labels in and above a Panel into a table for assistive technology, and the
 * labels inside it into plain text. TableLayout::of works out headings and rows; PanelAccessible
 * answers table and child questions from them, and TableCellAccessible answers for a single place.
 * The layout is computed anew for each question and not stored, so answers follow labels that are
 * added, moved or emptied. What persists is the map of cell objects, which gives a place one
 * lasting identity, and the text cursor. A cell keeps just its panel, row and column and looks its
 * label up when asked.
 */
#include "accessible_panel.hpp"

#include "controls.hpp"

#include <QLabel>

#include <algorithm>

namespace tarn::qt {

namespace {

// A LinkLabel passes too, being a QLabel. Labels that show a picture or have no text are left out,
// so they form neither headings nor cells.
bool is_text_label(const QObject* o)
{
    const auto* label = qobject_cast<const QLabel*>(o);
    return label && label->pixmap().isNull() && !label->text().isEmpty();
}

// A heading may sit up to two of its heights above the panel; two labels at
// least make a row of headings.
std::vector<QWidget*> headings_above(const Panel& panel)
{
    QWidget* window = panel.parentWidget();
    if (!window)
        return {};
    std::vector<QWidget*> above;
    for (QWidget* w : window->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
        // Both boxes are in window coordinates, as the label and the panel share that parent. With
        // the panel at y 100, a label 13 high counts if its bottom lies from 74 to 99, and it must
        // not stick out past the panel on either side.
        const QRect box = w->geometry();
        if (is_text_label(w) && box.bottom() < panel.y() && box.bottom() >= panel.y() - 2 * box.height() &&
            box.left() >= panel.x() && box.right() <= panel.geometry().right())
            above.push_back(w);
    }
    // Rows come back from top to bottom, so the last one is the row closest to the panel. Rows
    // higher up are ignored even when they are within reach.
    std::vector<std::vector<QWidget*>> rows = in_rows(std::move(above), *window);
    if (rows.empty() || rows.back().size() < 2)
        return {};
    return rows.back();
}

QAccessibleInterface* interface_of(QWidget* w) { return w ? QAccessible::queryAccessibleInterface(w) : nullptr; }

} // namespace

TableLayout TableLayout::of(const Panel& panel)
{
    // Without headings the rows stay empty as well, and empty() then tells the caller that the
    // panel is no table.
    TableLayout t;
    t.headings = headings_above(panel);
    if (t.headings.empty())
        return t;
    QWidget* window = panel.parentWidget();
    std::vector<QWidget*> texts;
    for (QWidget* w : panel.interior()->findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
        if (is_text_label(w))
            texts.push_back(w);
    // A cell's text starts at its heading or a little to its right.
    constexpr int kSlack = 2;
    for (const auto& line : in_rows(std::move(texts), *window)) {
        std::vector<QWidget*> row(t.headings.size(), nullptr);
        for (QWidget* w : line) {
            // Mapped to the window because the labels are children of the panel's interior, while
            // the headings' x is already in window coordinates.
            const int left = w->mapTo(window, QPoint(0, 0)).x();
            std::size_t column = 0;
            // Headings run from left to right, so the last one that starts at or before the label
            // wins. With headings at 10 and 100, a label at 98 falls in column 1 and one at 97 in
            // column 0. A label left of all headings stays in column 0.
            for (std::size_t c = 0; c < t.headings.size(); ++c)
                if (t.headings[c]->x() <= left + kSlack)
                    column = c;
            // When two labels fall in one cell, the leftmost keeps it. The other is in no cell and
            // is found through lines() alone.
            if (!row[column])
                row[column] = w;
        }
        t.rows.push_back(std::move(row));
    }
    return t;
}

// Searches by identity. The widget must not be null, since an empty cell is stored as null and
// would match.
std::optional<std::pair<int, int>> TableLayout::place_of(const QWidget* w) const
{
    for (std::size_t r = 0; r < rows.size(); ++r)
        for (std::size_t c = 0; c < rows[r].size(); ++c)
            if (rows[r][c] == w)
                return std::pair{static_cast<int>(r), static_cast<int>(c)};
    return std::nullopt;
}

// One cell: a place in the table with the label or link there, if any, as
// its one child, and its column's heading as its header.
class TableCellAccessible final : public QAccessibleInterface, public QAccessibleTableCellInterface {
public:
    // cellAt makes cells after checking the place against the layout of that moment. The layout
    // can shrink later, so methods that index into it check again.
    TableCellAccessible(Panel* panel, int row, int column) : panel_(panel), row_(row), column_(column) {}

    // The guarded pointer turns null when the panel is destroyed, so a cell that outlives its
    // panel reports itself invalid.
    bool isValid() const override { return !panel_.isNull(); }
    // No QObject stands behind a cell, so it cannot be looked up from one; it is known by the id
    // it gets when cellAt registers it.
    QObject* object() const override { return nullptr; }
    QWindow* window() const override { return table() ? table()->window() : nullptr; }
    void* interface_cast(QAccessible::InterfaceType t) override
    {
        return t == QAccessible::TableCellInterface ? static_cast<QAccessibleTableCellInterface*>(this) : nullptr;
    }

    QAccessibleInterface* parent() const override { return table(); }
    int childCount() const override { return content() ? 1 : 0; }
    QAccessibleInterface* child(int index) const override { return index == 0 ? interface_of(content()) : nullptr; }
    int indexOfChild(const QAccessibleInterface* child) const override
    {
        // Compared by the widget behind the interface. The null checks come first because a child
        // without an object would otherwise match an empty cell.
        return child && content() && child->object() == content() ? 0 : -1;
    }
    QAccessibleInterface* childAt(int x, int y) const override
    {
        QAccessibleInterface* c = child(0);
        return c && c->rect().contains(x, y) ? c : nullptr;
    }
    QString text(QAccessible::Text t) const override
    {
        const auto* label = qobject_cast<const QLabel*>(content());
        return t == QAccessible::Name && label ? label->text() : QString();
    }
    void setText(QAccessible::Text, const QString&) override {}
    QRect rect() const override
    {
        // The cast reaches cell_rect, which the general interface lacks. It gives null once the
        // panel is gone, and the rectangle is then empty.
        auto* t = dynamic_cast<PanelAccessible*>(table());
        return t ? t->cell_rect(row_, column_) : QRect();
    }
    QAccessible::Role role() const override { return QAccessible::Cell; }
    QAccessible::State state() const override
    {
        QAccessible::State s;
        s.readOnly = true;
        s.invisible = !panel_ || !panel_->isVisible();
        return s;
    }

    // QAccessibleTableCellInterface
    bool isSelected() const override { return false; }
    QList<QAccessibleInterface*> columnHeaderCells() const override
    {
        const TableLayout t = panel_ ? TableLayout::of(*panel_) : TableLayout{};
        if (column_ >= static_cast<int>(t.headings.size()))
            return {};
        // The header is the heading label's own interface. That label is a child of the window and
        // not one of the table's cells.
        return {interface_of(t.headings[static_cast<std::size_t>(column_)])};
    }
    QList<QAccessibleInterface*> rowHeaderCells() const override { return {}; }
    int columnIndex() const override { return column_; }
    int rowIndex() const override { return row_; }
    int columnExtent() const override { return 1; }
    int rowExtent() const override { return 1; }
    QAccessibleInterface* table() const override { return panel_ ? interface_of(panel_) : nullptr; }

private:
    QWidget* content() const
    {
        if (!panel_)
            return nullptr;
        const TableLayout t = TableLayout::of(*panel_);
        if (row_ >= static_cast<int>(t.rows.size()))
            return nullptr;
        const auto& row = t.rows[static_cast<std::size_t>(row_)];
        return column_ < static_cast<int>(row.size()) ? row[static_cast<std::size_t>(column_)] : nullptr;
    }

    QPointer<Panel> panel_;
    int row_, column_;
};

PanelAccessible::PanelAccessible(Panel* panel) : QAccessibleWidget(panel, QAccessible::Pane) {}

PanelAccessible::~PanelAccessible()
{
    // Registered interfaces stay in Qt's cache until they are deleted by id, so the table must
    // release its cells here.
    for (const auto& [place, cell] : cells_)
        QAccessible::deleteAccessibleInterface(QAccessible::uniqueId(cell));
}

TableLayout PanelAccessible::layout() const { return TableLayout::of(*static_cast<Panel*>(widget())); }

// The panel's children are built after it, and its interface may be made
// before them, so what it is is decided on every call. A table is a text
// too, a line for each row, which is what a screen reader reads out.
void* PanelAccessible::interface_cast(QAccessible::InterfaceType t)
{
    if (t == QAccessible::TableInterface && is_table())
        return static_cast<QAccessibleTableInterface*>(this);
    if (t == QAccessible::TextInterface)
        return static_cast<QAccessibleTextInterface*>(this);
    return QAccessibleWidget::interface_cast(t);
}

QAccessible::Role PanelAccessible::role() const { return is_table() ? QAccessible::Table : QAccessible::Pane; }

QAccessible::State PanelAccessible::state() const
{
    QAccessible::State s = QAccessibleWidget::state();
    s.readOnly = true;
    s.multiLine = true;
    return s;
}

int PanelAccessible::rowCount() const { return static_cast<int>(layout().rows.size()); }
int PanelAccessible::columnCount() const { return static_cast<int>(layout().headings.size()); }
int PanelAccessible::childCount() const
{
    // Empty cells count as children, so the number is always rows times columns and an index maps
    // straight to a place.
    return is_table() ? rowCount() * columnCount() : QAccessibleWidget::childCount();
}

QString PanelAccessible::columnDescription(int column) const
{
    const TableLayout t = layout();
    if (column < 0 || column >= static_cast<int>(t.headings.size()))
        return {};
    // The cast holds because each heading has passed is_text_label.
    return static_cast<QLabel*>(t.headings[static_cast<std::size_t>(column)])->text();
}

QAccessibleInterface* PanelAccessible::cellAt(int row, int column) const
{
    if (row < 0 || column < 0 || row >= rowCount() || column >= columnCount())
        return nullptr;
    // The reference points into the map, so the assignment below stores the new cell. Later calls
    // for the same place return the same object, which keeps its id stable for a client that
    // remembers it.
    TableCellAccessible*& cell = cells_[{row, column}];
    if (!cell) {
        cell = new TableCellAccessible(static_cast<Panel*>(widget()), row, column);
        // Registering hands the cell over to Qt's cache; the map keeps a plain pointer for lookup
        // and for the release in the destructor.
        QAccessible::registerAccessibleInterface(cell);
    }
    return cell;
}

QAccessibleInterface* PanelAccessible::child(int index) const
{
    if (!is_table())
        return QAccessibleWidget::child(index);
    const int columns = columnCount();
    // Children are numbered row by row: with 3 columns, index 7 is row 2, column 1. An index past
    // the end gives a row that cellAt refuses.
    return columns > 0 && index >= 0 ? cellAt(index / columns, index % columns) : nullptr;
}

int PanelAccessible::indexOfChild(const QAccessibleInterface* child) const
{
    if (!is_table())
        return QAccessibleWidget::indexOfChild(child);
    // The inverse of child(): row 2, column 1 of 3 columns gives 7. A cell of another table, or an
    // interface that is no cell, gives -1. The const_cast is needed because tableCellInterface()
    // is not a const method.
    if (const QAccessibleTableCellInterface* cell =
            child ? const_cast<QAccessibleInterface*>(child)->tableCellInterface() : nullptr)
        if (cell->table() == this)
            return cell->rowIndex() * columnCount() + cell->columnIndex();
    return -1;
}

QAccessibleInterface* PanelAccessible::childAt(int x, int y) const
{
    if (!is_table())
        return QAccessibleWidget::childAt(x, y);
    // Empty cells are tried too, so a point in the blank part of a row still finds its cell.
    for (int i = 0; i < childCount(); ++i)
        if (QAccessibleInterface* c = child(i); c && c->rect().contains(x, y))
            return c;
    return nullptr;
}

QAccessibleInterface* PanelAccessible::cell_holding(const QWidget* w) const
{
    const auto place = layout().place_of(w);
    return place ? cellAt(place->first, place->second) : nullptr;
}

QRect PanelAccessible::cell_rect(int row, int column) const
{
    const TableLayout t = layout();
    const auto* panel = static_cast<const Panel*>(widget());
    if (row >= static_cast<int>(t.rows.size()) || column >= static_cast<int>(t.headings.size()))
        return {};
    const auto c = static_cast<std::size_t>(column);
    const int left = t.headings[c]->x();
    // A column reaches up to the next heading, the last one to the panel's right edge. With
    // headings at 10 and 100, the first column covers x 10 to 99.
    const int right = c + 1 < t.headings.size() ? t.headings[c + 1]->x() : panel->geometry().right() + 1;
    // Starts inverted, top at the panel's bottom and bottom at its top, so that the first label
    // sets both. A row has at least one label, so all its cells share a real height.
    int top = panel->geometry().bottom(), bottom = panel->y();
    for (const QWidget* w : t.rows[static_cast<std::size_t>(row)]) {
        if (!w)
            continue;
        const QRect box(w->mapTo(panel->parentWidget(), QPoint(0, 0)), w->size());
        top = std::min(top, box.top());
        bottom = std::max(bottom, box.bottom());
    }
    // Everything so far is in window coordinates, while accessibility rectangles are in screen
    // coordinates.
    const QPoint origin = panel->parentWidget()->mapToGlobal(QPoint(0, 0));
    return QRect(QPoint(left, top), QPoint(right - 1, bottom)).translated(origin);
}

// Builds the text that character positions count into, so text(), characterCount() and the cursor
// must all go by it. It reads the labels directly and not the table, so it also works without
// headings.
QString PanelAccessible::lines() const
{
    const QWidget* interior = static_cast<Panel*>(widget())->interior();
    std::vector<QWidget*> labels;
    for (QWidget* w : interior->findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
        if (is_text_label(w))
            labels.push_back(w);
    QStringList rows;
    for (const auto& row : in_rows(std::move(labels), *interior)) {
        QStringList texts;
        for (const QWidget* w : row)
            texts << static_cast<const QLabel*>(w)->text().trimmed();
        rows << texts.join(QLatin1Char(' '));
    }
    return rows.join(QLatin1Char('\n'));
}

// Position 0 and the position just after the last character are both allowed. The cursor is a
// remembered number and moves nothing on screen.
void PanelAccessible::setCursorPosition(int position) { cursor_ = std::clamp(position, 0, characterCount()); }

// Reports one run over the whole text without attributes, whatever the offset asked for.
QString PanelAccessible::attributes(int, int* start, int* end) const
{
    *start = 0;
    *end = characterCount();
    return {};
}

} // namespace tarn::qt
