#include "shell/reminders.h"
#include "base/paths.h"

#include "storage/cheques.h"
#include "base/settings.h"
#include "base/session.h"

#include <cmath>
#include <limits>

namespace {

const QString kApp = ProgramName();
// The contract report's own range runs 30 days from today; the setting adds to it.
constexpr int kContractReportDays = 30;

RegisterReminderOpener &registerOpener()
{
    static RegisterReminderOpener opener;
    return opener;
}

ContractReminderOpener &contractOpener()
{
    static ContractReminderOpener opener;
    return opener;
}

std::optional<double> number(const QString &text)
{
    bool ok = false;
    const double v = text.trimmed().toDouble(&ok);
    if (!ok || !std::isfinite(v))
        return std::nullopt;
    return v;
}

} // namespace

RegisterReminderPlan PlanRegisterReminder(const QDate &today)
{
    RegisterReminderPlan plan;
    // Anything but 1 (a word included) turns the reminder off.
    const std::optional<double> days = number(ReadSetting(kApp, QStringLiteral("settings"), QStringLiteral("days"), 1));
    plan.on = days && *days == 1.0;

    QString daysText = ReadSetting(kApp, QStringLiteral("settings"), QStringLiteral("nodays"), 3);
    const std::optional<double> n = number(daysText);
    // A stored value that is no number of days counts as the default.
    if (!n || std::fabs(*n) > 36500) {
        plan.days = 3;
        daysText = QStringLiteral("3");
    } else {
        plan.days = int(std::trunc(*n));
    }
    plan.from = today;
    plan.to = today.addDays(plan.days);
    plan.caption = QStringLiteral("Reminder Report for Comming ") + daysText + QStringLiteral(" Days. Press 'esc' to Close");
    return plan;
}

ContractReminderPlan PlanContractReminder(const QDate &today)
{
    ContractReminderPlan plan;
    const QString stored = ReadSetting(kApp, QStringLiteral("Settings"), QStringLiteral("Cont"), 30);
    const std::optional<double> on = number(stored);
    // A word stored here reads as no number: the reminder is off.
    plan.on = on && *on > 0;
    if (plan.on) {
        // Taken as a whole number the old way: a half goes to the even one.
        const double c = std::nearbyint(*number(ReadSetting(kApp, QStringLiteral("Settings"), QStringLiteral("Cont"), 0)));
        plan.extraDays = int(qBound(double(std::numeric_limits<qint16>::min()), c,
                                    double(std::numeric_limits<qint16>::max())));
    }
    plan.from = today;
    plan.to = today.addDays(kContractReportDays + plan.extraDays);
    return plan;
}

void SetRegisterReminderOpener(RegisterReminderOpener opener)
{
    registerOpener() = std::move(opener);
}

void SetContractReminderOpener(ContractReminderOpener opener)
{
    contractOpener() = std::move(opener);
}

StartupReminderOutcome ShowStartupReminders(const QDate &today, const std::function<QWidget *()> &owner)
{
    StartupReminderOutcome out;
    auto ownerWindow = [&owner]() { return owner ? owner() : nullptr; };

    const RegisterReminderPlan reg = PlanRegisterReminder(today);
    if (reg.on) {
        out.dueCount = CountDueCheques(reg.from, reg.to, CurrentSession().companyKey);
        if (*out.dueCount > 0 && registerOpener()) {
            out.registerOpened = true;
            registerOpener()(ownerWindow(), reg.from, reg.to, reg.caption);
        }
    }

    const ContractReminderPlan contract = PlanContractReminder(today);
    if (contract.on && contractOpener()) {
        out.contractLoaded = true;
        out.contractShown = contractOpener()(ownerWindow(), contract.from, contract.to);
    }
    return out;
}
