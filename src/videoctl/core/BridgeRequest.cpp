/*
 * Translates between Qt values and the XML text of a player call, in both directions. encodeInvoke
 * builds a request from a name and arguments, parseInvoke takes such a request apart again, and
 * encodeResult writes a single return value. Both escaping functions share walk, which separates
 * characters XML can hold from those it can't; text content spells the latter as char elements,
 * which readStringElement turns back into UTF-16 units.
 */
#include "BridgeRequest.h"

#include <QXmlStreamReader>

#include <array>
#include <charconv>

using namespace Qt::StringLiterals;

namespace {

// Without a precision, to_chars writes the fewest digits that read back to the same value of type
// T. The type therefore matters: 0.1f gives "0.1", but the same value widened to double would give
// "0.10000000149011612".
template <typename T>
QString shortestNumber(T value)
{
    std::array<char, 64> buffer{};
    const auto result = std::to_chars(buffer.data(), buffer.data() + buffer.size(), value);
    return QString::fromLatin1(buffer.data(), result.ptr - buffer.data());
}

// XML 1.0 Char, one UTF-16 unit at a time; surrogates are checked as pairs by the caller.
bool xmlCarries(char16_t unit)
{
    return unit == 0x9 || unit == 0xA || unit == 0xD || (unit >= 0x20 && unit <= 0xD7FF)
        || (unit >= 0xE000 && unit <= 0xFFFD);
}

bool isHighSurrogate(char16_t unit)
{
    return unit >= 0xD800 && unit <= 0xDBFF;
}

bool isLowSurrogate(char16_t unit)
{
    return unit >= 0xDC00 && unit <= 0xDFFF;
}

// Hands each character XML can carry (one unit, or a whole surrogate pair) to carried, and each
// unit it cannot carry to raw.
template <typename Carried, typename Raw>
void walk(QStringView text, Carried carried, Raw raw)
{
    const qsizetype n = text.size();
    for (qsizetype i = 0; i < n; ++i) {
        const char16_t unit = text.at(i).unicode();
        // A pair must be tested before single units, since xmlCarries rejects both halves. D83D
        // DE00 goes out as one piece and the extra ++i steps over its second half; a lone D83D
        // falls through to raw.
        if (isHighSurrogate(unit) && i + 1 < n && isLowSurrogate(text.at(i + 1).unicode())) {
            carried(text.sliced(i, 2));
            ++i;
        } else if (xmlCarries(unit)) {
            carried(text.sliced(i, 1));
        } else {
            raw(unit);
        }
    }
}

// An attribute has no room for a char element, so a unit XML can't carry clears ok and the
// returned text is then unusable.
QString escapeAttribute(const QString &text, bool *ok)
{
    QString out;
    out.reserve(text.size());
    *ok = true;
    walk(
        text,
        [&](QStringView piece) {
            switch (piece.front().unicode()) {
            case u'&': out += u"&amp;"_s; break;
            case u'<': out += u"&lt;"_s; break;
            case u'>': out += u"&gt;"_s; break;
            case u'"': out += u"&quot;"_s; break;
            // literal blanks in an attribute are read back as spaces
            case u'\t': out += u"&#9;"_s; break;
            case u'\n': out += u"&#10;"_s; break;
            case u'\r': out += u"&#13;"_s; break;
            default: out += piece; break;
            }
        },
        [&](char16_t) { *ok = false; });
    return out;
}

// The text of a <string> element: characters and <char code="N"/> in any mix.
std::optional<QString> readStringElement(QXmlStreamReader &xml)
{
    // Starts just after the opening tag and returns once the closing tag is consumed, so the
    // caller's loop continues with the next sibling.
    QString text;
    while (!xml.atEnd()) {
        switch (xml.readNext()) {
        case QXmlStreamReader::Characters:
        case QXmlStreamReader::EntityReference:
            text += xml.text();
            break;
        case QXmlStreamReader::StartElement: {
            if (xml.name() != u"char")
                return std::nullopt;
            bool ok = false;
            const uint code = xml.attributes().value(u"code"_s).toUInt(&ok);
            // The code stands for one UTF-16 unit, so anything above 65535 would be cut short by
            // the char16_t cast.
            if (!ok || code > 0xFFFF)
                return std::nullopt;
            text += QChar(char16_t(code));
            // Consumes the closing tag of char too; otherwise the EndElement case would take it
            // for the end of the whole string.
            xml.skipCurrentElement();
            break;
        }
        case QXmlStreamReader::EndElement:
            return text;
        case QXmlStreamReader::Comment:
        case QXmlStreamReader::ProcessingInstruction:
            break;
        default:
            return std::nullopt;
        }
    }
    return std::nullopt;
}

} // namespace

namespace BridgeRequest {

QString escapeText(const QString &text)
{
    QString out;
    out.reserve(text.size());
    walk(
        text,
        [&](QStringView piece) {
            switch (piece.front().unicode()) {
            case u'&': out += u"&amp;"_s; break;
            case u'<': out += u"&lt;"_s; break;
            case u'>': out += u"&gt;"_s; break;
            // a reader turns CR and CR LF into LF; the reference survives
            case u'\r': out += u"&#13;"_s; break;
            default: out += piece; break;
            }
        },
        [&](char16_t unit) {
            // The unit is written in decimal: a lone D83D becomes code="55357", the form toUInt
            // reads back.
            out += u"<char code=\""_s + QString::number(unit) + u"\"/>"_s;
        });
    return out;
}

QString argumentText(const QVariant &value)
{
    // Float and double are kept apart so that each is shortened at its own precision.
    switch (value.metaType().id()) {
    case QMetaType::Float:
        return shortestNumber(value.toFloat());
    case QMetaType::Double:
        return shortestNumber(value.toDouble());
    default:
        return value.toString();
    }
}

// Gives nullopt for an empty name or one XML can't carry; arguments never cause a refusal. Only
// booleans keep their type, everything else travels as a string: the int 80 becomes
// <string>80</string> and parseInvoke returns it as text.
std::optional<QString> encodeInvoke(const QString &name, const QVariantList &arguments)
{
    bool nameOk = false;
    const QString escapedName = escapeAttribute(name, &nameOk);
    if (!nameOk || name.isEmpty())
        return std::nullopt;
    QString out = u"<invoke name=\""_s + escapedName + u"\" returntype=\"xml\"><arguments>"_s;
    for (const QVariant &argument : arguments) {
        if (argument.metaType().id() == QMetaType::Bool)
            out += argument.toBool() ? u"<true/>"_s : u"<false/>"_s;
        else
            out += u"<string>"_s + escapeText(argumentText(argument)) + u"</string>"_s;
    }
    out += u"</arguments></invoke>"_s;
    return out;
}

// Accepts only an invoke root with a non-empty name and an arguments element, which may be empty.
// Unknown elements beside arguments are skipped.
std::optional<InvokeCall> parseInvoke(const QString &request)
{
    QXmlStreamReader xml(request);
    if (!xml.readNextStartElement() || xml.name() != u"invoke")
        return std::nullopt;
    InvokeCall call;
    call.name = xml.attributes().value(u"name"_s).toString();
    if (call.name.isEmpty())
        return std::nullopt;
    bool sawArguments = false;
    while (xml.readNextStartElement()) {
        if (xml.name() != u"arguments") {
            xml.skipCurrentElement();
            continue;
        }
        sawArguments = true;
        while (xml.readNextStartElement()) {
            const auto element = xml.name().toString();
            if (element == u"string") {
                const auto text = readStringElement(xml);
                if (!text)
                    return std::nullopt;
                call.arguments.append(*text);
            } else if (element == u"number") {
                bool ok = false;
                const double number = xml.readElementText().toDouble(&ok);
                // A number that doesn't parse still takes its place as an undefined value, so
                // later arguments keep their positions.
                call.arguments.append(ok ? QVariant(number) : QVariant());
            } else if (element == u"true" || element == u"false") {
                call.arguments.append(element == u"true");
                xml.skipCurrentElement();
            } else {
                // null, undefined and anything we do not know arrive as undefined
                call.arguments.append(QVariant());
                xml.skipCurrentElement();
            }
        }
    }
    // readNextStartElement returns false both at a parent's end and on malformed XML, so only this
    // check tells a complete request from a broken or truncated one.
    if (xml.hasError() || !sawArguments)
        return std::nullopt;
    return call;
}

// An invalid variant means undefined and a nullptr variant means null. Unlike in encodeInvoke,
// numeric types are tagged as number here, so 2.5 becomes <number>2.5</number>.
QString encodeResult(const QVariant &value)
{
    if (!value.isValid())
        return u"<undefined/>"_s;
    switch (value.metaType().id()) {
    case QMetaType::Nullptr:
        return u"<null/>"_s;
    case QMetaType::Bool:
        return value.toBool() ? u"<true/>"_s : u"<false/>"_s;
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Float:
    case QMetaType::Double:
        return u"<number>"_s + argumentText(value) + u"</number>"_s;
    default:
        return u"<string>"_s + escapeText(value.toString()) + u"</string>"_s;
    }
}

} // namespace BridgeRequest
