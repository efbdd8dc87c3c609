/*
 * Edits an INI settings file as lines of text, without rebuilding stored values into objects.
 * Parsing keeps each line's raw bytes beside its decoded key and its still escaped value; a lookup
 * decodes one value on demand. Setting a key swaps its lines for a new one, and writing joins the
 * raw bytes again, so untouched lines go back as they were read. Changes stay in memory until
 * write is called, which replaces the file with the lines held here.
 */
#include "utilities/core/SettingsIniText.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QStringList>

using namespace Qt::StringLiterals;

namespace {

bool isHexDigit(char c)
{
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

int hexValue(char c)
{
    // Expects a hex digit. Digits sort below letters in ASCII, so one comparison parts them; bit
    // 0x20 folds case, so 'B' becomes 'b' and gives 1 + 10 = 11.
    return c <= '9' ? c - '0' : (c | 0x20) - 'a' + 10;
}

// "a//b/" and "a/b" are one key to QSettings.
QString normalizedKey(const QString &key)
{
    return key.split(u'/', Qt::SkipEmptyParts).join(u'/');
}

// Keys and section names: "%XX" and "%UXXXX" stand for a character, '\' for '/'.
QString unescapedKey(QByteArrayView key)
{
    QString out;
    qsizetype i = 0;
    while (i < key.size()) {
        const char c = key[i];
        if (c == '\\') {
            out += u'/';
            ++i;
            continue;
        }
        // "%20" gives a blank and "%U4E2D" the unit 0x4E2D. With too few hex digits after it, the
        // '%' falls through and is copied as an ordinary character.
        if (c == '%' && i + 1 < key.size()) {
            const bool wide = key[i + 1] == 'U';
            const qsizetype first = i + 1 + (wide ? 1 : 0);
            const qsizetype digits = wide ? 4 : 2;
            bool hex = first + digits <= key.size();
            char16_t unit = 0;
            for (qsizetype d = first; hex && d < first + digits; ++d) {
                hex = isHexDigit(key[d]);
                unit = char16_t(unit * 16 + (hex ? hexValue(key[d]) : 0));
            }
            if (hex) {
                out += QChar(unit);
                i = first + digits;
                continue;
            }
        }
        // The run takes the current character unseen and looks for a stop after it, so a '%' that
        // was no escape still moves the loop on.
        qsizetype end = i + 1;
        while (end < key.size() && key[end] != '\\' && key[end] != '%')
            ++end;
        out += QString::fromUtf8(key.sliced(i, end - i));
        i = end;
    }
    return out;
}

// Undoes unescapedKey for one key part or a section name: "_ ps" becomes "_%20ps", and the '/'
// inside a nested section becomes a backslash.
QByteArray escapedKey(const QString &key)
{
    QByteArray out;
    for (const QChar c : key) {
        const char16_t u = c.unicode();
        if (u == u'/')
            out += '\\';
        else if ((u >= u'a' && u <= u'z') || (u >= u'A' && u <= u'Z') || (u >= u'0' && u <= u'9') ||
                 u == u'_' || u == u'-' || u == u'.')
            out += char(u);
        else if (u <= 0xFF)
            out += '%' + QByteArray::number(u, 16).toUpper().rightJustified(2, '0');
        else
            out += "%U" + QByteArray::number(u, 16).toUpper().rightJustified(4, '0');
    }
    return out;
}

// Blanks before limit came from escapes and belong to the text. For a value written as a\x20 plus
// one plain blank, limit is 2: the plain blank goes, the escaped one stays.
void chopBlanks(QString &text, qsizetype limit)
{
    while (text.size() > limit && (text.back() == u' ' || text.back() == u'\t'))
        text.chop(1);
}

// A value as written, unescaped: quotes, backslash escapes, line continuations. A comma
// outside quotes makes a list, which is not a plain text.
std::optional<QString> unescapedValue(QByteArrayView raw)
{
    static constexpr char Codes[][2] = {{'a', '\a'}, {'b', '\b'}, {'f', '\f'}, {'n', '\n'},
                                        {'r', '\r'}, {'t', '\t'}, {'v', '\v'}, {'"', '"'},
                                        {'?', '?'},  {'\'', '\''}, {'\\', '\\'}};
    QString out;
    bool inQuotes = false;
    bool quoted = false;
    qsizetype i = 0;
    const auto skipBlanks = [&] {
        while (i < raw.size() && (raw[i] == ' ' || raw[i] == '\t'))
            ++i;
    };
    skipBlanks();
    qsizetype chopLimit = 0;
    while (i < raw.size()) {
        const char c = raw[i];
        if (c == '\\') {
            if (++i >= raw.size())
                break;
            // A code that fits none of the cases below is dropped together with its backslash, so
            // \q adds nothing, nor does \x without a hex digit after it.
            const char code = raw[i++];
            bool known = false;
            for (const auto &pair : Codes)
                if (code == pair[0]) {
                    out += QChar(char16_t(pair[1]));
                    known = true;
                }
            if (!known && code == 'x' && i < raw.size() && isHexDigit(raw[i])) {
                // Takes as many hex digits as follow, not a fixed number; escapedValue has to
                // guard the character after such an escape for this reason. Past four digits the
                // low 16 bits remain.
                char16_t unit = 0;
                while (i < raw.size() && isHexDigit(raw[i]))
                    unit = char16_t((unit << 4) + hexValue(raw[i++]));
                out += QChar(unit);
            } else if (!known && code >= '0' && code <= '7') {
                char16_t unit = char16_t(code - '0');
                while (i < raw.size() && raw[i] >= '0' && raw[i] <= '7')
                    unit = char16_t((unit << 3) + (raw[i++] - '0'));
                out += QChar(unit);
            } else if (!known && (code == '\n' || code == '\r')) {
                // A continuation adds nothing to the text. Two different line-end characters in a
                // row count as one line end, two equal ones do not.
                if (i < raw.size() && (raw[i] == '\n' || raw[i] == '\r') && raw[i] != code)
                    ++i;
            }
            chopLimit = out.size();
        } else if (c == '"') {
            ++i;
            // One quote anywhere is enough to keep the trailing blanks at the end; those after a
            // closing quote are skipped here instead.
            quoted = true;
            inQuotes = !inQuotes;
            if (!inQuotes)
                skipBlanks();
        } else if (c == ',' && !inQuotes) {
            return std::nullopt;
        } else {
            // A comma that gets here stands inside quotes and is taken as the first character of
            // the run, so the loop advances.
            qsizetype end = i + 1;
            while (end < raw.size() && raw[end] != '\\' && raw[end] != '"' && raw[end] != ',')
                ++end;
            out += QString::fromUtf8(raw.sliced(i, end - i));
            i = end;
        }
    }
    if (!quoted)
        chopBlanks(out, chopLimit);
    return out;
}

// A text as QSettings writes one: a leading '@' doubled, escapes for controls, quotes and
// backslashes, and the whole in quotes when it holds ';', ',' or '=' or starts or ends in a
// blank. Any text comes back whole, as QSettings reads it.
QByteArray escapedValue(const QString &text)
{
    // Keeps a text that starts with '@' from being read as an object: "@x" is stored as "@@x", and
    // text() takes one '@' off again.
    const QString value = text.startsWith(u'@') ? u'@' + text : text;
    QByteArray out;
    QString run; // characters that go out as UTF-8
    // Must run before bytes are added to out directly, or the pending characters would land behind
    // them.
    const auto flush = [&] {
        out += run.toUtf8();
        run.clear();
    };
    bool needsQuotes = false;
    bool escapeNextIfHex = false;
    for (const QChar c : value) {
        const char16_t u = c.unicode();
        if (u == u';' || u == u',' || u == u'=')
            needsQuotes = true;
        // Reading an escape is greedy: U+0001 followed by 'b' written as \x1b would come back as
        // one character, so it becomes \x1\x62. The flag stays set, because the digit is now an
        // escape too and the next one needs the same care.
        if (escapeNextIfHex && u < 0x80 && isHexDigit(char(u))) {
            flush();
            out += "\\x" + QByteArray::number(u, 16);
            continue;
        }
        escapeNextIfHex = false;
        // The position found here picks the letter from "abfnrtv" below, so both lists must keep
        // the same order: a line feed is at 3, which gives 'n'.
        const qsizetype named = QStringView(u"\a\b\f\n\r\t\v").indexOf(QChar(u));
        if (u == u'\0') {
            flush();
            out += "\\0";
            escapeNextIfHex = true;
        } else if (named >= 0 && u < 0x20) {
            flush();
            out += '\\';
            out += "abfnrtv"[named];
        } else if (u == u'"' || u == u'\\') {
            flush();
            out += '\\';
            out += char(u);
        } else if (u <= 0x1F || c.isSurrogate() || u == 0xFEFF) {
            // Surrogates go as units, so even a lone one comes back; QSettings' reading
            // would drop a byte-order mark written as UTF-8.
            flush();
            // One escape per UTF-16 unit: U+1F512 goes out as \xd83d\xdd12.
            out += "\\x" + QByteArray::number(u, 16);
            escapeNextIfHex = true;
        } else {
            run += c;
        }
    }
    flush();
    // Unquoted, a ';' would start a comment, a ',' would make a list and outer blanks would be
    // stripped on reading. Tabs need no test, having gone out as escapes.
    if (needsQuotes || out.startsWith(' ') || out.endsWith(' '))
        out = '"' + out + '"';
    return out;
}

// Where a line's text ends: at its line end outside quotes, or at a ';' that starts a comment.
struct LineSpan
{
    qsizetype contentEnd;
    qsizetype equals; // -1: no '=' outside quotes
    qsizetype next;   // past the line end
};

// Finds one line from start. A ';' outside quotes fixes where the content ends, but the scan goes
// on, since next must lie past the line end. Each call moves at least one byte forward while data
// is left, which is what ends the loop in parse.
LineSpan spanOf(QByteArrayView data, qsizetype start)
{
    qsizetype i = start;
    bool inQuotes = false;
    LineSpan span{-1, -1, 0};
    while (i < data.size()) {
        const char c = data[i];
        if ((c == '\n' || c == '\r') && !inQuotes)
            break;
        if (c == '\\') {
            // The next character is escaped; an escaped line end continues the line.
            ++i;
            if (i < data.size()) {
                const char escaped = data[i++];
                if (i < data.size() && ((escaped == '\n' && data[i] == '\r') ||
                                        (escaped == '\r' && data[i] == '\n')))
                    ++i;
            }
            continue;
        }
        if (c == '"')
            inQuotes = !inQuotes;
        else if (c == '=' && !inQuotes && span.equals < 0)
            span.equals = i;
        else if (c == ';' && !inQuotes && span.contentEnd < 0)
            span.contentEnd = i; // the rest of the line is a comment
        ++i;
    }
    i = std::min(i, data.size());
    if (span.contentEnd < 0)
        span.contentEnd = i;
    // An '=' behind the ';' belongs to the comment: ";a=b" has its content end at 0 and its '=' at
    // 2, so the line counts as having no key.
    if (span.equals >= span.contentEnd)
        span.equals = -1;
    if (i < data.size() && data[i] == '\r')
        ++i;
    if (i < data.size() && data[i] == '\n')
        ++i;
    span.next = i;
    return span;
}

} // namespace

Outcome<SettingsIniText> SettingsIniText::read(const QString &path)
{
    QFile file(path);
    // A missing file is an empty set of lines, not a failure, so the first value can be set before
    // any file exists.
    if (!file.exists())
        return SettingsIniText();
    if (!file.open(QIODevice::ReadOnly))
        return Failure{u"无法读取设置文件 %1：%2"_s.arg(path, file.errorString())};
    return parse(file.readAll());
}

SettingsIniText SettingsIniText::parse(const QByteArray &text)
{
    SettingsIniText ini;
    QString section;
    qsizetype pos = 0;
    while (pos < text.size()) {
        const LineSpan span = spanOf(text, pos);
        Line line;
        // The raw pieces include their line ends and follow each other without gaps, so joined
        // they give the input byte for byte.
        line.raw = text.sliced(pos, span.next - pos);
        qsizetype start = pos;
        while (start < span.contentEnd && (text[start] == ' ' || text[start] == '\t'))
            ++start;
        const QByteArrayView content = QByteArrayView(text).sliced(start, span.contentEnd - start);
        if (content.startsWith('[')) {
            const qsizetype close = content.indexOf(']');
            // Without a closing bracket the name runs to the end of the content: "[ab" has size 3
            // and yields 3 - 1 = 2 bytes.
            const QByteArray name =
                content.sliced(1, (close < 0 ? content.size() : close) - 1).toByteArray().trimmed();
            // QSettings keeps keys without a section under [General]; a section really called that
            // is written with a leading '%', which is taken off here.
            if (name.compare("general", Qt::CaseInsensitive) == 0)
                section.clear();
            else if (name.compare("%general", Qt::CaseInsensitive) == 0)
                section = QString::fromLatin1(name.sliced(1));
            else
                section = normalizedKey(unescapedKey(name));
            line.header = true;
            line.section = section;
        } else if (span.equals >= 0) {
            const QByteArray name = text.sliced(start, span.equals - start).trimmed();
            const QString key = unescapedKey(name);
            // The section goes in front, so "_ShowSelect" under [_System] is found as
            // "_System/_ShowSelect".
            line.key = normalizedKey(section.isEmpty() ? key : section + u'/' + key);
            line.value = text.sliced(span.equals + 1, span.contentEnd - span.equals - 1);
        }
        // Blank lines and comments are stored as well, with an empty key, so that writing puts
        // them back.
        ini.m_lines.append(line);
        pos = span.next;
    }
    return ini;
}

std::optional<QString> SettingsIniText::text(const QString &key) const
{
    const QString wanted = normalizedKey(key);
    // The last line of a key is the one QSettings keeps.
    for (auto it = m_lines.crbegin(); it != m_lines.crend(); ++it) {
        if (it->header || it->key != wanted)
            continue;
        const std::optional<QString> value = unescapedValue(it->value);
        if (!value || !value->startsWith(u'@'))
            return value;
        // QSettings rebuilds these into objects; "@String(...)" is a text in disguise.
        if (value->endsWith(u')')) {
            for (const QStringView object : {u"@ByteArray(", u"@Variant(", u"@DateTime(", u"@Rect(",
                                             u"@Size(", u"@Point("})
                if (value->startsWith(object))
                    return std::nullopt;
            if (*value == u"@Invalid()")
                return std::nullopt;
            // The prefix is 8 characters long: "@String(ab)" leaves "ab)", and dropping the
            // bracket gives "ab".
            if (value->startsWith(u"@String("))
                return value->sliced(8).chopped(1);
        }
        if (value->startsWith(u"@@"))
            return value->sliced(1);
        return value;
    }
    return std::nullopt;
}

void SettingsIniText::setText(const QString &key, const QString &value)
{
    const QString whole = normalizedKey(key);
    // Removes every duplicate, as an old line left further down would win over the new one.
    // Headers stay, even over an emptied section.
    m_lines.removeIf([&](const Line &line) { return !line.header && line.key == whole; });
    const qsizetype slash = whole.lastIndexOf(u'/');
    const QString section = slash < 0 ? QString() : whole.left(slash);
    Line line;
    line.key = whole;
    // Kept escaped like a parsed value, because text() unescapes what it finds here.
    line.value = escapedValue(value);
    line.raw = escapedKey(whole.mid(slash + 1)) + '=' + line.value + '\n';
    Line header;
    header.header = true;
    // For a key without a section this header is not written: placeInSection then starts at the
    // top of the file, and the block below leaves it out.
    header.section = section;
    header.raw = '[' + escapedKey(section) + "]\n";

    // Tried on a copy, then turned into bytes, parsed and looked up again, since the line list
    // alone does not show that an open quote above takes in the new line. If the lookup fails, the
    // block below starts from the untouched lines.
    SettingsIniText placed = *this;
    placed.placeInSection(line, header);
    // A file that ends inside quotes or in a continued line would swallow a line put after
    // it; then the key goes first, in a block of its own.
    if (parse(placed.toBytes()).text(whole) == value) {
        *this = placed;
        return;
    }
    // Lines before the first header have no section and would fall into one put above them. For
    // "x=1" and the key "S/k" the order becomes [S], k, [General], x=1, which leaves x where it
    // was.
    const bool rootLinesFirst = !m_lines.isEmpty() && !m_lines.front().header;
    Line general;
    general.header = true;
    general.raw = "[General]\n";
    QList<Line> first;
    if (!section.isEmpty())
        first << header;
    first << line;
    if (!section.isEmpty() && rootLinesFirst)
        first << general;
    m_lines = first + m_lines;
}

void SettingsIniText::placeInSection(const Line &line, const Line &header)
{
    // The section's first block: from its header (the file's start for no section) to the
    // next header; a section not there yet goes at the end.
    qsizetype begin = header.section.isEmpty() ? 0 : -1;
    for (qsizetype i = 0; begin < 0 && i < m_lines.size(); ++i)
        if (m_lines[i].header && m_lines[i].section == header.section)
            begin = i + 1;
    // Otherwise a last line "a=1" without a line end and a new "b=2" would be written as "a=1b=2".
    if (!m_lines.isEmpty() && !m_lines.back().raw.endsWith('\n'))
        m_lines.back().raw += '\n';
    if (begin < 0) {
        if (!m_lines.isEmpty()) {
            Line blank;
            blank.raw = "\n";
            m_lines.append(blank);
        }
        m_lines << header << line;
        return;
    }
    // Goes behind the last line of the block that is not blank, so blank lines before the next
    // header stay there. With [S], a=1, a blank line and [T], begin is 1 and the new line lands at
    // 2.
    qsizetype at = begin;
    for (qsizetype i = begin; i < m_lines.size() && !m_lines[i].header; ++i)
        if (!m_lines[i].raw.trimmed().isEmpty())
            at = i + 1;
    m_lines.insert(at, line);
}

QByteArray SettingsIniText::toBytes() const
{
    QByteArray out;
    for (const Line &line : m_lines)
        out += line.raw;
    return out;
}

Status SettingsIniText::write(const QString &path) const
{
    const QFileInfo info(path);
    if (!QDir().mkpath(info.absolutePath()))
        return Failure{u"无法创建文件夹 %1。"_s.arg(info.absolutePath())};
    // Has to be asked before commit creates the file. A new file is then limited to its owner
    // before it appears under its name.
    const bool existed = info.exists();
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return Failure{u"无法写入设置文件 %1：%2"_s.arg(path, file.errorString())};
    // The result needs no check here: QSaveFile remembers a failed write and commit then fails,
    // leaving the previous file in place.
    file.write(toBytes());
    if (!existed)
        file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    if (!file.commit())
        return Failure{u"无法写入设置文件 %1：%2"_s.arg(path, file.errorString())};
    return {};
}
