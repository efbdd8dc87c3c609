/*
 * Holds the values in a QVariantMap, which sorts by key, and records the order of first writes in
 * a separate list.
 */
#pragma once
// A property bag held in memory, in the order names were written.

#include "PropertyBag.h"

#include <QStringList>
#include <QVariantMap>

class VariantMapPropertyBag final : public PropertyBag
{
public:
    VariantMapPropertyBag() = default;
    // Values given here do not enter the write order, nor does a later write to one of their
    // names.
    explicit VariantMapPropertyBag(QVariantMap values) : m_values(std::move(values)) {}

    QVariant ReadProperty(const QString &name, const QVariant &defaultValue) const override
    {
        return m_values.contains(name) ? m_values.value(name) : defaultValue;
    }
    void WriteProperty(const QString &name, const QVariant &value) override
    {
        // Writing a name again replaces its value but keeps its place in the order.
        if (!m_values.contains(name))
            m_order.append(name);
        m_values.insert(name, value);
    }

    const QVariantMap &values() const { return m_values; }
    const QStringList &writeOrder() const { return m_order; }

private:
    QVariantMap m_values;
    QStringList m_order;
};
