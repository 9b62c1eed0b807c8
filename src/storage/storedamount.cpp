#include "storage/storedamount.h"
#include "words/amount.h"

#include <QByteArray>
#include <QVariant>

#include <sqlite3.h>

#include <cstring>
#include <limits>
#include <type_traits>

namespace {

// Doubles from 2^k up to 2^(k+1) lie 2^(k-52) apart. While that spacing is
// below one step of the last decimal, the double nearest to an amount is
// less than half a step off and reads back as the amount. For cents the
// spacing is 2^-7 below 2^46 and 2^-6 (0.015625) above it, where
// 70368744177664.01 reads back as .02; for fils it is 2^-10 below 2^43 and
// 2^-9 above. 2^46 and 2^43 themselves are held exactly.
struct Limit {
    QLatin1String whole;
    QLatin1String shown;
};

Limit limitFor(int places)
{
    if (places >= 3)
        return {QLatin1String("8796093022208"), QLatin1String("8,796,093,022,208.000")}; // 2^43
    return {QLatin1String("70368744177664"), QLatin1String("70,368,744,177,664.00")}; // 2^46
}

QStringView withoutLeadingZeros(QStringView digits)
{
    while (digits.size() > 1 && digits.front() == u'0')
        digits = digits.mid(1);
    return digits;
}

} // namespace

bool ExceedsStoredAmount(const words::DecimalText &value, int places)
{
    const words::DecimalText r = words::roundedTo(value, places);
    const QStringView whole = withoutLeadingZeros(r.whole);
    const QLatin1String largest = limitFor(places).whole;
    if (whole.size() != largest.size())
        return whole.size() > largest.size();
    const int order = whole.compare(largest);
    if (order != 0)
        return order > 0;
    return r.fractionDigits(places) != QString(places, u'0');
}

QString StoredAmountTooLargeMessage(int places)
{
    return QStringLiteral("The amount is too large to be recorded exactly; the largest amount is %1.")
        .arg(limitFor(places).shown);
}

AmountRefusal RefuseStoredAmount(const words::DecimalText &value, int places)
{
    const words::DecimalText r = words::roundedTo(value, places);
    if (r.isZero())
        return AmountRefusal::Zero;
    if (r.negative)
        return AmountRefusal::Negative;
    return ExceedsStoredAmount(r, places) ? AmountRefusal::TooLarge : AmountRefusal::None;
}

QString AmountRefusalMessage(AmountRefusal refusal, int places)
{
    switch (refusal) {
    case AmountRefusal::None:
        break;
    case AmountRefusal::Negative:
        return QStringLiteral("The amount cannot be negative.");
    case AmountRefusal::Zero:
        return QStringLiteral("The amount should be more than zero.");
    case AmountRefusal::TooLarge:
        return StoredAmountTooLargeMessage(places);
    }
    return QString();
}

namespace {

struct AmountSums
{
    __int128 paid = 0, received = 0, absPaid = 0, absReceived = 0;
    bool unreadable = false;
};

// SQLite hands out an aggregate's memory aligned to 8 bytes only, less than
// a 128-bit number asks for: the state is kept there as plain bytes and
// copied in and out of an AmountSums of the right alignment.
struct StoredSums
{
    unsigned char bytes[sizeof(AmountSums)];
};
static_assert(alignof(StoredSums) == 1 && std::is_trivially_copyable_v<AmountSums>);

// The state of this aggregate, zeroed by SQLite on its first step (none
// when `create` is false and no row came).
StoredSums *storedSums(sqlite3_context *context, bool create)
{
    return static_cast<StoredSums *>(sqlite3_aggregate_context(context, create ? int(sizeof(StoredSums)) : 0));
}

AmountSums loaded(const StoredSums *stored)
{
    AmountSums sums;
    if (stored)
        std::memcpy(&sums, stored->bytes, sizeof sums);
    return sums;
}

// A stored value as the SQL module hands it over (integer, real, text, null).
QVariant storedValue(sqlite3_value *v)
{
    switch (sqlite3_value_type(v)) {
    case SQLITE_INTEGER:
        return QVariant(qint64(sqlite3_value_int64(v)));
    case SQLITE_FLOAT:
        return QVariant(sqlite3_value_double(v));
    case SQLITE_NULL:
        return QVariant();
    default: {
        const auto *chars = reinterpret_cast<const char *>(sqlite3_value_text(v));
        return QVariant(chars ? QString::fromUtf8(chars, sqlite3_value_bytes(v)) : QString());
    }
    }
}

void sumsStep(sqlite3_context *context, int, sqlite3_value **args)
{
    StoredSums *stored = storedSums(context, true);
    if (!stored) {
        sqlite3_result_error_nomem(context);
        return;
    }
    // All zero bytes, as SQLite gives a new state, is an AmountSums of zeros.
    AmountSums sums = loaded(stored);
    if (sums.unreadable)
        return;
    const int places = sqlite3_value_int(args[2]) == 3 ? 3 : 2;
    const std::optional<Amount> paid = Amount::readStored(storedValue(args[0]), places);
    const std::optional<Amount> received = Amount::readStored(storedValue(args[1]), places);
    if (!paid || !received) {
        sums.unreadable = true;
    } else {
        // A million amounts below 2^63 each cannot pass what 128 bits hold.
        sums.paid += paid->units;
        sums.received += received->units;
        sums.absPaid += paid->units < 0 ? -__int128(paid->units) : __int128(paid->units);
        sums.absReceived += received->units < 0 ? -__int128(received->units) : __int128(received->units);
    }
    std::memcpy(stored->bytes, &sums, sizeof sums);
}

void sumsFinal(sqlite3_context *context)
{
    const AmountSums sums = loaded(storedSums(context, false));
    constexpr __int128 most = std::numeric_limits<qint64>::max();
    const bool ok = !sums.unreadable && sums.absPaid <= most && sums.absReceived <= most;
    const QByteArray text = ok ? QByteArray("1 ") + QByteArray::number(qint64(sums.paid)) + ' '
                                     + QByteArray::number(qint64(sums.received)) + ' '
                                     + QByteArray::number(qint64(sums.absPaid)) + ' '
                                     + QByteArray::number(qint64(sums.absReceived))
                               : QByteArray("0 0 0 0 0");
    sqlite3_result_text(context, text.constData(), int(text.size()), SQLITE_TRANSIENT);
}

} // namespace

bool AddStoredAmountSums(sqlite3 *db)
{
    return db
           && sqlite3_create_function_v2(db, "stored_amount_sums", 3, SQLITE_UTF8 | SQLITE_DETERMINISTIC, nullptr,
                                         nullptr, sumsStep, sumsFinal, nullptr)
                  == SQLITE_OK;
}

namespace {

// Each value's type, length and bytes folded in eight bytes at a time
// (a multiply and a shift each, as in MurmurHash's mixing): no value's
// change can pass for another's by moving bytes between neighbours.
inline void digestWord(quint64 &h, quint64 word)
{
    h ^= word;
    h *= 0x9E3779B97F4A7C15ULL;
    h ^= h >> 29;
}

void digestStep(quint64 &h, const void *data, size_t size)
{
    const auto *bytes = static_cast<const unsigned char *>(data);
    while (size >= 8) {
        quint64 word;
        std::memcpy(&word, bytes, 8);
        digestWord(h, word);
        bytes += 8;
        size -= 8;
    }
    quint64 last = 0;
    std::memcpy(&last, bytes, size);
    digestWord(h, last ^ (quint64(size) << 56));
}

void rowDigest(sqlite3_context *context, int count, sqlite3_value **args)
{
    quint64 h = 14695981039346656037ULL;
    for (int i = 0; i < count; ++i) {
        const int type = sqlite3_value_type(args[i]);
        digestWord(h, quint64(type));
        switch (type) {
        case SQLITE_INTEGER:
            digestWord(h, quint64(sqlite3_value_int64(args[i])));
            break;
        case SQLITE_FLOAT: {
            const double v = sqlite3_value_double(args[i]);
            quint64 bits;
            std::memcpy(&bits, &v, sizeof bits);
            digestWord(h, bits);
            break;
        }
        case SQLITE_NULL:
            break;
        default: { // text and blobs by their bytes
            const void *bytes = type == SQLITE_TEXT ? static_cast<const void *>(sqlite3_value_text(args[i]))
                                                    : sqlite3_value_blob(args[i]);
            const int size = sqlite3_value_bytes(args[i]);
            digestWord(h, quint64(size));
            if (bytes && size > 0)
                digestStep(h, bytes, size_t(size));
            break;
        }
        }
    }
    sqlite3_result_int64(context, sqlite3_int64(h));
}

} // namespace

bool AddRegisterRowDigest(sqlite3 *db)
{
    return db
           && sqlite3_create_function_v2(db, "register_row_digest", -1, SQLITE_UTF8 | SQLITE_DETERMINISTIC, nullptr,
                                         rowDigest, nullptr, nullptr, nullptr)
                  == SQLITE_OK;
}
