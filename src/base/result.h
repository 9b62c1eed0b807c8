#pragma once
// What a call that can fail gives back: its value, or the reason it failed,
// never both. A caller cannot drop the result unread ([[nodiscard]]), so the
// reason cannot be lost by forgetting to ask for it; a caller that goes on
// without the value says what it goes on with (valueOr).
//
//     Result<qint32> AddUser(...);          // the new key, or why not
//     Result<void> DeleteUser(qint32 key);  // done, or why not
//
//     if (const Result<qint32> key = AddUser(...); !key.ok())
//         tell(key.error());
//     return Failure{QStringLiteral("The user no longer exists.")};
#include <QString>

#include <utility>
#include <variant>

// The reason a call failed; becomes the failed Result of any type.
struct Failure
{
    QString error;
};

template <class T>
class [[nodiscard]] Result
{
public:
    Result(T value) : m_state(std::in_place_index<0>, std::move(value)) {}
    Result(Failure failure) : m_state(std::in_place_index<1>, std::move(failure.error)) {}

    bool ok() const { return m_state.index() == 0; }
    // The value; asking a failed result for it throws std::bad_variant_access.
    const T &value() const & { return std::get<0>(m_state); }
    T &value() & { return std::get<0>(m_state); }
    T &&value() && { return std::get<0>(std::move(m_state)); }
    // The value, or `fallback` when the call failed.
    T valueOr(T fallback) const & { return ok() ? std::get<0>(m_state) : std::move(fallback); }
    T valueOr(T fallback) && { return ok() ? std::get<0>(std::move(m_state)) : std::move(fallback); }
    // Why the call failed; empty when it did not.
    QString error() const { return ok() ? QString() : std::get<1>(m_state); }

private:
    std::variant<T, QString> m_state;
};

// A call that only succeeds or fails: `return {};` is success.
template <>
class [[nodiscard]] Result<void>
{
public:
    Result() = default;
    Result(Failure failure) : m_ok(false), m_error(std::move(failure.error)) {}

    bool ok() const { return m_ok; }
    QString error() const { return m_error; }

private:
    bool m_ok = true;
    QString m_error;
};
