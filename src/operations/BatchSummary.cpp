#include "operations/BatchSummary.h"

using namespace Qt::StringLiterals;

void BatchSummary::notStored(const QString &name, const QString &reason)
{
    ++m_notStored;
    // A reason of several lines would split its group; it reads as well on one.
    const QString oneLine = reason.trimmed().replace(u'\n', u' ');
    // Reasons are compared after being put on one line, so texts differing only in outer blanks or
    // line breaks share a group.
    for (Group &group : m_groups) {
        if (group.reason == oneLine) {
            group.names << name;
            return;
        }
    }
    m_groups.append({oneLine, {name}});
}

QString BatchSummary::text(int elapsedSeconds) const
{
    const int all = m_stored + m_notStored;
    QStringList lines;
    if (m_notStored == 0) {
        lines << u"存储完毕!"_s << u"共存储 %1 个文件。"_s.arg(all);
    } else {
        // "存储完毕!" only when every file is stored: a first line a teacher reads alone.
        if (m_stored > 0)
            lines << u"有 %1 个文件没有存储："_s.arg(m_notStored)
                  << u"共 %1 个文件，已存储 %2 个，以下 %3 个没有存储："_s.arg(all).arg(m_stored).arg(
                         m_notStored);
        else
            lines << u"没有存储任何文件，以下 %1 个文件都没有存储："_s.arg(m_notStored);
        for (const Group &group : m_groups) {
            QString names = group.names.mid(0, NamesPerReason).join(u"、"_s);
            if (group.names.size() > NamesPerReason)
                names += u" 等 %1 个文件"_s.arg(group.names.size());
            lines << names + u"："_s + group.reason;
        }
    }
    lines << u"此次存储耗时"_s + QString::number(elapsedSeconds) + u"秒！"_s;
    return lines.join(u'\n');
}
