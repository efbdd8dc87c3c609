#pragma once
// Where the store's file dialog opens: the folder files were last picked from for a store,
// kept in the user's own settings across runs, else the user's home (never the program's
// working folder, which a desktop session sets to anywhere).

#include <QString>
#include <QStringList>

class StoreStartFolder
{
public:
    // The remembered folder while it is still there, else the home folder.
    static QString folder();
    // Remembers the folder of the first file picked; nothing picked changes nothing.
    static void remember(const QStringList &picked);
};
