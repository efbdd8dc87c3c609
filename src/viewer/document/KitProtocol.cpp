#include "viewer/document/KitProtocol.h"

#include <QtEndian>

namespace KitProtocol {

QByteArray frame(Kind kind, const QByteArray &body)
{
    QByteArray out;
    const quint32 length = quint32(body.size() + 1);
    out.resize(4);
    qToLittleEndian(length, out.data());
    out.append(char(kind));
    out.append(body);
    return out;
}

std::optional<Message> takeFrame(QByteArray &buffer, bool &broken)
{
    broken = false;
    if (buffer.size() < 4)
        return std::nullopt;
    const quint32 length = qFromLittleEndian<quint32>(buffer.constData());
    if (length == 0 || length > MaxFrame) {
        broken = true;
        return std::nullopt;
    }
    if (quint64(buffer.size()) < 4ull + length)
        return std::nullopt;
    Message message;
    message.kind = Kind(quint8(buffer.at(4)));
    message.body = buffer.mid(5, qsizetype(length) - 1);
    buffer.remove(0, qsizetype(length) + 4);
    return message;
}

} // namespace KitProtocol
