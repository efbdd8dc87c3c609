#pragma once
// Outcome<T>: either a value or a failure with a plain message for the user.
// Errors travel as values up to the place that shows them; no exceptions.

#include <QString>

#include <optional>
#include <utility>

struct Failure
{
    QString message; // plain Chinese text, safe to show (never holds a secret)
    int code = 0;    // origin-specific detail (curl code, SQL error number, ...)
};

template <typename T>
class [[nodiscard]] Outcome
{
public:
    Outcome(T v) : m_value(std::move(v)) {}
    Outcome(Failure f) : m_failure(std::move(f)) {}

    bool ok() const { return m_value.has_value(); }
    explicit operator bool() const { return ok(); }
    const T &value() const { return *m_value; }
    T &value() { return *m_value; }
    const T *operator->() const { return &*m_value; }
    const Failure &failure() const { return m_failure; }
    QString message() const { return m_failure.message; }

private:
    std::optional<T> m_value;
    Failure m_failure;
};

// Outcome<void>: success, or a failure.
template <>
class [[nodiscard]] Outcome<void>
{
public:
    Outcome() = default;
    Outcome(Failure f) : m_ok(false), m_failure(std::move(f)) {}

    bool ok() const { return m_ok; }
    explicit operator bool() const { return m_ok; }
    const Failure &failure() const { return m_failure; }
    QString message() const { return m_failure.message; }

private:
    bool m_ok = true;
    Failure m_failure;
};

using Status = Outcome<void>;
