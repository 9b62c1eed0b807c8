#pragma once
// The reminders shown once at start: the register window as a modal list of
// the cheques falling due within settings/nodays days (when settings/days is
// 1), then the contract report when its horizon (today + 30 + Settings/Cont
// days) holds contract cheques. The decisions are plain functions taking
// "today", so they can be checked for any date; the two windows belong to the
// register and are reached through the two openers below.
#include <QDate>
#include <QString>
#include <QWidget>

#include <functional>
#include <optional>

struct RegisterReminderPlan {
    bool on = false;       // settings/days is 1
    int days = 3;          // settings/nodays as a number of days
    QDate from;            // today
    QDate to;              // today + days
    QString caption;       // the register window's caption in reminder mode
};

struct ContractReminderPlan {
    bool on = false;       // Settings/Cont (default 30) is above 0
    int extraDays = 0;     // Settings/Cont (default 0), added to the report's own 30 days
    QDate from;            // today
    QDate to;              // today + 30 + extraDays
};

RegisterReminderPlan PlanRegisterReminder(const QDate &today);
ContractReminderPlan PlanContractReminder(const QDate &today);

// Shows the register window (frmRep) modally as the due-cheque reminder:
// dates dt1 = from and dt2 = to, payee and bank filters "All", the interval
// tab refreshed, and the caption (which puts the window in reminder mode).
// Returns when the user has closed it.
using RegisterReminderOpener =
    std::function<void(QWidget *owner, const QDate &from, const QDate &to, const QString &caption)>;
// Loads the contract report (frmContract) with dtFrom = from and dtTo = to,
// refreshes it, and shows it modeless when it lists at least one cheque;
// returns whether it was shown.
using ContractReminderOpener = std::function<bool(QWidget *owner, const QDate &from, const QDate &to)>;

// The register's code installs these (RegisterForms); without them the
// reminders are decided but no window opens.
void SetRegisterReminderOpener(RegisterReminderOpener opener);
void SetContractReminderOpener(ContractReminderOpener opener);

struct StartupReminderOutcome {
    std::optional<int> dueCount;  // set only when the count ran
    bool registerOpened = false;  // the register opener was called
    bool contractLoaded = false;  // the contract opener was called
    bool contractShown = false;   // ... and it showed the report
};

// Both reminders in order; `owner` gives the window that owns them (the
// cheque screen), asked for only when a reminder opens.
StartupReminderOutcome ShowStartupReminders(const QDate &today, const std::function<QWidget *()> &owner = {});
