#pragma once
// File names in a server's code page, through the C library's iconv: Qt built without
// ICU knows no GB18030 or GBK, glibc knows them all.

#include <QByteArray>
#include <QString>

#include <optional>

namespace CodePage {
// Whether the C library can convert into the named code page ("GB18030", "GBK", "BIG5").
bool isKnown(const QString &codePage);
// The bytes of `text` in the code page; nothing when a character has no place in it.
std::optional<QByteArray> encode(const QString &text, const QString &codePage);
} // namespace CodePage
