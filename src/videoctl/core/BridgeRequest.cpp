#include "BridgeRequest.h"

#include <QXmlStreamReader>

#include <array>
#include <charconv>

using namespace Qt::StringLiterals;

namespace {

template <typename T>
QString shortestNumber(T value)
{
    std::array<char, 64> buffer{};
    const auto result = std::to_chars(buffer.data(), buffer.data() + buffer.size(), value);
    return QString::fromLatin1(buffer.data(), result.ptr - buffer.data());
}

} // namespace

namespace BridgeRequest {

QString escapeText(const QString &text)
{
    QString out;
    out.reserve(text.size());
    for (const QChar c : text) {
        if (c == u'&')
            out += u"&amp;"_s;
        else if (c == u'<')
            out += u"&lt;"_s;
        else if (c == u'>')
            out += u"&gt;"_s;
        else
            out += c;
    }
    return out;
}

QString argumentText(const QVariant &value)
{
    switch (value.metaType().id()) {
    case QMetaType::Float:
        return shortestNumber(value.toFloat());
    case QMetaType::Double:
        return shortestNumber(value.toDouble());
    default:
        return value.toString();
    }
}

QString encodeInvoke(const QString &name, const QVariantList &arguments)
{
    QString out = u"<invoke name=\""_s + name + u"\" returntype=\"xml\"><arguments>"_s;
    for (const QVariant &argument : arguments) {
        if (argument.metaType().id() == QMetaType::Bool)
            out += argument.toBool() ? u"<true/>"_s : u"<false/>"_s;
        else
            out += u"<string>"_s + escapeText(argumentText(argument)) + u"</string>"_s;
    }
    out += u"</arguments></invoke>"_s;
    return out;
}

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
                call.arguments.append(xml.readElementText());
            } else if (element == u"number") {
                bool ok = false;
                const double number = xml.readElementText().toDouble(&ok);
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
    if (xml.hasError() || !sawArguments)
        return std::nullopt;
    return call;
}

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
