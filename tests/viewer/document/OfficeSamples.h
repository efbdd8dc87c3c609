#pragma once
// Documents made by LibreOffice itself for the tests, and its reading of a document
// back as text. Each conversion runs soffice with a profile of its own, so it never
// meets the kit's profile.

#include <QString>
#include <QTemporaryDir>

class OfficeSamples
{
public:
    OfficeSamples();

    // Makes `name` (".doc", ".xls" or ".ppt" by its extension) in `folder`, holding `text`.
    // Empty on success, else why not.
    QString make(const QString &folder, const QString &name, const QString &text);
    // The text of a text document, as soffice reads it.
    QString textOf(const QString &path);

private:
    QString run(const QStringList &arguments, QByteArray *output = nullptr);

    QTemporaryDir m_work;
};
