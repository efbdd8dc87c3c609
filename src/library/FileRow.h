#pragma once
// One line of the file grid, as the user sees it.

#include <QString>

struct FileRow
{
    QString name;
    QString siz;
    QString date; // the system's short date form
    QString bz;
};
