/*
 * Converts raw column values into grid texts through caches that live as long as the object, so
 * equal sizes, notes and dates share one string buffer; names bypass the caches.
 */
#include "library/FileRowTexts.h"

#include <QDate>

FileRow FileRowTexts::row(const QVariant &name, const QVariant &siz, const QVariant &date,
                          const QVariant &bz)
{
    return FileRow{name.toString(), shared(siz.toString()), dateText(date), shared(bz.toString())};
}

QString FileRowTexts::shared(QString text)
{
    const auto it = m_shared.constFind(text);
    // Returning the stored copy lets the freshly converted duplicate be freed.
    if (it != m_shared.cend())
        return *it;
    m_shared.insert(text);
    return text;
}

QString FileRowTexts::dateText(const QVariant &raw)
{
    if (raw.metaType().id() == QMetaType::QString) {
        const QString key = raw.toString();
        auto it = m_dateTexts.constFind(key);
        if (it == m_dateTexts.cend()) {
            const QDate date = raw.toDate();
            // Text that is no date is cached too, as an empty string, so it is parsed just once.
            it = m_dateTexts.insert(key, date.isValid() ? m_locale.toString(date, QLocale::ShortFormat)
                                                        : QString());
        }
        return *it;
    }
    const QDate date = raw.toDate();
    if (!date.isValid())
        return {};
    // Keyed by day, so values differing just in time of day share one entry.
    auto it = m_dates.constFind(date.toJulianDay());
    if (it == m_dates.cend())
        it = m_dates.insert(date.toJulianDay(), m_locale.toString(date, QLocale::ShortFormat));
    return *it;
}
