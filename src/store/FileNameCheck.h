#pragma once
// One plain file name: what may reach a local path, an FTP command or a URL.

#include "base/Outcome.h"

#include <QString>

class FileNameCheck
{
public:
    // Refuses an empty name, "." and "..", a path separator (/ or \) and any
    // control character (CR and LF included), each with its own message.
    static Status plainName(const QString &name);
};
