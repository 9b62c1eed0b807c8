#pragma once
// The office the tests start from, as rows: accounts, their layouts, options
// and cheque images, and a register of written cheques. Every folder takes
// its data from here, so an office means the same in every test; the
// windows' side (the logged-in office, pictures) is in officewindows.h.
#include "storage/dataaccess.h"
#include "teststorage.h"

#include <QByteArray>
#include <QDate>
#include <QString>
#include <QVariant>

namespace fixture {

// An account row labelled "CODE-number" (the code is the label's part
// before "-"), with the bank's name and number as given.
int addAccount(int company, const QString &label, const QString &bank = QStringLiteral("Bank"),
               const QString &accNo = QStringLiteral("100"), bool active = true);
// An account as the account editor stores one.
qint32 addEditedAccount(qint32 company, const QString &code, const QString &number, bool active = true,
                        const QString &bank = QStringLiteral("Bank"));

// A layout whose every position differs, so a field put in another's place shows.
struct Layout
{
    double chequeWidth = 12000, chequeHeight = 5400;
    double ref[4] = {1500, 300, 900, 450};      // width, height, left, top
    double date[4] = {2100, 390, 9000, 330};
    double pay[4] = {7200, 900, 1650, 1230};    // payHeight deliberately odd
    double words[4] = {8400, 360, 1800, 1860};
    double amount[4] = {2550, 405, 9150, 2700};
    double words2[4] = {7800, 345, 450, 2310};
    double fonts[5] = {11, 12, 10, 14, 9};      // date, pay, words, amount, ref
    QString cno = QStringLiteral("42");
    double apl = 600, apt = 135;
    double logo[4] = {7500, 150, 1200, 600};    // left, top, width, height
};

void addLayout(int account, const Layout &l = Layout());
// Only the cheque's size, the stand-in for a layout stored by the designer:
// the Bank menu lists only accounts that have one.
void addBareLayout(qint32 account);

// The account's options: Arial, dollars and cents, two decimals. An override
// replaces the column of that name; one without a value leaves it out.
void addOptions(int account, const SqlValues &overrides = {});

void addImage(int account, const QByteArray &bytes);

// The key of the company's ADMIN user.
qint32 adminOf(qint32 company);

// One register for the register's tests: two companies whose accounts share
// the label "A-1", a three-decimal account, issued, received, prepared,
// security and cancelled cheques, one without an owner (ref NULL), one whose
// user is gone, around the day 2026-03-10.
namespace chequebook {

inline const QDate Day(2026, 3, 10);
inline const QDate Entered(2026, 3, 8);

struct Register
{
    int company = 0, other = 0;
    int a1 = 0, k3 = 0, otherA1 = 0;
    int admin = 0, clerk = 0;
    // Keys of the cheques, by their role.
    int before = 0, receivedBefore = 0, k3Before = 0;
    int harbour = 0, obrien = 0, received = 0, security = 0, cancelled = 0, k3Day = 0, orphan = 0, otherDay = 0;
};

// An account of the register, with its options at `fraction` (no currency symbol or names).
int addAccount(int company, const QString &label, const QString &fraction);

struct Cheque
{
    int account;
    QString label;
    QString party;
    QDate chequeDate;
    QDate entered;
    double paid;
    double received;
    QString status;
    qint64 number;
    QVariant ref;
    QString ref2;
    bool security = false;
};

int addCheque(int company, int user, const Cheque &c);

// Six cheques to "Moving" on A-1 of the company, a day apart from `from`
// (paid 10.00 up, the fourth also received 4.50), their keys in list order.
QList<int> addMovingCheques(const Register &reg, const QDate &from);

// Fills the databases of `env` (already created) and returns the keys.
Register fill(TestEnvironment &env);

} // namespace chequebook

} // namespace fixture
