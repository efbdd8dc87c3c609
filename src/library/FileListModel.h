#pragma once
// The file grid's rows: header row with its pictures, one row per file. Holds
// plain strings so a folder of 100,000 files lists at the speed of the query.

#include "library/FileRow.h"

#include <QAbstractTableModel>
#include <QIcon>
#include <QList>

class FileListModel : public QAbstractTableModel
{
    Q_OBJECT
public:
    static constexpr int ColumnCount = 4;

    explicit FileListModel(QObject *parent = nullptr);

    // Header pictures are read from this folder at every fill.
    void setIconFolder(const QString &folder) { m_iconFolder = folder; }

    // Rewrites the header row; keeps the rows of the previous fill.
    void refreshHeader();
    // Rewrites the header row and replaces every row.
    void fill(QList<FileRow> rows);

    const FileRow &row(int r) const { return m_rows.at(r); }

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation,
                        int role = Qt::DisplayRole) const override;

    static QString headerText(int column);
    static QString headerIconFile(int column);

private:
    QString m_iconFolder;
    QIcon m_icons[ColumnCount];
    QList<FileRow> m_rows;
};
