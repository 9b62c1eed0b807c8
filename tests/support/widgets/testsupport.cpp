#include "testsupport.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QtTest>

MessageRecorder::MessageRecorder()
{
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

void TypeAndLeave(QWidget *box, const QString &text)
{
    box->setFocus();
    if (auto *combo = qobject_cast<QComboBox *>(box))
        combo->setEditText(QString());
    else if (auto *line = qobject_cast<QLineEdit *>(box))
        line->clear();
    QTest::keyClicks(box, text);
    QTest::keyClick(box, Qt::Key_Tab);
}
