#pragma once

#include <QAbstractTableModel>
#include <QString>
#include <functional>
#include <vector>

// Two columns of numbers for a table view, read from where they are held: the view asks only for
// the cells in sight, so a table of millions of rows costs what the view shows. Before any
// columns are given it shows a few numbered placeholder rows. Main thread only.
class TEEArrayModel : public QAbstractTableModel {
public:
    // The x and y columns as they are now; a null column counts as empty.
    struct TColumns {
        const std::vector<double>* X = nullptr;
        const std::vector<double>* Y = nullptr;
    };
    using TColumnSource = std::function<TColumns()>;

    static constexpr int PlaceholderRows = 4;

    explicit TEEArrayModel(QObject* parent);

    // The numbered placeholder rows under the two headers.
    void ShowPlaceholder(const QString& indexHeader, const QString& valueHeader);
    // Pairs as far as both columns reach, under the headers "X" and "Y"; one row with noValues
    // when there is none. The columns are read again for every cell drawn.
    void ShowColumns(TColumnSource source, const QString& noValues);

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

private:
    QString CellText(int row, int column) const;

    TColumnSource source;
    int rows = PlaceholderRows;
    bool placeholder = true;
    QString headers[2];
    QString emptyText;
};
