#include "viewer/document/DocumentKind.h"

#include <QFileInfo>
#include <QStringList>

using namespace Qt::StringLiterals;

namespace DocumentKind {

namespace {
QString extension(const QString &fileName)
{
    return QFileInfo(fileName).suffix().toLower();
}
} // namespace

bool kitOpens(const QString &fileName)
{
    // The frame is asked to show what the viewer maps to it; ".mbd" (a database of
    // another program) is the one of those the kit has no filter for.
    return extension(fileName) != u"mbd"_s;
}

QString saveFormat(const QString &fileName)
{
    static const QStringList known = {u"doc"_s,  u"docx"_s, u"rtf"_s, u"odt"_s, u"xls"_s,
                                      u"xlsx"_s, u"ods"_s,  u"csv"_s, u"ppt"_s, u"pptx"_s,
                                      u"pps"_s,  u"ppsx"_s, u"odp"_s, u"txt"_s};
    const QString suffix = extension(fileName);
    return known.contains(suffix) ? suffix : QString();
}

} // namespace DocumentKind
