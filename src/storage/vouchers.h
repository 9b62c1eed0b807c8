#pragma once
// Payment and receipt vouchers: one header per recorded cheque (tblPV /
// tblRV, keyed by the cheque's CAutokey) and its bill lines (tblPVDet /
// tblRVDet under the same key). Numbering per company and kind, the cheque a
// new voucher is prefilled from, loading, saving (header and lines in one
// transaction) and deleting. Every read and write is limited to the given
// company; failures come back as errors, never shown here.
#include "base/result.h"
#include "storage/cheques.h"
#include "words/amount.h"

#include <QDate>
#include <QList>
#include <QString>
#include <QVariant>
#include <QtGlobal>

#include <functional>
#include <optional>

enum class VoucherKind { Payment, Receipt };

// The next voucher number of the company: the highest stored number of that
// kind read as a number (its leading digits, 0 for none), plus 1, in at least
// five digits; "00001" for a company without vouchers. Numbers past
// LargestVoucherNumber (typed before Save refused them) are passed over.
Result<QString> NextVoucherNumber(VoucherKind kind, qint32 companyKey);

// The highest voucher number a save accepts: eighteen digits, so the next
// number is still a 64-bit integer.
inline constexpr qint64 LargestVoucherNumber = 999'999'999'999'999'999;

// True when the number's leading digits (the part the numbering reads) are
// past LargestVoucherNumber.
bool VoucherNumberOutOfRange(const QString &number);

// How the number of a voucher being saved came to be in its box.
enum class VoucherNumbering {
    Typed,    // as the user typed or kept it: refused when another voucher of the company has it
    Proposed, // the screen's proposal: when another voucher took it meanwhile, the next free one is stored
};

// The recorded cheque a voucher belongs to, as a new voucher is prefilled
// from it.
struct VoucherCheque
{
    qint32 key = 0;
    qint32 companyKey = 0;
    qint32 accountKey = 0;
    qint64 chequeNumber = 0;  // cno; 0 for none
    QDate chequeDate;         // cdate
    QString bankName;         // the account's bank name, or its key as text when it has none
    QString party;
    QString reference;        // ref
    Amount paid;              // amt in the decimals of `fraction`; null as 0
    Amount received;          // amtRec, likewise
    QString fraction;         // "100" or "1000": the account's currency fraction ("100" when it has no options)
    QString wordsMode;        // "E" international, "A" Indian ("E" when empty)
    QString symbol;           // amount symbol
    QString arabicCurrency;   // ar1
    QString arabicSubunit;    // Ar2
    // The register row as this read found it (number, account, payee,
    // amounts at the account's places, status): a voucher saved later goes
    // under the key only while the row still holds all of it.
    ListedCheque asRead;
};

// The cheque with this key when it belongs to the company; nothing when it
// does not exist there.
Result<std::optional<VoucherCheque>> ReadVoucherCheque(qint32 chequeKey, qint32 companyKey);

// The options of a company's account named by its label, as the
// cheque-with-voucher screen prints by them; key 0 when the company has no
// account of that label (fraction "100", words "E").
struct VoucherAccount
{
    qint32 key = 0;
    QString fraction = QStringLiteral("100");
    QString wordsMode = QStringLiteral("E");
};
Result<VoucherAccount> ReadVoucherAccount(const QString &label, qint32 companyKey);

// The header of a voucher as the screens show it. Dates are dates; the
// amount is in the decimals of the voucher's account (stored as its text).
struct VoucherHeader
{
    QString number;           // pvno / rvno, as typed
    QString bank;             // bank name (voucher screens) or account label (cheque with voucher)
    QString description;      // descr
    QString chequeNumber;     // cno, six digits
    Amount amount;
    QString party;            // paid to / received from
    QString reference;        // ref, "Being For"
    QDate chequeDate;         // cdate, stored ISO
    QDate voucherDate;        // vdate, stored ISO
};

// One bill line. Its amount is in the voucher's decimals; none for an empty
// cell, and none with `amountNotNumber` for a cell that holds no amount.
struct VoucherLine
{
    QString billNumber;
    QString billDate;
    QString description;
    std::optional<Amount> amount;
    bool amountNotNumber = false;
};

// A cheque's voucher as a window read it or last wrote it: its header's and
// lines' stored values, or that it had none. A save or delete from that
// window goes on only while the voucher is still so, compared inside the
// write: another desk's voucher saved meanwhile is never written over.
struct VoucherAsRead
{
    std::optional<QVariantList> header; // the header's stored columns; none when there was no header
    QList<QVariantList> lines;          // each line's stored columns, in order
    int places = 2;                     // the places its amounts were shown at
    QString readBy;                     // "the Payment Voucher window"
};

struct StoredVoucher
{
    bool exists = false;      // a header row is stored (else only lines, if any)
    VoucherHeader header;
    QList<VoucherLine> lines; // in the order written; a null amount reads as none
    VoucherAsRead asRead;     // the same read, as stored
};

// Tests: called between the read of a voucher's header and of its lines.
void SetVoucherReadHook(std::function<void()> hook);

// The cheque's voucher: its header (when stored) and its lines, amounts in
// `places` decimals.
Result<StoredVoucher> LoadVoucher(VoucherKind kind, qint32 chequeKey, qint32 companyKey, int places);

// What of the voucher read (`read`) differs now (`now`), each named with what
// it holds now and what was read, amounts at the read's places or, where
// those hide the change, as stored. Empty when it is the voucher read.
QStringList VoucherChanges(VoucherKind kind, const VoucherAsRead &read, const VoucherAsRead &now);
// "The voucher of cheque 000042 was changed elsewhere since the Payment
// Voucher window read it: …." (or saved / deleted elsewhere)
QString VoucherChangedText(const VoucherAsRead &read, const QString &chequeNumber, const QStringList &changes);

// Saved, or why a save was refused before anything was written; a failed
// write is the call's error.
// ChequeOnPaper: the cheque-with-voucher screen's later Save would change a
// field its printed cheque carries.
// ChequeChanged: the cheque is no longer as the screen read it (its key may
// name another cheque by now); what differs is in the save's report.
enum class VoucherSaveResult {
    Saved,
    LineAmountNotNumber,
    NoSuchCheque,
    NumberTaken,
    NumberOutOfRange,
    ChequeOnPaper,
    ChequeChanged,
    VoucherChanged
};

// What a save reports besides its outcome.
struct VoucherSaveReport
{
    QString storedNumber;       // Saved: the number stored
    QStringList chequeChanges;  // ChequeChanged: what differs (ListedChanges)
    QStringList voucherChanges; // VoucherChanged: what differs (VoucherChanges)
    // Saved: the voucher as the save left it, read inside its write, for
    // the window's next save to compare.
    std::optional<VoucherAsRead> written;
};

// The text a screen shows for a refused number.
QString VoucherNumberMessage(VoucherSaveResult refusal, const QString &number);

// Stores the header (inserted when the cheque has none, else rewritten) and
// rewrites the cheque's lines, all in one write transaction that also
// settles the number (`numbering`), so two workstations saving at once never
// store one number twice. A number that another cheque's voucher of the
// company has is refused (NumberTaken) unless it is this voucher's own
// stored number; a proposed number taken meanwhile becomes the next free one
// (`storedNumber` receives the number stored). Payment vouchers keep
// every line, an empty or non-numeric amount as 0; receipt vouchers drop the
// lines whose amount is empty. `refuseTextAmounts` refuses (nothing written)
// a line amount that is neither empty nor a number: always for receipts.
// With `asRead` the cheque must still hold, inside the same write, what the
// screen read of it (ChequeChanged otherwise, nothing written); with
// `voucherAsRead` its voucher must still be the one the screen read
// (VoucherChanged otherwise, nothing written).
Result<VoucherSaveResult> SaveVoucher(VoucherKind kind, qint32 chequeKey, qint32 companyKey,
                                      const VoucherHeader &header, const QList<VoucherLine> &lines,
                                      bool refuseTextAmounts,
                                      VoucherNumbering numbering = VoucherNumbering::Typed,
                                      const std::optional<ListedCheque> &asRead = std::nullopt,
                                      VoucherSaveReport *report = nullptr,
                                      const std::optional<VoucherAsRead> &voucherAsRead = std::nullopt);

// The lines as SaveVoucher writes them and LoadVoucher reads them back
// (amounts in `places` decimals), so a screen can show a saved voucher
// without reading it again.
QList<VoucherLine> VoucherLinesAsStored(VoucherKind kind, const QList<VoucherLine> &lines, int places);

// The register row the cheque-with-voucher screen writes on its first Save.
struct VoucherChequeEntry
{
    qint32 accountKey = 0;    // 0 when no account has the label
    qint32 companyKey = 0;
    QString party;
    QDate entered;
    QDate chequeDate;
    Amount amount;            // in the account's decimals
    QString accountLabel;
    QString reference;
    qint64 chequeNumber = 0;
    qint32 userKey = 0;
};

// What RecordChequeWithVoucher did: Saved with the new cheque's key, or why
// nothing was written (key 0).
struct RecordedVoucherCheque
{
    VoucherSaveResult outcome = VoucherSaveResult::Saved;
    qint32 key = 0;
    QString voucherNumber; // the number stored (a proposal taken meanwhile becomes the next)
    VoucherAsRead written; // the voucher as written, read inside the write
};

// Writes the register row ("Prepared", issued, sec "0"), the payment voucher
// header pointing at it and its lines, all or nothing; the number as SaveVoucher
// settles it.
Result<RecordedVoucherCheque> RecordChequeWithVoucher(const VoucherChequeEntry &cheque, const VoucherHeader &header,
                                                      const QList<VoucherLine> &lines,
                                                      VoucherNumbering numbering = VoucherNumbering::Typed);

// A later Save of the cheque-with-voucher screen, in one transaction: the
// voucher as SaveVoucher stores it and, while the cheque is not on paper
// (ChequeIsOnPaper), its register row (account, payee, cheque date, amount,
// bank, reference, number; its status, security mark, second reference,
// entry date and user stay). Once the cheque is on paper its row stays as
// printed: a save that changes a field the paper carries
// (PaperFieldsDiffer) is refused whole (ChequeOnPaper), one that does not
// stores the voucher alone. While a print holds the row (at work anywhere
// or in doubt), and when the row is no longer as this screen last wrote it
// (`written`, when known: changed elsewhere meanwhile), nothing is written
// and the failure says why. With `voucherWritten` the voucher must still be
// as this screen last wrote it (VoucherChanged, `report` naming what
// differs); `report` receives the voucher as this save wrote it.
Result<VoucherSaveResult> SaveChequeWithVoucher(qint32 chequeKey, const VoucherChequeEntry &cheque,
                                                const VoucherHeader &header, const QList<VoucherLine> &lines,
                                                const std::optional<VoucherChequeEntry> &written = std::nullopt,
                                                const std::optional<VoucherAsRead> &voucherWritten = std::nullopt,
                                                VoucherSaveReport *report = nullptr);

// True once the cheque is known to be on paper: its row is no longer
// "Prepared" (nor without status) — "Printed", "Printing" while a print is
// at work or in doubt, or a status the register gave it since.
bool ChequeIsOnPaper(const QString &status);

// The register row of a voucher's cheque as the screen compares and reprints it.
struct VoucherChequeRow
{
    QString status;
    VoucherChequeEntry cheque; // the amount at the places asked for
};
// Nothing when the company has no such cheque.
Result<std::optional<VoucherChequeRow>> ReadVoucherChequeRow(qint32 chequeKey, qint32 companyKey, int places);

// True when the entry differs from the stored cheque in a field the printed
// cheque carries: payee, amount, cheque date, number or account.
bool PaperFieldsDiffer(const VoucherChequeEntry &stored, const VoucherChequeEntry &entry);

// Why a Save or a reprint of a cheque on paper was refused, and how to correct it.
QString ChequeOnPaperMessage(const VoucherChequeRow &row);

// The number the screen proposes when the voucher's number is held by
// another issued cheque: the account's next number by the one rule
// (NextChequeNumber), the voucher's own row (`ownKey`) holding none.
Result<qint64> FreeVoucherChequeNumber(qint32 accountKey, qint64 ownKey);

// Deletes the cheque's voucher header (its lines stay until the next save
// for the cheque rewrites them); tells whether there was one. With `asRead`
// only while the cheque still holds what the screen read of it, with
// `voucherAsRead` only while its voucher is still the one the screen read:
// otherwise nothing is deleted and the failure names what changed.
Result<bool> DeleteVoucherHeader(VoucherKind kind, qint32 chequeKey, qint32 companyKey,
                                 const std::optional<ListedCheque> &asRead = std::nullopt,
                                 const std::optional<VoucherAsRead> &voucherAsRead = std::nullopt);

// The company's name and address as the voucher print forms head them.
struct VoucherCompany
{
    QString name;
    QString address;
};
std::optional<VoucherCompany> ReadVoucherCompany(qint32 companyKey);

// Exposed for the benchmark: the statements behind NextVoucherNumber and the
// header read of LoadVoucher, each with one bound value.
QString NextVoucherNumberSql(VoucherKind kind);
QString VoucherHeaderSql(VoucherKind kind);
