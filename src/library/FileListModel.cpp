#include "library/FileListModel.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>

using namespace Qt::StringLiterals;

FileListModel::FileListModel(QObject *parent) : QAbstractTableModel(parent)
{
    m_countTimer.setSingleShot(true);
    m_countTimer.setInterval(0);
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

Outcome<qsizetype> FileListModel::show(LibraryConnection &connection, FileListing listing,
                                       WhenEmpty empty)
{
    refreshHeader();
    if (Status begun = listing.begin(connection); !begun)
        return begun.failure();
    auto first = listing.next(connection, m_firstPage);
    if (!first)
        return first.failure();
    const qsizetype found = first.value().size();
    if (found == 0 && empty == WhenEmpty::KeepRows)
        return found;
    beginResetModel();
    m_connection = &connection;
    m_listing = std::move(listing);
    m_rows = std::move(first.value());
    m_nextPage = qMin(m_firstPage * 2, m_largestPage);
    endResetModel();
    return found;
}

void FileListModel::countRows()
{
    m_counting = m_listing;
    m_countSpan = m_leastSpan;
    if (m_counting.counted()) {
        m_countTimer.stop();
        emit counted(m_counting.count());
        return;
    }
    m_countTimer.start();
}

void FileListModel::countSlice()
{
    if (!m_connection)
        return;
    QElapsedTimer took;
    took.start();
    auto done = m_counting.countSlice(*m_connection, m_countSpan);
    if (!done)
        return; // a count that cannot be made leaves the status as it is
    if (done.value()) {
        emit counted(m_counting.count());
        return;
    }
    // Slices short enough that the window answers between them.
    if (took.elapsed() < 8)
        m_countSpan = qMin(m_countSpan * 2, m_mostSpan);
    else if (took.elapsed() > 30)
        m_countSpan = qMax(m_countSpan / 2, m_leastSpan);
    m_countTimer.start();
}

bool FileListModel::canFetchMore(const QModelIndex &parent) const
{
    return !parent.isValid() && m_connection && !m_listing.atEnd();
}

void FileListModel::fetchMore(const QModelIndex &parent)
{
    if (!canFetchMore(parent))
        return;
    auto page = m_listing.next(*m_connection, m_nextPage);
    if (page && !page.value().isEmpty()) {
        beginInsertRows({}, int(m_rows.size()), int(m_rows.size() + page.value().size() - 1));
        m_rows.append(std::move(page.value()));
        endInsertRows();
        m_nextPage = qMin(m_nextPage * 2, m_largestPage);
    }
    if (m_listing.atEnd())
        m_rows.squeeze();
}

int FileListModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_rows.size());
}

int FileListModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : ColumnCount;
}

QVariant FileListModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= m_rows.size())
        return {};
    if (role != Qt::DisplayRole && role != Qt::ToolTipRole)
        return {};
    const FileRow &r = m_rows[index.row()];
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
