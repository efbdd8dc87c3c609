/*
 * Feeds a table view with rows read a page at a time and counts the whole listing in short steps
 * on the same thread. show() replaces the listing once its first page has been read, and
 * fetchMore() appends further pages as the view asks. countRows() starts a single-shot timer, and
 * countSlice() re-arms it until the count is done or fails. The count runs on the shown listing or
 * on a copy of an earlier one. show() keeps a pointer to the connection, which must stay alive as
 * long as pages or counts may be read.
 */
#include "library/FileListModel.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>

using namespace Qt::StringLiterals;

FileListModel::FileListModel(QObject *parent) : QAbstractTableModel(parent)
{
    m_countTimer.setSingleShot(true);
    connect(&m_countTimer, &QTimer::timeout, this, &FileListModel::countSlice);
}

QString FileListModel::headerText(int column)
{
    static const QString texts[ColumnCount] = {u"文件"_s, u"大小"_s, u"存储时间"_s, u"备注"_s};
    return column >= 0 && column < ColumnCount ? texts[column] : QString();
}

QString FileListModel::headerIconFile(int column)
{
    static const QString files[ColumnCount] = {u"wenjian.ico"_s, u"daxiao.ico"_s,
                                               u"cunchushijian.ico"_s, u"beizhu.ico"_s};
    return column >= 0 && column < ColumnCount ? files[column] : QString();
}

void FileListModel::refreshHeader()
{
    for (int c = 0; c < ColumnCount; ++c) {
        const QString path = QDir(m_iconFolder).filePath(headerIconFile(c));
        // A missing picture leaves that header cell without one.
        m_icons[c] = QFileInfo::exists(path) ? QIcon(path) : QIcon();
    }
    emit headerDataChanged(Qt::Horizontal, 0, ColumnCount - 1);
}

// Clamped so that a page has at least one row and the largest is not below the first: (0, 0) gives
// 1 and 1. The new sizes take effect at the next show().
void FileListModel::setPageSizes(int first, int largest)
{
    m_firstPage = qMax(1, first);
    m_largestPage = qMax(m_firstPage, largest);
}

void FileListModel::setCountSpans(qint64 least, qint64 most)
{
    m_leastSpan = qMax<qint64>(1, least);
    m_mostSpan = qMax(m_leastSpan, most);
}

void FileListModel::setWholeCountBudget(int ms)
{
    m_wholeCountBudget = qMax(0, ms);
}

Outcome<qsizetype> FileListModel::show(LibraryConnection &connection, FileListing listing,
                                       WhenEmpty empty)
{
    refreshHeader();
    // All reading is done on the local listing, so an early return leaves m_listing and its rows
    // as they were.
    if (Status begun = listing.begin(connection); !begun)
        return begun.failure();
    QList<FileRow> first;
    first.reserve(m_firstPage);
    auto found = listing.next(connection, m_firstPage, first);
    if (!found)
        return found.failure();
    if (found.value() == 0 && empty == WhenEmpty::KeepRows)
        return found;
    // A count still running is of the listing leaving the grid: it goes on apart.
    if (m_countTimer.isActive() && m_countingShown) {
        // Must happen before m_listing is replaced below. The copy carries the ids and rows
        // counted so far, so the count resumes where it stood.
        m_counting = m_listing;
        m_countingShown = false;
    }
    beginResetModel();
    m_connection = &connection;
    m_listing = std::move(listing);
    m_rows.clear();
    m_rows.append(std::move(first));
    // With the default sizes the first page has 128 rows, and the following ones ask for 256, 512
    // and so on up to 16384.
    m_nextPage = qMin(m_firstPage * 2, m_largestPage);
    endResetModel();
    return found;
}

void FileListModel::countRows()
{
    // The shown listing counts itself, so rows read while scrolling are not
    // counted again, and a listing read to its end is counted.
    m_countingShown = true;
    // Drops the copy of an earlier listing, which ends a count still running on it.
    m_counting = FileListing();
    m_countSpan = m_leastSpan;
    if (m_listing.counted()) {
        m_countTimer.stop();
        emit counted(m_listing.count());
        return;
    }
    m_countTimer.start(m_firstCountDelay);
}

// Tries the count in one statement first; where that answers false, one slice of ids follows. The
// clock restarts in between, so only the slice's own time steers the span: a slice of 4096 ids
// done in 5 ms makes the next 8192, one that took 40 ms halves it.
void FileListModel::countSlice()
{
    if (!m_connection)
        return;
    FileListing &listing = m_countingShown ? m_listing : m_counting;
    QElapsedTimer took;
    took.start();
    auto done = listing.countWhole(*m_connection, m_wholeCountBudget);
    if (done && !done.value()) {
        took.restart();
        done = listing.countSlice(*m_connection, m_countSpan);
    }
    if (!done)
        return; // a count that cannot be made leaves the status as it is
    if (done.value()) {
        emit counted(listing.count());
        return;
    }
    // Slices short enough that the window answers between them.
    if (took.elapsed() < 8)
        m_countSpan = qMin(m_countSpan * 2, m_mostSpan);
    else if (took.elapsed() > 30)
        m_countSpan = qMax(m_countSpan / 2, m_leastSpan);
    // A zero delay returns to the event loop first, so waiting input and painting get their turn
    // before the next slice.
    m_countTimer.start(0);
}

bool FileListModel::canFetchMore(const QModelIndex &parent) const
{
    return !parent.isValid() && m_connection && !m_listing.atEnd();
}

void FileListModel::fetchMore(const QModelIndex &parent)
{
    if (!canFetchMore(parent))
        return;
    QList<FileRow> page;
    page.reserve(m_nextPage);
    auto read = m_listing.next(*m_connection, m_nextPage, page);
    // The page is read before anything is announced, because the view must be told the exact
    // range: 128 rows plus a page of 256 announces rows 128 to 383. A failed or empty page
    // announces nothing, and the listing is then at its end, so the view stops asking.
    if (read && read.value() > 0) {
        beginInsertRows({}, int(m_rows.size()), int(m_rows.size() + page.size() - 1));
        m_rows.append(std::move(page));
        endInsertRows();
        m_nextPage = qMin(m_nextPage * 2, m_largestPage);
    }
}

int FileListModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_rows.size());
}

int FileListModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : ColumnCount;
}

// The tooltip repeats the cell's text, so a value cut off by a narrow column can still be read.
QVariant FileListModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= m_rows.size())
        return {};
    if (role != Qt::DisplayRole && role != Qt::ToolTipRole)
        return {};
    const FileRow &r = m_rows.at(index.row());
    switch (index.column()) {
    case 0:
        return r.name;
    case 1:
        return r.siz;
    case 2:
        return r.date;
    case 3:
        return r.bz;
    }
    return {};
}

QVariant FileListModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || section < 0 || section >= ColumnCount)
        return QAbstractTableModel::headerData(section, orientation, role);
    if (role == Qt::DisplayRole)
        return headerText(section);
    if (role == Qt::DecorationRole && !m_icons[section].isNull())
        return m_icons[section];
    return {};
}
