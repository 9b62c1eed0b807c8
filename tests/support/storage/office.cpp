/*
 * Writes fixture rows straight into the tables: accounts, layouts, option sets, images, and for
 * the chequebook suites a whole register. Helpers returning a key give lastInsertId as an int,
 * which is 0 when no insert id came back. Void helpers check each insert with QVERIFY, which fails
 * the test and returns from that helper only. fill builds two companies, three accounts, a clerk
 * and cheques of every status, in an order that fixes which rows get the lower keys.
 */
#include "office.h"

#include "storage/accounts.h"
#include "storage/database.h"

#include <QtTest>

namespace fixture {

int addAccount(int company, const QString &label, const QString &bank, const QString &accNo, bool active)
{
    // bankCode is the label up to the first '-': "A-1" gives "A", and a label with no '-' is kept
    // whole.
    const SqlResult r = InsertRow(QStringLiteral("tblAccount"),
                                  {{QStringLiteral("compAutokey"), company},
                                   {QStringLiteral("bankCode"), label.section(QLatin1Char('-'), 0, 0)},
                                   {QStringLiteral("Bank"), bank},
                                   {QStringLiteral("AccNo"), accNo},
                                   {QStringLiteral("AccBank"), label},
                                   {QStringLiteral("active"), active ? QStringLiteral("1") : QStringLiteral("0")}});
    return r.lastInsertId.toInt();
}

qint32 addEditedAccount(qint32 company, const QString &code, const QString &number, bool active, const QString &bank)
{
    // Goes through InsertAccount with 1 as its second argument.
    return InsertAccount(AccountEntry{company, code, bank, number, active}, 1).valueOr(0); // 0: none was stored
}

void addLayout(int account, const Layout &l)
{
    SqlValues v{{QStringLiteral("AccAutokey"), account},
                {QStringLiteral("chequeWidth"), l.chequeWidth},
                {QStringLiteral("chequeHeight"), l.chequeHeight}};
    // Six rect names times four parts make 24 columns, such as "ref" + "Width" giving refWidth.
    // Each vals[i] must hold four doubles in the order Width, Height, Left, Top.
    const char *rects[] = {"ref", "date", "pay", "words", "amount", "words2"};
    const double *vals[] = {l.ref, l.date, l.pay, l.words, l.amount, l.words2};
    const char *parts[] = {"Width", "Height", "Left", "Top"};
    for (int i = 0; i < 6; ++i)
        for (int j = 0; j < 4; ++j)
            v.append({QString::fromLatin1(rects[i]) + QString::fromLatin1(parts[j]), vals[i][j]});
    // l.fonts[0..4] go to these five columns in this order.
    const char *fonts[] = {"fontDate", "fontPay", "fontfigurs", "fontAmount", "fontRef"};
    for (int i = 0; i < 5; ++i)
        v.append({QString::fromLatin1(fonts[i]), l.fonts[i]});
    v.append({QStringLiteral("cno"), l.cno});
    v.append({QStringLiteral("apl"), l.apl});
    v.append({QStringLiteral("apt"), l.apt});
    // The four logo values go to lgl, lgt, lgw and lgh in that order.
    v.append({QStringLiteral("lgl"), l.logo[0]});
    v.append({QStringLiteral("lgt"), l.logo[1]});
    v.append({QStringLiteral("lgw"), l.logo[2]});
    v.append({QStringLiteral("lgh"), l.logo[3]});
    QVERIFY(InsertRow(QStringLiteral("tblBankDetails"), v).ok);
}

// Only the size is given; every other column is left to the table.
void addBareLayout(qint32 account)
{
    QVERIFY(InsertRow(QStringLiteral("tblBankDetails"),
                      {{QStringLiteral("AccAutokey"), account}, {QStringLiteral("chequeWidth"), 9000},
                       {QStringLiteral("chequeHeight"), 4000}})
                .ok);
}

void addOptions(int account, const SqlValues &overrides)
{
    SqlValues v{{QStringLiteral("AccAutokey"), account},   {QStringLiteral("fontName"), QStringLiteral("Arial")},
                {QStringLiteral("fontStyle"), QStringLiteral("Normal")}, {QStringLiteral("orient"), QStringLiteral("dd/MM/yyyy")},
                {QStringLiteral("subunit"), QStringLiteral("Cents")}, {QStringLiteral("logo"), QStringLiteral("No")},
                {QStringLiteral("amountAlign"), QStringLiteral("Left")}, {QStringLiteral("lng"), QStringLiteral("E")},
                {QStringLiteral("ar"), QStringLiteral("100")},        {QStringLiteral("symbol"), QStringLiteral("$")},
                {QStringLiteral("curname"), QStringLiteral("Dollars")}, {QStringLiteral("block"), QStringLiteral("0")},
                {QStringLiteral("ar1"), QStringLiteral("dinar")},     {QStringLiteral("Ar2"), QStringLiteral("fils")}};
    // Names are matched case-insensitively. A valid value replaces the default, and an invalid
    // QVariant drops the column from the insert. For example, {"AR", "1000"} replaces "100", and
    // {"symbol", {}} removes symbol. An override naming no default column is ignored.
    for (const auto &o : overrides)
        for (qsizetype i = 0; i < v.size(); ++i)
            if (v[i].first.compare(o.first, Qt::CaseInsensitive) == 0) {
                if (o.second.isValid())
                    v[i].second = o.second;
                else
                    v.removeAt(i--);
            }
    QVERIFY(InsertRow(QStringLiteral("tblBankSettings"), v).ok);
}

void addImage(int account, const QByteArray &bytes)
{
    // Image rows go through ImageConnection(), not the default connection.
    QVERIFY(InsertRow(QStringLiteral("tblimg"), {{QStringLiteral("bankautokey"), account}, {QStringLiteral("imageData"), bytes}},
                      ImageConnection())
                .ok);
}

qint32 adminOf(qint32 company)
{
    // Reads a user row of the company. fill calls it before CLERK is added.
    return RunSql(QStringLiteral("SELECT UserAutokey FROM tblLogin WHERE compautokey = ?"), {company}).scalar().toInt();
}

namespace chequebook {

int addAccount(int company, const QString &label, const QString &fraction)
{
    // The bank is "Bank " + label and the account number is the part after the first '-', so "A-1"
    // gives "Bank A-1" and "1".
    const int key = fixture::addAccount(company, label, QStringLiteral("Bank ") + label, label.section('-', 1));
    // Sets the fraction and leaves out symbol, ar1 and Ar2.
    addOptions(key, {{QStringLiteral("ar"), fraction}, {QStringLiteral("symbol"), {}}, {QStringLiteral("ar1"), {}},
                     {QStringLiteral("Ar2"), {}}});
    return key;
}

int addCheque(int company, int user, const Cheque &c)
{
    // Both dates are stored as ISO text and the security flag as "1" or "0"; the key comes back as
    // an int.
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

QList<int> addMovingCheques(const Register &reg, const QDate &from)
{
    QList<int> keys;
    // Six Printed cheques of A-1 to "Moving", a day apart from `from` and all numbered 95. The
    // value after the day grows 10 to 15, and only the fourth (i == 3) carries 4.5.
    for (int i = 0; i < 6; ++i)
        keys << addCheque(reg.company, reg.admin, {reg.a1, QStringLiteral("A-1"), QStringLiteral("Moving"),
                                                   from.addDays(i), Entered, 10.0 + i, i == 3 ? 4.5 : 0,
                                                   QStringLiteral("Printed"), 95, QStringLiteral("M"), {}});
    return keys;
}

Register fill(TestEnvironment &env)
{
    Register r;
    // The other company comes first: its A-1 has the lower key.
    r.other = env.addCompany(QStringLiteral("Other"));
    r.company = env.addCompany(QStringLiteral("Acme"));
    // Both companies get an account labelled A-1; the other company's, made first, gets the lower
    // key.
    r.otherA1 = addAccount(r.other, QStringLiteral("A-1"), QStringLiteral("100"));
    r.a1 = addAccount(r.company, QStringLiteral("A-1"), QStringLiteral("100"));
    r.k3 = addAccount(r.company, QStringLiteral("K-3"), QStringLiteral("1000"));
    // Read before the CLERK row below is inserted.
    r.admin = adminOf(r.company);
    // The clerk is a plain "User" of Acme, active.
    r.clerk = InsertRow(QStringLiteral("tblLogin"), {{QStringLiteral("compautokey"), r.company},
                                                     {QStringLiteral("username1"), QStringLiteral("CLERK")},
                                                     {QStringLiteral("userType"), QStringLiteral("User")},
                                                     {QStringLiteral("active"), QStringLiteral("1")}})
                  .lastInsertId.toInt();
    const QString A1 = QStringLiteral("A-1"), K3 = QStringLiteral("K-3");
    const int c = r.company;
    const QString harbour = QStringLiteral("Harbour Supplies"), obrien = QStringLiteral("O'Brien");
    r.before = addCheque(c, r.admin, {r.a1, A1, harbour, QDate(2026, 3, 1), QDate(2026, 2, 20), 100, 0,
                                      QStringLiteral("Printed"), 11, QStringLiteral("OWN-1"), {}});
    // Received, and without an owner at all.
    r.receivedBefore = addCheque(c, r.clerk, {r.a1, A1, obrien, QDate(2026, 3, 5), QDate(2026, 2, 21), 0, 40.5,
                                              QStringLiteral("Received"), 0, QVariant(), {}});
    r.k3Before = addCheque(c, r.admin, {r.k3, K3, QStringLiteral("Gulf Trading"), QDate(2026, 2, 1), QDate(2026, 2, 1),
                                        1.005, 0, QStringLiteral("Printed"), 6, QStringLiteral("K"), {}});
    r.harbour = addCheque(c, r.admin, {r.a1, A1, harbour, Day, Entered, 250, 0, QStringLiteral("Prepared"), 12,
                                       QStringLiteral("OWN-2"), QStringLiteral("Cust X")});
    r.obrien = addCheque(c, r.clerk, {r.a1, A1, obrien, Day, Entered, 75.25, 0, QStringLiteral("Printed"), 13,
                                      QStringLiteral("OWN-1"), {}});
    r.received = addCheque(c, r.admin, {r.a1, A1, QStringLiteral("Client Co"), Day.addDays(2), QDate(2026, 3, 9), 0, 300,
                                        QStringLiteral("Received"), 500, QStringLiteral("R"), {}});
    // The only cheque made with the trailing true, stored with sec "1". Its 1 Jan 2000 date is the
    // one the cheque screen shows as empty text.
    r.security = addCheque(c, r.admin, {r.a1, A1, harbour, QDate(2000, 1, 1), Entered, 999, 0,
                                        QStringLiteral("Prepared"), 14, QStringLiteral("SEC"), {}, true});
    r.cancelled = addCheque(c, r.admin, {r.a1, A1, harbour, Day.addDays(5), QDate(2026, 3, 9), 60, 0,
                                         QStringLiteral("Cancelled"), 15, QStringLiteral("C"), {}});
    // A second K-3 cheque, on Day.
    r.k3Day = addCheque(c, r.admin, {r.k3, K3, QStringLiteral("Gulf Trading"), Day, Entered, 12.345, 0,
                                     QStringLiteral("Printed"), 7, QStringLiteral("K"), {}});
    // Its user is gone: listed nowhere, counted nowhere.
    r.orphan = addCheque(c, 999, {r.a1, A1, harbour, Day, Entered, 5, 0, QStringLiteral("Printed"), 16,
                                  QStringLiteral("OWN-9"), {}});
    const int otherAdmin = adminOf(r.other);
    // Same day, number 12 and ref OWN-1 as Acme's rows, but under the other company and its own
    // admin, so a mix-up between companies shows up.
    r.otherDay = addCheque(r.other, otherAdmin, {r.otherA1, A1, harbour, Day, Entered, 777, 0,
                                                 QStringLiteral("Printed"), 12, QStringLiteral("OWN-1"), {}});
    return r;
}

} // namespace chequebook

} // namespace fixture
