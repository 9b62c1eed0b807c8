#pragma once
// The login state: who is logged in to which company. The login window sets
// it (the company as soon as one is chosen, the whole of it on a good login);
// every other window only reads it.
#include <QString>
#include <QtGlobal>

struct Session
{
    qint32 companyKey = 0; // company chosen at login
    qint32 userKey = 0;    // user logged in
    QString userName;      // as stored
    QString userType;      // "Admin" or "User", compared exactly

    bool isAdmin() const { return userType == QLatin1String("Admin"); }
    Session withCompany(qint32 key) const
    {
        Session s = *this;
        s.companyKey = key;
        return s;
    }
};

// The session of this process; empty before a login.
const Session &CurrentSession();
void SetSession(const Session &session);
