#pragma once
// File names in a server's code page, through the C library's iconv: Qt built without
// ICU knows no GB18030 or GBK, glibc knows them all.

#include <QByteArray>
#include <QString>

#include <optional>

namespace CodePage {
// Whether the C library can convert into the named code page ("GB18030", "GBK", "BIG5").
bool isKnown(const QString &codePage);
// Whether names can go out in it: known, and ASCII compatible (each printable ASCII
// character one byte of its own value, both ways), as the FTP command around a name is
// ASCII. UTF-16, UTF-32 and EBCDIC pages cannot; GB18030, GBK and BIG5 can.
bool servesNames(const QString &codePage);
// The bytes of `text` in a code page that serves names; nothing when a character has no
// place in it, or when the bytes would not read back as `text` (CP932 writes "—¥" as bytes
// that read "―\"), or when they would hold a control byte.
std::optional<QByteArray> encode(const QString &text, const QString &codePage);
// The text of bytes in the code page; nothing for bytes that are not text in it.
std::optional<QString> decode(const QByteArray &bytes, const QString &codePage);
// The message that refuses a FtpNameEncoding setting naming a code page that cannot serve.
QString settingRefused(const QString &codePage);
} // namespace CodePage
