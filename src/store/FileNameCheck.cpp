#include "store/FileNameCheck.h"

#include "store/StoreError.h"
#include "store/StoreMessages.h"

#include <QList>
#include <QStringView>

#include <array>

namespace {

// Windows opens a device instead of a file for these, whatever the extension.
bool isDeviceName(QStringView name)
{
    QStringView stem = name.left(name.indexOf(u'.')); // whole name when there is no dot
    while (stem.endsWith(u' '))
        stem.chop(1);
    static constexpr std::array<QStringView, 4> plain = {u"CON", u"PRN", u"AUX", u"NUL"};
    for (const QStringView device : plain) {
        if (stem.compare(device, Qt::CaseInsensitive) == 0)
            return true;
    }
    if (stem.size() != 4)
        return false;
    const QStringView port = stem.left(3);
    if (port.compare(u"COM", Qt::CaseInsensitive) != 0 &&
        port.compare(u"LPT", Qt::CaseInsensitive) != 0)
        return false;
    // COM0..COM9 and the superscript ones, which Windows reserves as well.
    const char16_t digit = stem[3].unicode();
    return (digit >= u'0' && digit <= u'9') || digit == u'\u00B9' || digit == u'\u00B2' ||
           digit == u'\u00B3';
}

} // namespace

Status FileNameCheck::plainName(const QString &name)
{
    if (name.isEmpty())
        return storeFailure(StoreError::InvalidName, StoreMessages::emptyName());
    // Before anything quotes the name: a lone surrogate has no character to show.
    if (!name.isValidUtf16())
        return storeFailure(StoreError::InvalidName, StoreMessages::nameNotUnicode());
    // Control characters first: the separator message quotes the name, so it must be clean.
    for (const QChar c : name) {
        if (c.category() == QChar::Other_Control)
            return storeFailure(StoreError::InvalidName, StoreMessages::nameWithControl());
    }
    if (name.contains(u'/') || name.contains(u'\\'))
        return storeFailure(StoreError::InvalidName, StoreMessages::nameWithSeparator(name));
    // With no separator left, ".." can only be the whole name.
    if (name == u"." || name == u"..")
        return storeFailure(StoreError::InvalidName, StoreMessages::dotName());
    return {};
}

Status FileNameCheck::newName(const QString &name)
{
    if (Status plain = plainName(name); !plain)
        return plain;
    for (const QChar c : name) {
        if (QStringView(u"<>:\"|?*").contains(c))
            return storeFailure(StoreError::InvalidName, StoreMessages::nameWithReserved(name));
    }
    // U+FFFE, U+FFFF and the other noncharacters stand for no text: a web address cannot
    // carry them (it decodes them into U+FFFD, the name of another file).
    for (const uint c : name.toUcs4())
        if (QChar::isNonCharacter(c))
            return storeFailure(StoreError::InvalidName, StoreMessages::nameWithNoncharacter());
    if (name.endsWith(u'.') || name.endsWith(u' '))
        return storeFailure(StoreError::InvalidName, StoreMessages::nameWithTrailingDot(name));
    if (isDeviceName(name))
        return storeFailure(StoreError::InvalidName, StoreMessages::deviceName(name));
    return {};
}
