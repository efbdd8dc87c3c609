/*
 * Makes office documents by writing a small plain source file and having soffice convert it, and
 * reads documents back as text with soffice's --cat. Both directions go through run(), which
 * reports an error as text and success as an empty string. The profile, the sources and the raw
 * results stay in the temporary folder; only the finished document is moved to the caller's
 * folder.
 */
#include "OfficeSamples.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QUrl>

using namespace Qt::StringLiterals;

namespace {
// The text lands inside XML, so it is escaped: "A & B" becomes "A &amp; B" and the document stays
// well formed. The style has neither fill nor stroke, which leaves the words as the only thing
// drawn on the slide.
QString presentation(const QString &text)
{
    return uR"(<?xml version="1.0" encoding="UTF-8"?>
<office:document xmlns:office="urn:oasis:names:tc:opendocument:xmlns:office:1.0"
 xmlns:draw="urn:oasis:names:tc:opendocument:xmlns:drawing:1.0"
 xmlns:text="urn:oasis:names:tc:opendocument:xmlns:text:1.0"
 xmlns:svg="urn:oasis:names:tc:opendocument:xmlns:svg-compatible:1.0"
 xmlns:style="urn:oasis:names:tc:opendocument:xmlns:style:1.0"
 office:version="1.2" office:mimetype="application/vnd.oasis.opendocument.presentation">
<office:automatic-styles><style:style style:name="plain" style:family="graphic">
<style:graphic-properties draw:fill="none" draw:stroke="none"/></style:style></office:automatic-styles>
<office:body><office:presentation><draw:page draw:name="p1">
<draw:frame draw:style-name="plain" svg:x="2cm" svg:y="2cm" svg:width="20cm" svg:height="5cm"><draw:text-box>
<text:p>)"_s + text.toHtmlEscaped() + uR"(</text:p></draw:text-box></draw:frame></draw:page>
</office:presentation></office:body></office:document>
)"_s;
}
} // namespace

OfficeSamples::OfficeSamples() = default;

QString OfficeSamples::run(const QStringList &arguments, QByteArray *output)
{
    QProcess soffice;
    const QString profile = QUrl::fromLocalFile(m_work.filePath(u"profile"_s)).toString();
    soffice.start(u"soffice"_s, QStringList{u"-env:UserInstallation="_s + profile, u"--headless"_s} + arguments);
    // This also fails when soffice could not be started at all, so a missing program is reported
    // here through errorString().
    if (!soffice.waitForFinished(180000))
        return u"soffice did not finish: "_s + soffice.errorString();
    if (output)
        *output = soffice.readAllStandardOutput();
    if (soffice.exitStatus() != QProcess::NormalExit || soffice.exitCode() != 0)
        return u"soffice failed: "_s + QString::fromLocal8Bit(soffice.readAllStandardError());
    return {};
}

QString OfficeSamples::make(const QString &folder, const QString &name, const QString &text)
{
    const QFileInfo target(QDir(folder).filePath(name));
    const QString format = target.suffix();
    // The source type follows the wanted format: marks.xls is made from marks.csv, slides.ppt from
    // slides.fodp, and the rest, such as lesson.doc or notes.docx, from plain text. The comparison
    // is case-sensitive.
    const QString sourceSuffix = format == u"xls"_s ? u"csv"_s : format == u"ppt"_s ? u"fodp"_s : u"txt"_s;
    const QString source = m_work.filePath(target.completeBaseName() + u'.' + sourceSuffix);
    QFile file(source);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return u"cannot write "_s + source;
    // For a spreadsheet, "Marks" becomes the rows "Marks,42" and "1,2"; a comma in the text would
    // start another cell.
    if (format == u"ppt"_s)
        file.write(presentation(text).toUtf8());
    else if (format == u"xls"_s)
        file.write((text + u",42\n1,2\n"_s).toUtf8());
    else
        file.write((text + u"\n"_s).toUtf8());
    // Closing flushes the source to disk before soffice reads it.
    file.close();
    const QString outDir = m_work.filePath(u"out"_s);
    QDir().mkpath(outDir);
    if (QString error = run({u"--convert-to"_s, format, u"--outdir"_s, outDir, source}); !error.isEmpty())
        return error;
    // soffice names its result after the source's base name, so the path can be worked out
    // beforehand.
    const QString made = QDir(outDir).filePath(target.completeBaseName() + u'.' + format);
    // QFile::rename() does not replace an existing file, so an older target has to go first. The
    // rename also catches a run that exits with 0 but leaves no result.
    QFile::remove(target.filePath());
    if (!QFile::rename(made, target.filePath()))
        return u"soffice made nothing at "_s + made;
    return {};
}

// An error comes back in place of the text, so a caller that looks for certain words fails and can
// print the reason.
QString OfficeSamples::textOf(const QString &path)
{
    QByteArray output;
    if (QString error = run({u"--cat"_s, path}, &output); !error.isEmpty())
        return error;
    return QString::fromUtf8(output);
}
