#pragma once
// One line of the file grid, as the user sees it.

#include <QString>

struct FileRow
{
    QString name;
    QString siz;
    QString date; // the short date form in Chinese (2026/9/1)
    QString bz;
};

// Four implicitly shared strings: a move is a copy of their pointers.
Q_DECLARE_TYPEINFO(FileRow, Q_RELOCATABLE_TYPE);
