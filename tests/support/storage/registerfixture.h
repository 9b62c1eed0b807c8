/*
 * Builds a fixed register in databases a TestEnvironment has already created. fill adds two
 * companies through the environment, their accounts through addAccount, a clerk beside the admin,
 * and eleven cheque rows through addCheque, then hands back every key in a Register. addAccount
 * and addCheque write straight into tblAccount, tblBankSettings and tblChequeDet with InsertRow,
 * so the rows never pass through the program's own saving. The keys follow from the order of the
 * inserts, so each is returned in the Register rather than assumed.
 */
#pragma once
// One register for the register's tests: two companies whose accounts share
// the label "A-1", a three-decimal account, issued, received, prepared,
// security and cancelled cheques, one without an owner (ref NULL), one whose
// user is gone, around the day 2026-03-10.
#include "storage/dataaccess.h"
#include "teststorage.h"

#include <QDate>
#include <QVariant>

namespace registerfixture {

// The date most cheques carry; others are placed a few days before or after it (addDays(2),
// addDays(5)), so rows fall on, before and after it.
inline const QDate Day(2026, 3, 10);
// The entry date (odate) of the rows made for Day, two days earlier than it.
inline const QDate Entered(2026, 3, 8);

// The keys fill made, each 0 until fill sets it: companies, then accounts, users and cheques.
struct Register
{
    int company = 0, other = 0;
    // otherA1 is the other company's account, which carries the same label A-1 as a1.
    int a1 = 0, k3 = 0, otherA1 = 0;
    // admin is the login created with the company, read back from tblLogin; clerk is a second,
    // active login of type User.
    int admin = 0, clerk = 0;
    // Keys of the cheques, by their role.
    int before = 0, receivedBefore = 0, k3Before = 0;
    // The cheques dated Day are harbour, obrien, k3Day, orphan and otherDay; received and
    // cancelled lie after it, and security is the only one stored with sec "1".
    int harbour = 0, obrien = 0, received = 0, security = 0, cancelled = 0, k3Day = 0, orphan = 0, otherDay = 0;
};

// Adds an active account and its settings row. The label is split at the dash, so "A-1" gives
// bankCode "A" and AccNo "1", while Bank and AccBank keep it whole. Returns the new account key.
inline int addAccount(int company, const QString &label, const QString &fraction)
{
    // The settings row below points at this key through AccAutokey, so the account must be
    // inserted first.
    const int key = InsertRow(QStringLiteral("tblAccount"), {{QStringLiteral("compAutokey"), company},
                                                             {QStringLiteral("bankCode"), label.section('-', 0, 0)},
                                                             {QStringLiteral("Bank"), QStringLiteral("Bank ") + label},
                                                             {QStringLiteral("AccNo"), label.section('-', 1)},
                                                             {QStringLiteral("AccBank"), label},
                                                             {QStringLiteral("active"), QStringLiteral("1")}})
                        .lastInsertId.toInt();
    // `fraction` goes into ar exactly as given; every other setting is the same fixed value for
    // each account.
    InsertRow(QStringLiteral("tblBankSettings"),
              {{QStringLiteral("AccAutokey"), key}, {QStringLiteral("ar"), fraction},
               {QStringLiteral("fontName"), QStringLiteral("Arial")}, {QStringLiteral("fontStyle"), QStringLiteral("Normal")},
               {QStringLiteral("orient"), QStringLiteral("dd/MM/yyyy")}, {QStringLiteral("lng"), QStringLiteral("E")},
               {QStringLiteral("logo"), QStringLiteral("No")}, {QStringLiteral("amountAlign"), QStringLiteral("Left")},
               {QStringLiteral("subunit"), QStringLiteral("Cents")}, {QStringLiteral("curname"), QStringLiteral("Dollars")},
               {QStringLiteral("block"), QStringLiteral("0")}});
    return key;
}

// One tblChequeDet row as fill writes it. fill builds these by position, so the field order here
// is the order of its brace lists, and only the last field, security, has a default.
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
    // A QVariant, so that a cheque can be given no owner: receivedBefore passes an empty
    // QVariant().
    QVariant ref;
    QString ref2;
    bool security = false;
};

// Inserts the cheque for `company` under `user` and returns the new row's key. The user key is
// written as given, with no check that such a login exists; orphan passes 999.
inline int addCheque(int company, int user, const Cheque &c)
{
    // Dates are written as ISO text (yyyy-MM-dd), and security becomes the text "1" or "0" in sec.
    return InsertRow(QStringLiteral("tblChequeDet"),
                     {{QStringLiteral("AccAutokey"), c.account},
                      {QStringLiteral("compAutokey"), company},
                      {QStringLiteral("party"), c.party},
                      {QStringLiteral("odate"), c.entered.toString(Qt::ISODate)},
                      {QStringLiteral("cdate"), c.chequeDate.toString(Qt::ISODate)},
                      {QStringLiteral("amt"), c.paid},
                      {QStringLiteral("bank"), c.label},
                      {QStringLiteral("ref"), c.ref},
                      {QStringLiteral("amtRec"), c.received},
                      {QStringLiteral("cno"), c.number},
                      {QStringLiteral("userAutokey"), user},
                      {QStringLiteral("status"), c.status},
                      {QStringLiteral("sec"), c.security ? QStringLiteral("1") : QStringLiteral("0")},
                      {QStringLiteral("ref2"), c.ref2}})
        .lastInsertId.toInt();
}

// Fills the databases of `env` (already created) and returns the keys.
inline Register fill(TestEnvironment &env)
{
    Register r;
    // The other company comes first: its A-1 has the lower key.
    r.other = env.addCompany(QStringLiteral("Other"));
    r.company = env.addCompany(QStringLiteral("Acme"));
    // Both companies get an account labelled A-1 with the same fraction, so only compAutokey and
    // the key tell them apart.
    r.otherA1 = addAccount(r.other, QStringLiteral("A-1"), QStringLiteral("100"));
    r.a1 = addAccount(r.company, QStringLiteral("A-1"), QStringLiteral("100"));
    // K-3 takes "1000" where A-1 takes "100", and its cheques carry three decimals (1.005 and
    // 12.345).
    r.k3 = addAccount(r.company, QStringLiteral("K-3"), QStringLiteral("1000"));
    // The login that CreateCompanyWithAdmin made together with the company.
    r.admin = RunSql(QStringLiteral("SELECT UserAutokey FROM tblLogin WHERE compautokey = ?"), {r.company}).scalar().toInt();
    // A second login of the same company, so that some rows (receivedBefore, obrien) belong to a
    // user other than the admin.
    r.clerk = InsertRow(QStringLiteral("tblLogin"), {{QStringLiteral("compautokey"), r.company},
                                                     {QStringLiteral("username1"), QStringLiteral("CLERK")},
                                                     {QStringLiteral("userType"), QStringLiteral("User")},
                                                     {QStringLiteral("active"), QStringLiteral("1")}})
                  .lastInsertId.toInt();
    const QString A1 = QStringLiteral("A-1"), K3 = QStringLiteral("K-3");
    const int c = r.company;
    const QString harbour = QStringLiteral("Harbour Supplies"), obrien = QStringLiteral("O'Brien");
    // A printed A-1 cheque, number 11, dated and entered before Day.
    r.before = addCheque(c, r.admin, {r.a1, A1, harbour, QDate(2026, 3, 1), QDate(2026, 2, 20), 100, 0,
                                      QStringLiteral("Printed"), 11, QStringLiteral("OWN-1"), {}});
    // Received, and without an owner at all.
    r.receivedBefore = addCheque(c, r.clerk, {r.a1, A1, obrien, QDate(2026, 3, 5), QDate(2026, 2, 21), 0, 40.5,
                                              QStringLiteral("Received"), 0, QVariant(), {}});
    // An earlier K-3 cheque, number 6, whose amount of 1.005 needs the third decimal.
    r.k3Before = addCheque(c, r.admin, {r.k3, K3, QStringLiteral("Gulf Trading"), QDate(2026, 2, 1), QDate(2026, 2, 1),
                                        1.005, 0, QStringLiteral("Printed"), 6, QStringLiteral("K"), {}});
    // Prepared, number 12, and the only row with ref2 set ("Cust X"). otherDay uses the same
    // number 12 in the other company.
    r.harbour = addCheque(c, r.admin, {r.a1, A1, harbour, Day, Entered, 250, 0, QStringLiteral("Prepared"), 12,
                                       QStringLiteral("OWN-2"), QStringLiteral("Cust X")});
    r.obrien = addCheque(c, r.clerk, {r.a1, A1, obrien, Day, Entered, 75.25, 0, QStringLiteral("Printed"), 13,
                                      QStringLiteral("OWN-1"), {}});
    // Received two days after Day, with 0 paid and 300 received, under number 500.
    r.received = addCheque(c, r.admin, {r.a1, A1, QStringLiteral("Client Co"), Day.addDays(2), QDate(2026, 3, 9), 0, 300,
                                        QStringLiteral("Received"), 500, QStringLiteral("R"), {}});
    // Prepared, with a cheque date far from Day. It is the one row that passes true as the twelfth
    // field, so it is stored with sec "1".
    r.security = addCheque(c, r.admin, {r.a1, A1, harbour, QDate(2000, 1, 1), Entered, 999, 0,
                                        QStringLiteral("Prepared"), 14, QStringLiteral("SEC"), {}, true});
    // Dated five days after Day, with status Cancelled and number 15.
    r.cancelled = addCheque(c, r.admin, {r.a1, A1, harbour, Day.addDays(5), QDate(2026, 3, 9), 60, 0,
                                         QStringLiteral("Cancelled"), 15, QStringLiteral("C"), {}});
    r.k3Day = addCheque(c, r.admin, {r.k3, K3, QStringLiteral("Gulf Trading"), Day, Entered, 12.345, 0,
                                     QStringLiteral("Printed"), 7, QStringLiteral("K"), {}});
    // Its user is gone: listed nowhere, counted nowhere.
    r.orphan = addCheque(c, 999, {r.a1, A1, harbour, Day, Entered, 5, 0, QStringLiteral("Printed"), 16,
                                  QStringLiteral("OWN-9"), {}});
    // The other company's own admin, found the same way as admin above, so that otherDay has an
    // owner that exists.
    const int otherAdmin =
        RunSql(QStringLiteral("SELECT UserAutokey FROM tblLogin WHERE compautokey = ?"), {r.other}).scalar().toInt();
    // The same day, label A-1 and number 12 as harbour, but in the other company and on that
    // company's own account.
    r.otherDay = addCheque(r.other, otherAdmin, {r.otherA1, A1, harbour, Day, Entered, 777, 0,
                                                 QStringLiteral("Printed"), 12, QStringLiteral("OWN-1"), {}});
    return r;
}

} // namespace registerfixture
