#pragma once
// The contract list: register rows of a company whose cheque date lies in a
// range, with the contract data that received cheques carry (receipt voucher
// number, contract period, owner, customer, documents submitted), and the
// texts its filters offer. Every filter value is bound.
#include "base/result.h"
#include "words/amount.h"

#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QtGlobal>
#include <optional>

struct ContractFilter
{
    QDate from, to;                 // cheque dates, both included
    qint32 companyKey = 0;
    std::optional<QString> bank;    // account label; nothing = all accounts
    std::optional<QString> payee;   // party; nothing = all payees
    QString owner;                  // found anywhere in ref; empty = any
    QString customer;               // found anywhere in ref2; empty = any
    std::optional<bool> submitted;  // isSubmitted '1' / '0'; nothing = either
    std::optional<QString> status;  // nothing = every status
};

// One listed row; values as stored (a missing value is an invalid QVariant).
struct ContractRow
{
    qint64 key = 0;      // CAutokey
    QVariant rvno;
    QString party;
    QVariant chequeDate; // cdate
    QString bank;
    QVariant chequeNumber;
    Amount paid;         // amt, at kReadBackPlaces (cheques.h); null as 0
    QString userName;    // username1 of the entering user
    QVariant reference;  // ref (the owner)
    Amount received;     // amtRec, likewise
    QString status;
    QVariant reference2; // ref2 (the customer)
    QVariant fromDate, toDate;
    QVariant submitted;  // isSubmitted
};

// The rows in cheque-date order (then by key); rows whose entering user no
// longer exists are left out.
Result<QList<ContractRow>> ListContracts(const ContractFilter &filter);

// The filters' lists.
QStringList ContractAccountLabels(qint32 companyKey); // active accounts of the company, by label
QStringList ContractPayees(qint32 companyKey);        // distinct payees of the company's register rows
// The status and owner lists are the register's own (storage/registerquery.h).
