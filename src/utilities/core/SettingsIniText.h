#pragma once
// A settings file in QSettings' ini form, read and edited as text. A value that QSettings
// would rebuild into an object ("@Variant(...)", "@ByteArray(...)", a list) stays text here
// and is never deserialized, whatever size it claims; plain texts read as QSettings reads
// them, and a text set here reads back the same through QSettings. Every other line of the
// file is kept byte for byte.

#include "base/Outcome.h"

#include <QByteArray>
#include <QList>
#include <QString>

#include <optional>

class SettingsIniText
{
public:
    // A file that is not there reads as empty.
    static Outcome<SettingsIniText> read(const QString &path);
    static SettingsIniText parse(const QByteArray &text);

    // The value of a key ("section/name") when it is a plain text; nothing when the key is
    // absent or holds something else.
    std::optional<QString> text(const QString &key) const;
    // Gives the key a plain text: its earlier lines go, the new one joins its section.
    void setText(const QString &key, const QString &value);

    QByteArray toBytes() const;
    // Replaces the file whole, never half-written; a new file is readable by its owner only.
    Status write(const QString &path) const;

private:
    struct Line
    {
        QByteArray raw;     // as in the file, with its line end
        QString section;    // a section header's section
        QString key;        // a value line's whole key
        QByteArray value;   // a value line's value as written
        bool header = false;
    };

    // Puts a value line at the end of its section's first block, or a new section at the end.
    void placeInSection(const Line &line, const Line &header);

    QList<Line> m_lines;
};
