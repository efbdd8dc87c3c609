#pragma once
// One plain file name: what may reach a local path, an FTP command or a URL; and
// the stricter rule for a name the library is about to create.

#include "base/Outcome.h"

#include <QString>

class FileNameCheck
{
public:
    // Refuses an empty name, "." and "..", a path separator (/ or \), any control
    // character (CR and LF included) and text that is not valid Unicode (a lone
    // surrogate would reach the server and the disk as '?'), each with its own message.
    static Status plainName(const QString &name);

    // A name a stored or renamed file may take: plain, one the school's Windows
    // machines can save (none of < > : " | ? *, no trailing dot or blank, no device
    // name such as CON or COM1), and one a web address carries (no noncharacter such
    // as U+FFFE). Names already in the library need only plainName, so an older file
    // named "a?" can still be fetched, deleted or renamed away.
    static Status newName(const QString &name);
};
