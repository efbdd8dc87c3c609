/*
 * Derives the columns of a new row from a file name, its byte count and the target folder, without
 * touching disk or database.
 */
#include "library/FileRecordBuilder.h"

#include "library/LibraryNames.h"


using namespace Qt::StringLiterals;

QString FileRecordBuilder::typeOf(const QString &name)
{
    const qsizetype dot = name.indexOf(u'.');
    if (dot < 0)
        return name.left(3);
    // The first dot decides: "a.tar.gz" gives "tar", "photo.jpeg" gives "jpe", and a name ending
    // in its only dot gives an empty type.
    return name.mid(dot + 1, 3);
}

QString FileRecordBuilder::sizeOf(qint64 bytes)
{
    // QString::number always writes the C locale's '.', whatever the user's locale.
    return QString::number(static_cast<double>(bytes) / 1048576.0, 'f', 3);
}

QString FileRecordBuilder::noteOf(const QString &text1)
{
    return text1 == LibraryNames::NotePlaceholder ? u""_s : text1;
}

FileRecord FileRecordBuilder::build(const QString &fileName, qint64 bytes,
                                    const StoreTarget &target)
{
    FileRecord r;
    r.url = fileName;
    r.sx = typeOf(fileName);
    // No separator is inserted, here or in lx below: the parts are joined exactly as given.
    r.path = target.serverUploadPath + fileName;
    r.us = target.account;
    r.lx = target.currentFolderName + target.clickedNodePath;
    r.name = fileName;
    r.siz = sizeOf(bytes);
    r.bz = noteOf(target.note);
    r.date = target.today;
    return r;
}
