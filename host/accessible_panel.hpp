#pragma once

// A panel as assistive technology learns of it. One laid out as a table is
// a table: the labels in a row of the window just above the panel are its
// column headings, the panel's lines of labels are its rows, and each
// label or link inside it sits in the cell of its row under its heading.
// Every panel is also a read-only text of its labels, a line for each row
// of them, so that a screen reader reads every one of them, the short ones
// too, in reading order.

#include <QAccessibleWidget>
#include <QPointer>

#include <map>
#include <optional>
#include <utility>
#include <vector>

namespace tarn::qt {

class Panel;
class TableCellAccessible;

// The widgets of a table panel by place; empty when the panel has no
// column headings and so is no table.
struct TableLayout {
    std::vector<QWidget*> headings;          // left to right
    std::vector<std::vector<QWidget*>> rows; // each as wide as `headings`; null for an empty cell

    static TableLayout of(const Panel& panel);
    bool empty() const { return headings.empty(); }
    // The row and column of a widget of the panel, if it is in a cell.
    std::optional<std::pair<int, int>> place_of(const QWidget* w) const;
};

class PanelAccessible final : public QAccessibleWidget,
                              public QAccessibleTableInterface,
                              public QAccessibleTextInterface {
public:
    explicit PanelAccessible(Panel* panel);
    ~PanelAccessible() override;

    // The cell interface of the cell that holds `w`, if any.
    QAccessibleInterface* cell_holding(const QWidget* w) const;

    void* interface_cast(QAccessible::InterfaceType t) override;
    QAccessible::Role role() const override;
    QAccessible::State state() const override;
    int childCount() const override;
    QAccessibleInterface* child(int index) const override;
    int indexOfChild(const QAccessibleInterface* child) const override;
    QAccessibleInterface* childAt(int x, int y) const override;

    // QAccessibleTableInterface
    QAccessibleInterface* caption() const override { return nullptr; }
    QAccessibleInterface* summary() const override { return nullptr; }
    QAccessibleInterface* cellAt(int row, int column) const override;
    int selectedCellCount() const override { return 0; }
    QList<QAccessibleInterface*> selectedCells() const override { return {}; }
    QString columnDescription(int column) const override;
    int columnCount() const override;
    QString rowDescription(int) const override { return {}; }
    int rowCount() const override;
    int selectedColumnCount() const override { return 0; }
    int selectedRowCount() const override { return 0; }
    QList<int> selectedColumns() const override { return {}; }
    QList<int> selectedRows() const override { return {}; }
    bool isColumnSelected(int) const override { return false; }
    bool isRowSelected(int) const override { return false; }
    bool selectRow(int) override { return false; }
    bool selectColumn(int) override { return false; }
    bool unselectRow(int) override { return false; }
    bool unselectColumn(int) override { return false; }
    void modelChange(QAccessibleTableModelChangeEvent*) override {}

    // QAccessibleTextInterface
    using QAccessibleWidget::text;
    QString text(int start, int end) const override { return lines().mid(start, end - start); }
    int characterCount() const override { return static_cast<int>(lines().size()); }
    int cursorPosition() const override { return cursor_; }
    void setCursorPosition(int position) override;
    void selection(int, int* start, int* end) const override { *start = *end = 0; }
    int selectionCount() const override { return 0; }
    void addSelection(int, int) override {}
    void removeSelection(int) override {}
    void setSelection(int, int, int) override {}
    QRect characterRect(int) const override { return {}; }
    int offsetAtPoint(const QPoint&) const override { return -1; }
    void scrollToSubstring(int, int) override {}
    QString attributes(int, int* start, int* end) const override;

    TableLayout layout() const;
    bool is_table() const { return !layout().empty(); }
    QRect cell_rect(int row, int column) const;

private:
    // Made on demand, owned by the toolkit's cache of interfaces and
    // released with the table.
    mutable std::map<std::pair<int, int>, TableCellAccessible*> cells_;
    int cursor_ = 0;

    QString lines() const;
};

} // namespace tarn::qt
