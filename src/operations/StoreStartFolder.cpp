#include "operations/StoreStartFolder.h"

#include <QDir>
#include <QFileInfo>
#include <QSettings>

using namespace Qt::StringLiterals;

namespace {

const QString Key = u"Store/LastFolder"_s;
// The program's own per-user settings, in the folder its settings file may lie in.
const QString Program = u"vossfelArduneTuvello"_s;

} // namespace

QString StoreStartFolder::folder()
{
    const QSettings settings(QSettings::UserScope, Program, Program);
    const QString remembered = settings.value(Key).toString();
    if (!remembered.isEmpty() && QFileInfo(remembered).isDir())
        return remembered;
    return QDir::homePath();
}

void StoreStartFolder::remember(const QStringList &picked)
{
    if (picked.isEmpty() || picked.first().isEmpty())
        return;
    QSettings settings(QSettings::UserScope, Program, Program);
    settings.setValue(Key, QFileInfo(picked.first()).absolutePath());
    settings.sync(); // another copy of the program started now opens there too
}
