/*
 * Packs messages into length-prefixed frames and takes them apart again. frame() and takeFrame()
 * handle the outer layer, whose length is little-endian; Reader then walks a body in QDataStream's
 * own big-endian format. Both sides must agree on the stream version, which body() sets for
 * writing and Reader for reading.
 */
#include "viewer/document/KitProtocol.h"

#include <QtEndian>

namespace KitProtocol {

QByteArray frame(Kind kind, const QByteArray &body)
{
    QByteArray out;
    // The kind byte counts towards the length: a 10-byte body gives length 11 and a frame of 15
    // bytes.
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
    // Even an empty body has its kind byte, so 0 cannot be a real length. Nothing in the stream
    // marks where the next frame begins, so the caller has to give the stream up.
    if (length == 0 || length > MaxFrame) {
        broken = true;
        return std::nullopt;
    }
    // An incomplete frame stays in the buffer untouched until more bytes arrive.
    if (quint64(buffer.size()) < 4ull + length)
        return std::nullopt;
    Message message;
    message.kind = Kind(quint8(buffer.at(4)));
    message.body = buffer.mid(5, qsizetype(length) - 1);
    buffer.remove(0, qsizetype(length) + 4);
    return message;
}

namespace {
// QDataStream's mark of a null QString or QByteArray in place of a length.
constexpr quint32 NullLength = 0xffffffffu;
} // namespace

Reader::Reader(const QByteArray &bytes) : m_stream(bytes)
{
    m_stream.setVersion(QDataStream::Qt_6_4);
}

qint64 Reader::remaining() const
{
    return m_stream.device() ? m_stream.device()->bytesAvailable() : 0;
}

void Reader::fail()
{
    m_stream.setStatus(QDataStream::ReadCorruptData);
}

std::optional<quint32> Reader::peekLength()
{
    if (!ok())
        return std::nullopt;
    const QByteArray field = m_stream.device()->peek(4);
    if (field.size() < 4) {
        m_stream.setStatus(QDataStream::ReadPastEnd);
        return std::nullopt;
    }
    const quint32 length = qFromBigEndian<quint32>(field.constData());
    if (length != NullLength && qint64(length) > remaining() - 4) {
        fail();
        return std::nullopt;
    }
    return length;
}

Reader &Reader::operator>>(QByteArray &value)
{
    // Qt reads the length again and then exactly the bytes just found to be there.
    if (peekLength())
        m_stream >> value;
    return *this;
}

Reader &Reader::operator>>(QString &value)
{
    const std::optional<quint32> length = peekLength();
    if (!length)
        return *this;
    // The null mark is itself an odd number, so it has to be let through before this test.
    if (*length != NullLength && *length % 2 != 0) {
        fail(); // half a UTF-16 unit
        return *this;
    }
    m_stream >> value;
    return *this;
}

Reader &Reader::count(quint32 &items, qint64 itemBytes)
{
    items = 0;
    quint32 claimed = 0;
    m_stream >> claimed;
    if (!ok())
        return *this;
    // Dividing what remains avoids multiplying a claimed count that may be huge: 100 bytes hold at
    // most 3 items of 32.
    if (itemBytes <= 0 || qint64(claimed) > remaining() / itemBytes) {
        fail();
        return *this;
    }
    items = claimed;
    return *this;
}

} // namespace KitProtocol
