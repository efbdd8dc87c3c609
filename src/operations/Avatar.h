#pragma once
// Setting the account's avatar: the picture goes into the account's row, and the
// copy read back from there is written beside the program and shown.

#include <QString>

class OperationContext;

class Avatar
{
public:
    static constexpr qint64 SizeLimit = 1048576; // a picture must be shorter than this
    static inline const QString FileName = QStringLiteral("touxiang.gif");

    explicit Avatar(OperationContext &context) : m_context(context) {}

    void SetAvatar();

private:
    OperationContext &m_context;
};
