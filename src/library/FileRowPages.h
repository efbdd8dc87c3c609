#pragma once
// The rows of a listing as the pages they were read in. A page is never moved or
// grown once read, so a listing read to its end of a million rows costs no copy of
// the rows read before and holds no spare room beyond its last page.

#include "library/FileRow.h"

#include <QList>

class FileRowPages
{
public:
    qsizetype size() const { return m_size; }
    bool isEmpty() const { return m_size == 0; }
    // The row at `r`, 0 <= r < size().
    const FileRow &at(qsizetype r) const;

    // An empty page adds nothing.
    void append(QList<FileRow> page);
    void clear();

private:
    QList<QList<FileRow>> m_pages;
    QList<qsizetype> m_starts; // the first row of each page
    qsizetype m_size = 0;
};
