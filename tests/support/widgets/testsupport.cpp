/*
 * Implements the window-level test helpers: the message recorder and end handler, controls found
 * by object name and driven with simulated mouse and key input, a cleanup check for leftover
 * top-level windows, and FileDialogUser. FileDialogUser polls for the next modal file dialog and
 * answers it from a timer, because the dialog runs its own modal loop inside the code under test.
 */
#include "testsupport.h"

#include <QApplication>
#include <QComboBox>
#include <QFileDialog>
#include <QFileSystemModel>
#include <QTimer>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QtTest>

MessageRecorder::MessageRecorder()
{
    // Queued answers are taken in order; once they run out, every message gets defaultAnswer.
    SetMessageAnswerer([this](const MessageRequest &req) {
        seen.append(req);
        if (!answers.isEmpty())
            return answers.takeFirst();
        return defaultAnswer;
    });
}

MessageRecorder::~MessageRecorder()
{
    SetMessageAnswerer({});
}

void MessageRecorder::answerButton(QMessageBox::StandardButton b)
{
    MessageAnswer a;
    a.button = b;
    answers.append(a);
}

void MessageRecorder::answerText(const QString &text, bool accepted)
{
    MessageAnswer a;
    a.text = text;
    a.accepted = accepted;
    a.button = accepted ? QMessageBox::Ok : QMessageBox::Cancel;
    answers.append(a);
}

QStringList MessageRecorder::texts() const
{
    QStringList t;
    for (const MessageRequest &r : seen)
        t << r.text;
    return t;
}

void InstallThrowingEndHandler()
{
    SetEndProgramHandler([](int code) { throw ProgramEnded{code}; });
}

QString ShownCaption(const QString &caption)
{
    QString shown;
    for (qsizetype i = 0; i < caption.size(); ++i) {
        if (caption.at(i) == QLatin1Char('&') && i + 1 < caption.size())
            ++i;
        shown += caption.at(i);
    }
    return shown;
}

void ClickButton(QWidget *window, const char *name)
{
    auto *button = window->findChild<QPushButton *>(QString::fromLatin1(name));
    // On failure QVERIFY2 returns from this function, so the click is skipped but the caller
    // carries on.
    QVERIFY2(button, name);
    QTest::mouseClick(button, Qt::LeftButton);
}

void SetLineText(QWidget *window, const char *name, const QString &text)
{
    auto *box = window->findChild<QLineEdit *>(QString::fromLatin1(name));
    QVERIFY2(box, name);
    box->setText(text);
}

QString LabelText(QWidget *window, const char *name)
{
    const auto *label = window->findChild<QLabel *>(QString::fromLatin1(name));
    // Gives empty text both when the label is missing and when it is empty.
    return label ? label->text() : QString();
}

void TypeAndLeave(QWidget *box, const QString &text)
{
    box->setFocus();
    // Clears the box first so the typed text replaces the old contents; other widget types are
    // typed into as they are.
    if (auto *combo = qobject_cast<QComboBox *>(box))
        combo->setEditText(QString());
    else if (auto *line = qobject_cast<QLineEdit *>(box))
        line->clear();
    QTest::keyClicks(box, text);
    // Tab moves the focus away, which is how the box is left.
    QTest::keyClick(box, Qt::Key_Tab);
}

namespace {
QList<QPointer<QWidget>> windowsLeft()
{
    QList<QPointer<QWidget>> left;
    for (QWidget *w : QApplication::topLevelWidgets())
        left << w;
    return left;
}

QString describe(const QWidget *w)
{
    // Falls back to the class name when there is no object name; for example, a hidden untitled
    // QMenu reads QMenu (hidden).
    QString name = w->objectName().isEmpty() ? QString::fromLatin1(w->metaObject()->className()) : w->objectName();
    if (!w->windowTitle().isEmpty())
        name += QStringLiteral(" \"%1\"").arg(w->windowTitle());
    return name + (w->isVisible() ? QStringLiteral(" (shown)") : QStringLiteral(" (hidden)"));
}
} // namespace

void VerifyNoWindowLeftOpen()
{
    // A close may ask for a delete that asks for another: wait a moment for them.
    const bool none = QTest::qWaitFor(
        [] {
            // Polls for up to 500 ms, sending the deferred deletes each round.
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            return QApplication::topLevelWidgets().isEmpty();
        },
        500);
    if (none)
        return;
    const QList<QPointer<QWidget>> left = windowsLeft();
    // Each window that owns the others, and any shown: hidden menus and
    // drop-downs of a window left open are not news.
    QStringList names;
    // Only parentless or shown windows are named, but all the remaining windows are deleted below.
    for (const QPointer<QWidget> &w : left)
        if (!w->parentWidget() || w->isVisible())
            names << describe(w);
    // Guarded pointers skip windows that were already deleted along with an earlier one.
    for (const QPointer<QWidget> &w : left)
        delete w.data();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    // The test fails only after this cleanup, so the next test starts with no windows.
    QFAIL(qPrintable(QStringLiteral("windows left open: ") + names.join(QStringLiteral(", "))));
}

FileDialogUser::FileDialogUser(const QString &folder, const QString &pick) : m_folder(folder), m_pick(pick)
{
    // The timer has no parent and m_timer owns it, so it is deleted with this object.
    auto *timer = new QTimer;
    m_timer.reset(timer);
    timer->setInterval(20);
    // Using the timer as the context ends the connection along with it; every 20 ms it looks for a
    // modal file dialog.
    QObject::connect(timer, &QTimer::timeout, timer, [this] { answer(); });
    timer->start();
}

FileDialogUser::~FileDialogUser() = default;

void FileDialogUser::answer()
{
    auto *dialog = qobject_cast<QFileDialog *>(QApplication::activeModalWidget());
    // Other modal windows are ignored, and only the first dialog is answered; later ones are left
    // to the test.
    if (!dialog || answered)
        return;
    answered = true;
    static_cast<QTimer *>(m_timer.get())->stop();
    title = dialog->windowTitle();
    // The folder is read as a user looking into it has it read: every entry
    // listed, named and given its type and icon.
    auto *model = dialog->findChild<QFileSystemModel *>();
    bool loaded = false;
    if (model)
        QObject::connect(model, &QFileSystemModel::directoryLoaded, dialog, [&loaded, this](const QString &path) {
            // Set when the model reports the folder; comparing QFileInfo objects lets a trailing
            // slash or other spelling of the path match.
            loaded = loaded || QFileInfo(path) == QFileInfo(m_folder);
        });
    // A dialog that starts where the last one was has read the folder already.
    if (model && QFileInfo(dialog->directory().path()) == QFileInfo(m_folder))
        loaded = model->rowCount(model->index(m_folder)) > 0;
    dialog->setDirectory(m_folder);
    // The result is ignored: after the timeout, the dialog is answered anyway.
    static_cast<void>(QTest::qWaitFor([&loaded] { return loaded; }, 5000));
    if (model) {
        const QModelIndex root = model->index(m_folder);
        // Reads column 2 of each entry, which in QFileSystemModel is the entry's type.
        for (int row = 0; row < model->rowCount(root); ++row)
            static_cast<void>(model->data(model->index(row, 2, root), Qt::DisplayRole));
    }
    QTest::qWait(300);
    if (m_pick.isEmpty()) {
        dialog->reject();
        return;
    }
    // Typed into the file name box, as selectFile() leaves a box with the
    // focus as it is.
    auto *name = dialog->findChild<QLineEdit *>(QStringLiteral("fileNameEdit"));
    // On failure QVERIFY returns from answer(), leaving the dialog open.
    QVERIFY(name);
    name->setText(m_pick);
    QMetaObject::invokeMethod(dialog, "accept"); // as the dialog's Open or Save button does
}
