#include "cheque/payee.h"

#include <algorithm>

namespace cheque {

QStringList ActivePayees(qint32 companyKey, QString *error)
{
    const SqlResult r = RunSql(QStringLiteral("SELECT partyname FROM tblPartyName "
                                              "WHERE active = '1' AND (compAutokey = ? OR compAutokey = 0)"),
                               {companyKey});
    if (error)
        *error = r.ok ? QString() : r.error;
    QStringList names;
    for (const SqlRow &row : r.rows)
        names << row.text(0);
    std::stable_sort(names.begin(), names.end(), [](const QString &a, const QString &b) {
        return QString::compare(a, b, Qt::CaseInsensitive) < 0;
    });
    return names;
}

bool CompanyHasPayee(const QString &name, qint32 companyKey, QString *error)
{
    const SqlResult r = RunSql(QStringLiteral("SELECT partyname FROM tblPartyName "
                                              "WHERE partyname = ? AND compAutokey = ?"),
                               {name, companyKey});
    if (error)
        *error = r.ok ? QString() : r.error;
    return !r.isEmpty();
}

SqlResult SavePayee(const QString &name, qint32 companyKey)
{
    return InsertRow(QStringLiteral("tblPartyName"),
                     {{QStringLiteral("compAutokey"), companyKey},
                      {QStringLiteral("partyname"), name},
                      {QStringLiteral("active"), QStringLiteral("1")}});
}

QString PayeeToFit(const QString &boxText, const QString &secondLine, const PayeeLines &lastFit)
{
    const QString box = boxText.trimmed();
    const QString rest = secondLine.trimmed();
    if (rest.isEmpty() || box != lastFit.first.trimmed() || rest != lastFit.rest.trimmed())
        return boxText;
    return box.isEmpty() ? rest : box + u' ' + rest;
}

PayeeLines FitPayee(const QString &payee, bool twoLines, const MeasureText &measure,
                    double boxWidth)
{
    if (!twoLines)
        return {payee, QString()};
    const QStringList lines = WrapToWidth(payee, measure, boxWidth);
    PayeeLines out;
    out.first = lines.value(0);
    for (qsizetype i = 1; i < lines.size(); ++i)
        out.rest += (i > 1 ? QStringLiteral(" ") : QString()) + lines[i];
    return out;
}

} // namespace cheque
