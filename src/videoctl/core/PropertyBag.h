#pragma once
// The key-value store a host gives the control to save and load its properties in.

#include <QMetaType>
#include <QString>
#include <QVariant>

class PropertyBag
{
public:
    virtual ~PropertyBag() = default;
    // The stored value, or defaultValue when the bag has no such name.
    virtual QVariant ReadProperty(const QString &name, const QVariant &defaultValue) const = 0;
    virtual void WriteProperty(const QString &name, const QVariant &value) = 0;
};

Q_DECLARE_METATYPE(PropertyBag *)
