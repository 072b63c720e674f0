// The main window's commands for the user's own formulas (添加, 修改, 删除公式, 我有新公式) and
// for saving the shown formula as a picture.
#include "ui/MainWindow.h"

#include "ui/FormulaDialog.h"
#include "ui/FormulaImportWindow.h"
#include "ui/FormulaPicture.h"
#include "common/CalcError.h"

#include <QAction>
#include <QApplication>
#include <QDesktopServices>
#include <QDir>
#include <QEvent>
#include <QFileDialog>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QUrl>

namespace {

// A label that acts on a click, as the link label does.
class ClickFilter : public QObject {
public:
    // The filter is a child of parent, so it is deleted with the widget it watches.
    ClickFilter(QObject *parent, std::function<void()> onClick) : QObject(parent), m_onClick(std::move(onClick)) {}

protected:
    // Only a button release on an enabled widget fires the callback, and returning true swallows
    // that event. Every other event goes to QObject. watched is cast to QWidget, so the filter
    // must be installed on widgets only.
    bool eventFilter(QObject *watched, QEvent *e) override
    {
        if (e->type() == QEvent::MouseButtonRelease && static_cast<QWidget *>(watched)->isEnabled()) {
            m_onClick();
            return true;
        }
        return QObject::eventFilter(watched, e);
    }

private:
    std::function<void()> m_onClick;
};

// Two menus, each holding three format actions, listed by object name. Column k triggers
// saveFormulaPicture(k + 1), so tags run from 1 to 3, and tag - 1 is the filter index preselected
// in the save dialog.
const char *const kPictureActions[2][3] = {{"BMP1", "JPG1", "PNG1"}, {"BMP2", "mniJPG2", "mniPNG2"}};

} // namespace

// Buttons, menu actions and the share label all lead to the same handlers. Menu_AddNew is enabled
// once here. The edit and delete commands are switched on and off later by showFormulaCommands.
void MainWindow::connectFormulaCommands()
{
    auto action = [this](const char *name) { return findChild<QAction *>(QLatin1String(name)); };
    connect(m_addButton, &QPushButton::clicked, this, [this] { editFormula(false); });
    connect(m_modifyButton, &QPushButton::clicked, this, [this] { editFormula(true); });
    connect(action("Menu_AddNew"), &QAction::triggered, this, [this] { editFormula(false); });
    action("Menu_AddNew")->setEnabled(true);
    connect(m_modifyFormulaAction, &QAction::triggered, this, [this] { editFormula(true); });
    connect(m_deleteFormulaAction, &QAction::triggered, this, &MainWindow::deleteFormula);
    // the formula display's own menu edits the formula shown, as 修改 does
    connect(action("Menu_EditCurrentFormula"), &QAction::triggered, this, [this] { editFormula(true); });
    connect(action("Menu_DelCurrentFormula"), &QAction::triggered, this, &MainWindow::deleteFormula);
    m_shareLink->setCursor(Qt::PointingHandCursor);
    // Clicking the share label opens the add dialog, the same as 添加.
    m_shareLink->installEventFilter(new ClickFilter(m_shareLink, [this] { editFormula(false); }));
    for (const auto &menu : kPictureActions)
        for (int k = 0; k < 3; ++k)
            connect(action(menu[k]), &QAction::triggered, this, [this, k] { saveFormulaPicture(k + 1); });
}

// Modify and delete follow whether the presenter has an editable formula. The picture actions
// follow whether the panel has a fraction to draw. Actions that findChild does not find are
// skipped.
void MainWindow::showFormulaCommands()
{
    // a computed copy of a formula is edited through the list formula it came from
    const bool editable = m_presenter.editableFormula() != nullptr;
    m_addButton->setEnabled(true);
    m_modifyButton->setEnabled(editable);
    m_modifyFormulaAction->setEnabled(editable);
    m_deleteFormulaAction->setEnabled(editable);
    for (const char *name : {"Menu_EditCurrentFormula", "Menu_DelCurrentFormula"})
        if (QAction *a = findChild<QAction *>(QLatin1String(name)))
            a->setEnabled(editable);
    // the picture is drawn from the fraction; a plain text has none
    const FormulaPanel &panel = m_presenter.state().panel;
    // This is the same test saveFormulaPicture makes before it draws.
    const bool picture = panel.visible && !panel.plainText && !panel.top.isEmpty();
    for (const auto &menu : kPictureActions)
        for (const char *name : menu)
            if (QAction *a = findChild<QAction *>(QLatin1String(name)))
                a->setEnabled(picture);
}

// Modify does nothing when there is no editable formula. The dialog is built once, and its trial
// hook calls the presenter's trialCalculation. The share destination is set again on each opening.
// Only after the dialog is accepted does the formula get saved, optionally shared, and the
// catalogue reloaded.
void MainWindow::editFormula(bool modify)
{
    const FormulaRecord *target = modify ? m_presenter.editableFormula() : nullptr;
    if (modify && !target)
        return;
    if (!m_formulaDialog) {
        m_formulaDialog = new FormulaDialog(this);
        m_formulaDialog->setTrial([this](const FormulaRecord &f) { return m_presenter.trialCalculation(f); });
    }
    FormulaDialog &dialog = *m_formulaDialog;
    dialog.setShareDestination(shareSettings().uploadUrl);
    const CalculatorState &st = m_presenter.state();
    if (modify)
        dialog.prepareModify(st.province.selectedText().trimmed(), st.city.selectedText().trimmed(), *target);
    else
        dialog.prepareAdd();
    if (!runFormulaDialog(dialog))
        return;
    run([this, modify, &dialog] {
        const CustomFormulaFields saved = m_presenter.saveCustomFormula(dialog.fields(), modify);
        // a portable copy keeps its formulas beside the program as always; elsewhere say where they went
        if (m_presenter.formulaFileWritten() != m_presenter.paths().programFormulaFile)
            showMessage(
                QStringLiteral("公式已保存到%1").arg(QDir::toNativeSeparators(m_presenter.formulaFileWritten())),
                QStringLiteral("信息"), MessageIcon::Information);
        if (dialog.shareChecked())
            shareNewFormula(dialog);
        // Reloads the catalogue at the saved formula, which it finds by the formula's id as text.
        m_presenter.reloadCatalogue(saved.province, saved.city, QString::number(saved.id));
    });
}

// Collects the dialog's memo, source and attachments together with the custom formula lines into
// one package. The wait cursor is restored on both the success path and the error path.
void MainWindow::shareNewFormula(const FormulaDialog &dialog)
{
    SharePackage package;
    package.memo = dialog.memo();
    package.source = dialog.source();
    package.attachments = dialog.attachments();
    package.customFormulaLines = m_presenter.customFormulaLines();
    try {
        QApplication::setOverrideCursor(Qt::WaitCursor);
        const QString response = shareFormula(package, shareSettings());
        QApplication::restoreOverrideCursor();
        showMessage(response, QStringLiteral("信息"), MessageIcon::Information);
    } catch (const CalcError &e) {
        QApplication::restoreOverrideCursor();
        // the formula is saved either way
        showMessage(QStringLiteral("出错：") + e.message(), QStringLiteral("错误"), MessageIcon::Error);
    }
}

// Asks the presenter's delete question first, so nothing is deleted without an Ok.
void MainWindow::deleteFormula()
{
    if (!m_presenter.editableFormula())
        return;
    if (!confirm(m_presenter.deleteQuestion(), QStringLiteral("确认")))
        return;
    run([this] {
        // The province and city are read before the deletion so that the catalogue reloads at the
        // same place.
        const QString province = m_presenter.state().province.selectedText().trimmed();
        const QString city = m_presenter.state().city.selectedText().trimmed();
        m_presenter.deleteFormula();
        m_presenter.reloadCatalogue(province, city);
    });
}

void MainWindow::saveFormulaPicture(int tag)
{
    const CalculatorState &st = m_presenter.state();
    const FormulaPanel panel = st.panel;
    if (!panel.visible || panel.plainText || panel.top.isEmpty())
        return;
    // filter is both input and output. askPicturePath may change it to the filter the user picked,
    // and withPictureExtension uses that final index to choose the extension.
    int filter = tag - 1;
    const QString proposed =
        proposedPictureName(st.province.selectedText(), st.city.selectedText(), st.formulas.selectedText(), tag);
    const QString chosen = askPicturePath(proposed, filter);
    if (chosen.trimmed().isEmpty())
        return;
    const QString path = withPictureExtension(chosen, filter);
    try {
        ::saveFormulaPicture(path, panel);
    } catch (const CalcError &e) {
        showMessage(QStringLiteral("出错：") + e.message(), QStringLiteral("错误"), MessageIcon::Error);
        return;
    }
    // The picture is opened only after it has been saved without an error.
    openWithDefaultProgram(path);
}

// ---------------------------------------------------------------- outside the window

void MainWindow::importFormulas()
{
    // The import window gets checkFormulaTable as its checker and is opened without blocking. On
    // accept, its good formulas are added inside run and the resulting summary is shown.
    auto *window =
        new FormulaImportWindow([this](const QString &text) { return m_presenter.checkFormulaTable(text); }, this);
    window->setAttribute(Qt::WA_DeleteOnClose);
    connect(window, &QDialog::accepted, this, [this, window] {
        const QList<CustomFormulaFields> formulas = window->goodFormulas();
        run([this, &formulas] {
            showMessage(addFormulas(formulas), QStringLiteral("信息"), MessageIcon::Information);
        });
    });
    window->open();
}

// Returns an empty string when the presenter saved nothing. Otherwise the catalogue is reloaded at
// the first saved formula and a summary is returned. For example, 3 formulas starting at id 12
// give "3 个公式已保存到file（编号 12 起）".
QString MainWindow::addFormulas(const QList<CustomFormulaFields> &formulas)
{
    const QList<CustomFormulaFields> saved = m_presenter.addCustomFormulas(formulas);
    if (saved.isEmpty())
        return {};
    m_presenter.reloadCatalogue(saved.front().province, saved.front().city, QString::number(saved.front().id));
    return QStringLiteral("%1 个公式已保存到%2（编号 %3 起）")
        .arg(saved.size())
        .arg(QDir::toNativeSeparators(m_presenter.formulaFileWritten()))
        .arg(saved.front().id);
}

bool MainWindow::runFormulaDialog(FormulaDialog &dialog) { return dialog.exec() == QDialog::Accepted; }

// Cancel is the default button, so only an explicit Ok returns true.
bool MainWindow::confirm(const QString &text, const QString &caption)
{
    return QMessageBox::question(this, caption, text, QMessageBox::Ok | QMessageBox::Cancel, QMessageBox::Cancel) ==
           QMessageBox::Ok;
}

// filterIndex selects the starting filter; filters.value gives an empty string when the index is
// out of range. On acceptance, filterIndex is overwritten with the chosen filter's position. On a
// cancel it is left unchanged and an empty path is returned.
QString MainWindow::askPicturePath(const QString &proposedName, int &filterIndex)
{
    const QStringList filters = formulaPictureFilters();
    QFileDialog dialog(this);
    dialog.setObjectName(QStringLiteral("FileSaveDialog1"));
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setNameFilters(filters);
    dialog.selectNameFilter(filters.value(filterIndex));
    dialog.selectFile(proposedName);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return {};
    filterIndex = int(filters.indexOf(dialog.selectedNameFilter()));
    return dialog.selectedFiles().first();
}

bool MainWindow::launchDefaultProgram(const QString &path)
{
    return QDesktopServices::openUrl(QUrl::fromLocalFile(path));
}

void MainWindow::openWithDefaultProgram(const QString &path)
{
    // without a desktop launcher Qt only writes to stderr, which a window's user never sees
    if (!launchDefaultProgram(path))
        showMessage(QStringLiteral("没有找到打开该文件的程序（系统没有设置默认程序），请自行打开：\n%1")
                        .arg(QDir::toNativeSeparators(path)),
                    QStringLiteral("提示"), MessageIcon::Information);
}

// Reads the settings file again on every call and passes in the program version.
ShareSettings MainWindow::shareSettings() const
{
    return shareSettingsFrom(m_presenter.paths().settingsFile,
                             QString::fromLatin1(CalculatorPresenter::kProgramVersion));
}
