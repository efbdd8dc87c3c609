#pragma once
// The file grid's rows: header row with its pictures, one row per file. Rows come
// in pages as the view scrolls to them, so a folder of a million files shows its
// first screen at once and holds only what was read.

#include "base/Outcome.h"
#include "library/FileListing.h"
#include "library/FileRow.h"

#include <QAbstractTableModel>
#include <QIcon>
#include <QList>

class LibraryConnection;

class FileListModel : public QAbstractTableModel
{
    Q_OBJECT
public:
    static constexpr int ColumnCount = 4;

    explicit FileListModel(QObject *parent = nullptr);

    // Header pictures are read from this folder at every fill.
    void setIconFolder(const QString &folder) { m_iconFolder = folder; }
    // Pages start at `first` rows and double up to `largest` while the user scrolls on.
    void setPageSizes(int first, int largest);

    // Rewrites the header row; keeps the rows of the previous fill.
    void refreshHeader();
    // Rewrites the header row and shows a measured listing, reading its first page.
    // If that page cannot be read the rows shown before stay.
    Status show(LibraryConnection &connection, FileListing listing);

    const FileRow &row(int r) const { return m_rows.at(r); }

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation,
                        int role = Qt::DisplayRole) const override;
    // A page that cannot be read ends the listing; the rows shown stay.
    bool canFetchMore(const QModelIndex &parent) const override;
    void fetchMore(const QModelIndex &parent) override;

    static QString headerText(int column);
    static QString headerIconFile(int column);

private:
    QString m_iconFolder;
    QIcon m_icons[ColumnCount];
    QList<FileRow> m_rows;
    LibraryConnection *m_connection = nullptr;
    FileListing m_listing;
    int m_firstPage = 128;
    int m_largestPage = 16384;
    int m_nextPage = 128;
};
