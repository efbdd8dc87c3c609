#pragma once
// The request text the control sends to its player movie, and its reading on the movie's side.
// Every string reaches the movie as it was sent: characters that XML cannot carry as text
// (control characters, U+FFFE, U+FFFF, a lone surrogate) travel as <char code="N"/> inside the
// <string> element, and CR as a character reference, so no line ending is normalised away.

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
// Nothing when the name is empty or holds a character an attribute cannot carry.
std::optional<QString> encodeInvoke(const QString &name, const QVariantList &arguments);

// One argument's text as the request carries it (no element around it).
QString argumentText(const QVariant &value);

// Reads an <invoke> element; nothing when the text is not one.
std::optional<InvokeCall> parseInvoke(const QString &request);

// The movie's return value as the reply text: <undefined/>, <null/>, <true/>, <number>, <string>.
QString encodeResult(const QVariant &value);

// Element content: & < > as entities, CR as &#13;, what XML cannot carry as <char code="N"/>.
QString escapeText(const QString &text);

} // namespace BridgeRequest
