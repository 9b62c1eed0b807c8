#pragma once
// The cheque register's five lists (day, interval, prepared, find, security
// cheques) and the writes the register window makes: each list is one bound
// statement, plus one for the sums brought forward from before the period.
// Amounts come back as exact decimals in the shown number of places, so the
// running balance and the totals are sums of what the user sees, never of
// binary fractions. No widgets: the window only shows what comes back here.
#include "base/result.h"
#include "storage/cheques.h"
#include "words/amount.h"

#include <QDate>
#include <QList>
#include <QString>
#include <QVariant>
#include <QtGlobal>

#include <atomic>
#include <functional>
#include <memory>
#include <optional>
#include <thread>

struct sqlite3;

enum class RegisterTab { DayWise = 0, Interval = 1, Prepared = 2, Find = 3, Security = 4 };

// The filter texts of a combo mean "no condition" when they are this.
inline const QString kRegisterAll = QStringLiteral("All");

// The filters of one list, as the window's controls hold them. A payee,
// account or status text of "All" sets no condition; an account is found by
// its label among the company's accounts and its rows are selected by key
// (an empty or unknown label matches no account); other texts are matched
// as typed (bound, never spliced).
struct RegisterFilter
{
    RegisterTab tab = RegisterTab::Interval;
    qint32 companyKey = 0;
    QDate date;             // Day Wise: cheque date; Prepared: entry date
    QDate from, to;         // Interval, Security: cheque date range, both included
    QString payee = kRegisterAll;
    QString account = kRegisterAll;   // account label
    QString status = kRegisterAll;    // Interval, Prepared
    QString reference;      // Interval "Owner", Find "Ref1": contains (LIKE)
    QString customer;       // Interval "Cust:", Find "Ref2": contains (LIKE)
    std::optional<qint64> chequeNumber; // Find
    int places = 2;         // decimals shown: 3 for a "1000" fraction
};

// An amount in units of the shown places (cents, or fils at three places).
using RegisterAmount = Amount;

// A stored amount (REAL, or text in old files) rounded half away from zero
// to `places` through its shortest decimal form; null reads as 0.
inline RegisterAmount RegisterAmountOf(const QVariant &stored, int places)
{
    return Amount::fromStored(stored, places);
}

struct RegisterRow
{
    qint32 key = 0;           // CAutokey
    QDate entered;            // odate
    QString party;
    QDate chequeDate;         // cdate
    QString accountLabel;     // bank
    qint64 chequeNumber = 0;  // cno; 0 for none
    // NULL in the row: the cell stays empty (the amounts count as 0).
    bool hasNumber = true, hasPaid = true, hasReceived = true;
    // A stored amount past what an amount holds (fifteen whole digits): its
    // figure as stored, shown in its cell; the amount itself counts as none.
    QString paidAsStored, receivedAsStored;
    RegisterAmount paid;      // amt
    QString userName;         // username1 of the user who recorded it
    QString reference;        // ref
    RegisterAmount received;  // amtRec
    QString status;
    QString customer;         // ref2
    RegisterAmount balance;   // running balance after this row
    bool hasBalance = true;   // false once the list's sums could not be added up

    bool isIssued() const { return received.isZero(); }
};

struct RegisterList
{
    bool ok = false;
    QString error;
    // Day Wise and Interval carry sums brought forward; the other tabs none.
    bool hasBroughtForward = false;
    // Null when no cheque lies before the period (the cells stay empty).
    std::optional<RegisterAmount> broughtPaid, broughtReceived;
    RegisterAmount broughtBalance;
    QList<RegisterRow> rows;
    RegisterAmount totalPaid, totalReceived, totalBalance;
};

// The key of the account with this label among the company's accounts; 0
// when the company has none by that label, an error when it cannot be read.
Result<qint32> RegisterAccountKey(const QString &label, qint32 companyKey);

// The currency fraction ("100" or "1000") that the account list's choice
// gives the grid: "100" for "All", an unknown label or an account without
// options.
QString RegisterFractionFor(const QString &accountLabel, qint32 companyKey);

// The list statement and its bound values; the brought-forward statement
// (empty when the tab has none) and its values. Exposed for the query-plan
// checks and the benchmark; RunRegisterQuery runs them.
struct RegisterStatements
{
    QString list;
    QVariantList listParams;
    QString broughtForward;
    QVariantList broughtParams;
    // The parts they are made of, for the other statements over the same
    // rows: the list's conditions joined by AND (bound to listParams), the
    // same conditions as its keys are read (the same rows, a better plan),
    // its order terms (the key last), and the conditions of the rows
    // before the period (bound to broughtParams).
    QString listWhere, keysWhere;
    QStringList orderTerms;
    QString broughtWhere;
    // The list's count and sums read its rows in list order, as the list is
    // read, rather than as the planner would find them alone.
    bool sumInListOrder = false;
};
RegisterStatements BuildRegisterStatements(const RegisterFilter &filter);

// Runs the tab's statements and adds running balance and totals.
RegisterList RunRegisterQuery(const RegisterFilter &filter);

class RegisterIndexRestReader;

// A tab's list for reading in pages: the keys in list order with the
// running balance after each row, the sums brought forward and the totals,
// from statements over the keys and amounts alone (a few bytes a row), or
// read in parts (see RunRegisterIndex); the rows themselves are read a page
// at a time with ReadRegisterRows. The figures are those RunRegisterQuery
// gives for the same filter.
struct RegisterIndex
{
    bool ok = false;
    QString error;
    int places = 2;
    bool hasBroughtForward = false;
    std::optional<RegisterAmount> broughtPaid, broughtReceived;
    RegisterAmount broughtBalance;
    QList<qint32> keys;       // in list order
    QList<qint64> balances;   // units of `places`, after each row
    // The sums could not be added up exactly: why (ok stays true, the rows
    // are listed). The balances of rows from balancesKnown on, the sums
    // brought forward and the totals are then no figures.
    QString sumsError;
    int balancesKnown = 0;
    bool broughtKnown = true; // false: the sums brought forward are no figures either
    // Each row an issued cheque: a paid amount stored and none received at
    // the shown places (RegisterRow::isIssued with hasPaid), so a list can
    // tell which rows may be marked without reading them.
    QList<bool> issued;
    // Each row's digest of its number, account, payee, status and amounts as
    // the list read them (register_row_digest), so a write from a row the
    // list never showed compares with what the list read of it.
    QList<qint64> digests;
    RegisterAmount totalPaid, totalReceived, totalBalance;
    // The rows the list holds. A list read in parts holds the keys, balances
    // and flags of its first rows only until ReadRestOfRegisterIndex has read
    // the others.
    int total = 0;

    int count() const { return total; }
    bool complete() const { return int(keys.size()) >= total; }

    // What places a row in the list: its conditions (bound to listParams)
    // and its order terms (the key last), as the list was read, so a row
    // read later is checked against them; and the copy identity of the file
    // it was read from (a restore gives the file another).
    QString listWhere;
    QVariantList listParams;
    QStringList orderTerms;
    std::optional<quint64> fileIdentity;

    // What a list read in parts reads its rest with; `readAt` is the state
    // of the register its rows were read in (known too for a list read
    // whole in one state).
    RegisterFilter filter;
    QString restSql;
    QString endSql; // its keys from its last row back
    QVariantList restParams;
    RegisterState readAt;
    bool readAtKnown = false;
    // A list read in parts: the reader that has read its keys off the
    // window's thread from its first row on while the window summed it.
    std::shared_ptr<RegisterIndexRestReader> restReader;
    // The register changed before the rest could be read as the first part
    // saw it: the index ends with that part, and the list is to be read
    // again whole as it now stands.
    bool changed = false;
};
// With `firstRows` at 0 or more, a list whose sums SQLite can take exactly
// (every amount fits, no sum can pass what an amount holds in any order) is
// read in parts: its count and sums by the database, then the keys of its
// first `firstRows` rows; the rest when asked. Otherwise, and by default,
// the whole index at once.
RegisterIndex RunRegisterIndex(const RegisterFilter &filter, int firstRows = -1);
// Reads the keys, balances and flags of the rows not read yet, continuing in
// list order, while the register stands as the first part saw it. Where it
// changed since, the index ends with the rows it has and is marked
// `changed`, and the failure says RegisterListChangedMessage: a list shown
// is one state of the register, so it is read again whole. On a failure the
// index ends with the rows it has.
Result<void> ReadRestOfRegisterIndex(RegisterIndex *index);
// What the user is told when a list is read again as it now stands.
QString RegisterListChangedMessage();

// Reads the rest of a list read in parts off the window's thread, on a
// read-only connection of its own to the same file, within one read that
// begins when it is made: its rows are those of the register as it stood
// then, whatever is written after. Of use to a list whose first part saw
// the register in that state; a list that cannot be read so is left for
// completeInto to read.
class RegisterIndexRestReader : public std::enable_shared_from_this<RegisterIndexRestReader>
{
public:
    explicit RegisterIndexRestReader(const RegisterIndex &index);
    // Reads the list of `restSql` (bound to `restParams` and an offset) from
    // its first row, its balances from `broughtBalance` on.
    RegisterIndexRestReader(const QString &restSql, const QVariantList &restParams, qint64 broughtBalance,
                            int places);
    // Reads the list of `filter` whole, so that nothing of it waits on the
    // window's thread: first its head (the sums brought forward, the keys of
    // its first `firstRows` rows, its count and totals), handed over by
    // takeHead as soon as it is read, then its rest, as the reader above
    // does. The list is read in parts whatever its sums (as RunRegisterIndex
    // with `firstRows`). Not reading() when its read cannot begin as the
    // window's connection knows the register (no file, a restore, a write
    // as it began): RunRegisterIndex reads that list.
    RegisterIndexRestReader(const RegisterFilter &filter, int firstRows);
    bool reading() const;
    // Waits at most `milliseconds` for the head; true once it is read or
    // the read has ended without it. Once the sums brought forward are
    // known, begins a second reader that reads the rest from the list's
    // first row on while this one sums the list (as RunRegisterIndex does).
    bool waitForHead(int milliseconds);
    // The head, this reader reading its rest; nothing when the read ended
    // without it (stopped, failed, or sums that are no figures: the window's
    // read names the row they come from), and RunRegisterIndex reads it.
    std::optional<RegisterIndex> takeHead();
    ~RegisterIndexRestReader(); // stops the read and waits for its end
    RegisterIndexRestReader(const RegisterIndexRestReader &) = delete;
    RegisterIndexRestReader &operator=(const RegisterIndexRestReader &) = delete;

    // Waits for the read to end and completes the index with it, when it
    // sees the register as the index's first part saw it; otherwise, or when
    // the read failed, as ReadRestOfRegisterIndex does. A long rest not half read yet
    // is read that way at once instead of waited for.
    // A rest of more than `readFromEndPast` rows still being read is read
    // from its end on the window's connection meanwhile, until the two meet.
    Result<void> completeInto(RegisterIndex *index, int readFromEndPast = 65536);
    // Adds to the index the rows this reader has read so far past its last,
    // waiting until it holds its first `rows` rows (or all it has): a list
    // then shows the rows after its first page without waiting for the
    // rest. Those rows are of the state the index's first part saw. False,
    // and the index as it was, when the read has ended or is of another
    // state: completeInto then completes it.
    // Without `wait`, takes what it has at once (false when nothing new).
    bool takeReadSoFar(RegisterIndex *index, int rows, bool wait = true);
    // The read has ended: completeInto waits for nothing.
    bool ended() const;
    // Ends the read at once, without waiting; completeInto then reads the
    // rest as ReadRestOfRegisterIndex does.
    void stop();

    struct Shared;

private:
    void start(const QString &sql, const QVariantList &params, qint64 balance, int places, int total);
    // The reader's connection with its read begun, known among the readers
    // at work; nothing (and the reader done) when it cannot be had.
    sqlite3 *openRead();
    std::shared_ptr<Shared> m_shared;
    std::thread m_worker;
    int m_from = 0; // the list's row the read began at
    // The register's state, as the window's connection knows it, that the
    // read sees; unknown when a write came about while the read began.
    RegisterState m_at;
    bool m_atKnown = false;
    // A reader of a whole list: the reader of its rest from its first row
    // on, begun while the head is read.
    int m_places = 2;
    bool m_fromStartTried = false;
    std::shared_ptr<RegisterIndexRestReader> m_fromStart;
};

// Stops every list reader at work and waits for each to end (its
// connection closed), as before a restore; each list then reads its rest as
// ReadRestOfRegisterIndex does.
void StopRegisterReaders();

// Tests: called on a reader's own thread before it reads, with its stop flag.
void SetRegisterReaderStartHook(std::function<void(const std::atomic<bool> &stopped)> hook);
// Tests: a reader hands over the rows it has read each `rows` rows (0: the
// built-in number), then calls `hook` on its own thread with the count of
// the list's rows it has reached and its stop flag.
void SetRegisterReaderStepHook(int rows, std::function<void(int reached, const std::atomic<bool> &stopped)> hook);
// Tests: called on a reader's own thread each time it has woken the threads
// waiting on it (its head, a step, its end), so a test can slow it there.
void SetRegisterReaderSignalHook(std::function<void()> hook);
// Tests: called between the first rows of a list read in parts and its
// count and sums, on the thread that reads them.
void SetRegisterListPartsHook(std::function<void()> hook);

// Rows first..first+count-1 of the list, in list order, each with its
// balance; a row deleted since the index was made is left out. Rows read
// after the list was made must still be as it read them: in the list (its
// conditions: company, dates, account, payee, status, owner), in its order
// among the rows around them, issued or not and with the amounts that make
// its balance, and read from the file the list was read from (not one a
// restore put in its place). Otherwise `changed` is set, and the list shown
// is to be read again whole; never while the register stands in the state
// the list was read in (`readAt`): a list cannot differ from its own read.
Result<QList<RegisterRow>> ReadRegisterRows(const RegisterIndex &index, int first, int count, bool *changed = nullptr);

// The copy identity of the database in use as the main connection reads it
// (see DatabaseCopyIdentity); nothing when it cannot be read.
std::optional<quint64> RegisterFileIdentity();

// A row of a list that the list has not shown (its texts never read, or
// let go), as a write from it is to take it: the list's own read and
// conditions stand for what was listed. The row as it stands now must still
// belong to the list (its conditions), be issued or not as listed, carry
// the amounts the list summed, and be read from the file the list was read
// from; `listed` is then the row as it stands, which the write compares
// with inside itself, so nothing between this check and the write goes
// unseen. Otherwise `changes` names what no longer holds (the list's value
// named as listed), or `gone` says it left the register.
struct RegisterRowListed
{
    std::optional<ListedCheque> listed;
    QStringList changes;
    bool gone = false;
    bool otherFile = false; // the file was restored (or replaced) since the list was read
    // A row gone that the list never showed: its place and amount as the
    // list read them ("row 252 of the list (paid 250.00)"), to name it by.
    QString listedAs;
    qint64 number = 0;
    bool hasNumber = false;
};
Result<RegisterRowListed> ListedRegisterRow(const RegisterIndex &index, int position);
// The refusal of a write from such a row: "Cheque 001101 is no longer as the
// list showed it: status \"Printed\" (listed \"Prepared\")."; empty when listed.
QString RegisterRowListedText(const RegisterRowListed &row);

// The lists the window's filters offer.
QStringList RegisterAccountLabels(qint32 companyKey); // active accounts of the company, stored order
// Distinct non-empty statuses and owners (ref) of the company's cheques,
// case-blind order; read by one seek per distinct value through the
// company's index, not by reading every row.
QStringList RegisterStatuses(qint32 companyKey);
QStringList RegisterReferences(qint32 companyKey);
// Distinct payees (party) of the company's cheques, case-blind order, an
// empty one included when stored; one walk along the company's part of
// its own index.
QStringList RegisterPayees(qint32 companyKey);

// What a delete of a register row did.
struct RegisterDeletion
{
    bool deleted = false;  // the row went
    RowHold hold;          // a print holds it: nothing deleted
    // No longer what the list showed (listed): what differs, nothing deleted.
    QStringList changes;
    std::optional<ListedCheque> listed;
    qint64 number = 0;     // its cheque number, as messages name it
};

// Deletes one register row of the company (vouchers stay), in one write:
// not while a print holds it, nor, with `listed` given, once it no longer
// holds what the list showed (number, account, payee, amounts, status): a
// key read earlier may name another cheque by now.
Result<RegisterDeletion> DeleteRegisterCheque(qint64 key, qint32 companyKey,
                                              const std::optional<ListedCheque> &listed = std::nullopt);

// Why a row was not deleted; empty when it was, or was not there.
QString RegisterDeletionMessage(const RegisterDeletion &deletion);
