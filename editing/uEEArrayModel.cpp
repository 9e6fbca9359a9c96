/*
 * A two-column table model that reads its numbers on demand through a source callback instead of
 * copying them. ShowPlaceholder and ShowColumns each reset the model into one of three states:
 * placeholder rows numbered 0 to 3; a single row with the empty text when the source yields no
 * pairs; or one row per pair, up to the shorter column. data hands display requests to CellText,
 * which calls the source again for every cell.
 */
#include "editing/uEEArrayModel.h"

#include "channels/uNumConvert.h"

#include <algorithm>
#include <limits>

TEEArrayModel::TEEArrayModel(QObject* parent) : QAbstractTableModel(parent) {}

void TEEArrayModel::ShowPlaceholder(const QString& indexHeader, const QString& valueHeader) {
    beginResetModel();
    source = nullptr;
    placeholder = true;
    rows = PlaceholderRows;
    headers[0] = indexHeader;
    headers[1] = valueHeader;
    endResetModel();
}

void TEEArrayModel::ShowColumns(TColumnSource columns, const QString& noValues) {
    beginResetModel();
    source = std::move(columns);
    placeholder = false;
    const TColumns c = source ? source() : TColumns();
    // Example: 1000 x values and 998 y values give 998 rows. A null column gives 0 and so the
    // single empty-text row.
    const std::size_t n = c.X && c.Y ? std::min(c.X->size(), c.Y->size()) : 0;
    // A view counts its rows in int; a table longer than that shows its first rows.
    rows = n == 0 ? 1 : int(std::min<std::size_t>(n, std::numeric_limits<int>::max()));
    // Without a source, CellText shows the empty text instead of reading the columns.
    if (n == 0) source = nullptr;
    headers[0] = QStringLiteral("X");
    headers[1] = QStringLiteral("Y");
    emptyText = noValues;
    endResetModel();
}

int TEEArrayModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : rows;
}

int TEEArrayModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : 2;
}

QString TEEArrayModel::CellText(int row, int column) const {
    if (placeholder) return column == 0 ? QString::number(row) : QString();
    // In the empty state the X cell holds a single space and the Y cell the noValues text.
    if (!source) return column == 0 ? QStringLiteral(" ") : emptyText;
    const TColumns c = source();
    const std::vector<double>* values = column == 0 ? c.X : c.Y;
    // The columns may have changed since the rows were counted.
    if (!values || std::size_t(row) >= values->size()) return QString();
    return QString::fromStdString(FloatToStrUser((*values)[std::size_t(row)]));
}

QVariant TEEArrayModel::data(const QModelIndex& index, int role) const {
    // Indexes beyond the counted rows or the two columns are turned away before any source call.
    if (!index.isValid() || index.row() >= rows || index.column() > 1) return {};
    if (role == Qt::DisplayRole) return CellText(index.row(), index.column());
    if (role == Qt::TextAlignmentRole)
        return QVariant::fromValue(Qt::Alignment(Qt::AlignRight | Qt::AlignVCenter));
    return {};
}

QVariant TEEArrayModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation == Qt::Horizontal && role == Qt::DisplayRole && section >= 0 && section < 2)
        return headers[section];
    return QAbstractTableModel::headerData(section, orientation, role);
}

Qt::ItemFlags TEEArrayModel::flags(const QModelIndex& index) const {
    // Cells are only enabled, so they can be neither selected nor edited.
    return index.isValid() ? Qt::ItemIsEnabled : Qt::NoItemFlags;
}
