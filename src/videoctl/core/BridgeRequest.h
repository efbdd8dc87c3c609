#pragma once
// The request text the control sends to its player movie, and its reading on the movie's side.

#include <QString>
#include <QVariant>
#include <QVariantList>

#include <optional>

struct InvokeCall
{
    QString name;
    QVariantList arguments; // decoded: QString, bool, double, or an invalid QVariant for undefined/null
};

namespace BridgeRequest {

// "<invoke name=\"...\" returntype=\"xml\"><arguments>...</arguments></invoke>"; booleans as
// <true/>/<false/>, everything else as <string> text (numbers in their shortest form).
QString encodeInvoke(const QString &name, const QVariantList &arguments);

// One argument's text as the request carries it (no element around it).
QString argumentText(const QVariant &value);

// Reads an <invoke> element; nothing when the text is not one.
std::optional<InvokeCall> parseInvoke(const QString &request);

// The movie's return value as the reply text: <undefined/>, <null/>, <true/>, <number>, <string>.
QString encodeResult(const QVariant &value);

QString escapeText(const QString &text);

} // namespace BridgeRequest
