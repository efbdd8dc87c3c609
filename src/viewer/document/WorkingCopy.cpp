/*
 * Builds the paths of a document's local copy and of its saves, all inside one temporary folder.
 */
#include "viewer/document/WorkingCopy.h"

#include <QDir>

using namespace Qt::StringLiterals;

namespace {
// The name becomes one segment of a path, so a separator or a dot name could lead out of the
// folder: "a/b.odt" gives "document".
QString plainName(const QString &name)
{
    const bool plain = !name.isEmpty() && name != u"."_s && name != u".."_s &&
                       !name.contains(u'/') && !name.contains(u'\\') &&
                       std::none_of(name.begin(), name.end(),
                                    [](QChar c) { return c.category() == QChar::Other_Control; });
    return plain ? name : u"document"_s;
}
} // namespace

WorkingCopy::WorkingCopy(const QString &addressName)
    : m_dir(QDir::tempPath() + u"/vat-document-XXXXXX"_s), m_name(plainName(addressName))
{
}

QString WorkingCopy::path() const
{
    return m_dir.filePath(m_name);
}

QString WorkingCopy::savePath()
{
    // The counter rises first, so saves go to save-1, save-2 and so on, and none meets an earlier
    // one's file.
    const QString folder = m_dir.filePath(u"save-"_s + QString::number(++m_saves));
    QDir().mkpath(folder);
    return QDir(folder).filePath(m_name);
}
