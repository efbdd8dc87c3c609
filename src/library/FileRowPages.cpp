#include "library/FileRowPages.h"

#include <algorithm>

const FileRow &FileRowPages::at(qsizetype r) const
{
    Q_ASSERT(r >= 0 && r < m_size);
    // The last page whose first row is at or before r.
    const auto page = std::upper_bound(m_starts.cbegin(), m_starts.cend(), r) - m_starts.cbegin() - 1;
    return m_pages[page][r - m_starts[page]];
}

void FileRowPages::append(QList<FileRow> page)
{
    if (page.isEmpty())
        return;
    // A short last page gives back the room reserved for a whole one.
    if (page.capacity() > page.size() + page.size() / 4)
        page.squeeze();
    m_starts.append(m_size);
    m_size += page.size();
    m_pages.append(std::move(page));
}

void FileRowPages::clear()
{
    m_pages.clear();
    m_starts.clear();
    m_size = 0;
}
