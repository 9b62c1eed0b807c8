#pragma once
// What the two batch windows share: a grid of cheque rows printed one by one
// through the cheque screen by a timed run, which closing the window ends,
// and the rows as last printed, recorded or loaded, which Esc may close
// without asking.
#include "batch/batchgrid.h"
#include "batch/gridprintrun.h"
#include "widgets/forms.h"
#include "widgets/window.h"

#include <QList>
#include <memory>

class FlexGrid;
class QCheckBox;
class QComboBox;
class QDateEdit;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;

class BatchWindow : public Window
{
protected:
    BatchWindow(const QString &name, QWidget *owner, const QString &title, ProgramTimer timer);
    void closeEvent(QCloseEvent *e) override;

    // The grid's data rows as they stand (heading row left out).
    virtual QList<batch::GridRow> gridRows() const = 0;
    bool isPrinting() const { return m_run.isRunning(); }
    // The rows as last printed, recorded or loaded: what Esc may close without asking.
    void keepRows() { m_keptRows = gridRows(); }
    // Last, once every control is made: Esc closes the window, asking first
    // while rows were typed and not kept.
    void guardEscape();
    // Proposes the next cheque number of the account the cheque screen shows.
    void GetNewNos();

    QLineEdit *m_startNumberBox = nullptr;   // txtCno
    batch::GridPrintRun m_run;
    QList<batch::GridRow> m_keptRows;
    bool m_closing = false;
};
