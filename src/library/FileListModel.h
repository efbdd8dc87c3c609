#pragma once
// The file grid's rows: header row with its pictures, one row per file. Rows come
// in pages as the view scrolls to them and the count comes between events, so a
// folder of a million files shows its first screen at once and holds only what
// was read.

#include "base/Outcome.h"
#include "library/FileListing.h"
#include "library/FileRow.h"
#include "library/FileRowPages.h"

#include <QAbstractTableModel>
#include <QIcon>
#include <QList>
#include <QTimer>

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

    // Counting goes a slice of ids at a time, `least` to `most` ids as each
    // slice proves quick or slow.
    void setCountSpans(qint64 least, qint64 most);
    // Where the server can stop a statement at a time limit, the count is first
    // tried whole within this many milliseconds (0: never).
    void setWholeCountBudget(int ms);
    // The count starts this many milliseconds after countRows(), so the first screen
    // paints before the count takes the thread (a window paints within a frame).
    void setFirstCountDelay(int ms) { m_firstCountDelay = qMax(0, ms); }

    // Rewrites the header row; keeps the rows of the previous fill.
    void refreshHeader();

    // Rewrites the header row, begins the listing and shows its first page; gives
    // the number of rows on it. If it cannot be read, or it is empty and `empty` is
    // KeepRows, the rows shown before stay.
    enum class WhenEmpty { Show, KeepRows };
    Outcome<qsizetype> show(LibraryConnection &connection, FileListing listing,
                            WhenEmpty empty = WhenEmpty::Show);
    // Counts the rows of the listing shown, between events, and emits counted();
    // at once if every row is read already. Showing another listing does not stop
    // it; the next countRows() does. A count that fails says nothing.
    void countRows();

    const FileRow &row(int r) const { return m_rows.at(r); }

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation,
                        int role = Qt::DisplayRole) const override;
    // A page that cannot be read ends the listing; the rows shown stay.
    bool canFetchMore(const QModelIndex &parent) const override;
    void fetchMore(const QModelIndex &parent) override;

signals:
    void counted(qint64 rows);

public:
    static QString headerText(int column);
    static QString headerIconFile(int column);

private:
    QString m_iconFolder;
    QIcon m_icons[ColumnCount];
    FileRowPages m_rows;
    LibraryConnection *m_connection = nullptr;
    FileListing m_listing;
    int m_firstPage = 128;
    int m_largestPage = 16384;
    int m_nextPage = 128;

    void countSlice();
    bool m_countingShown = false; // counting the shown listing, or m_counting
    FileListing m_counting;
    QTimer m_countTimer;
    qint64 m_leastSpan = 4096;
    qint64 m_mostSpan = qint64(1) << 24;
    qint64 m_countSpan = 4096;
    int m_firstCountDelay = 25;
    int m_wholeCountBudget = 100;
};
