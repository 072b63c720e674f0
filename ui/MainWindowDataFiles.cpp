// The 室外详算 data file in the 文件 menu: save and load with their shortcuts, recent files, the
// window title naming the file, the question before unsaved work would be lost, and the network
// exported as a SWMM model and as drawings for CAD.
#include "ui/DetailPanel.h"
#include "ui/FileFilters.h"
#include "ui/MainWindow.h"
#include "ui/DrawingExportDialog.h"
#include "ui/SwmmExportDialog.h"
#include "presenter/IntensityCurves.h"
#include "presenter/SwmmModelFile.h"
#include "common/CalcError.h"
#include "common/TextFiles.h"
#include "common/OutputPath.h"
#include "presenter/DrawingFile.h"

#include <QAction>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QStatusBar>

void MainWindow::buildDataFileMenu(QMenu *file)
{
    QAction *load = file->addAction(QStringLiteral("载入室外详算数据…"));
    load->setObjectName(QStringLiteral("menu_LoadDetailData"));
    load->setShortcut(QKeySequence::Open);
    connect(load, &QAction::triggered, this, [this] { loadDataFile(); });
    QAction *save = file->addAction(QStringLiteral("保存室外详算数据"));
    save->setObjectName(QStringLiteral("menu_SaveDetailData"));
    save->setShortcut(QKeySequence::Save);
    connect(save, &QAction::triggered, this, [this] { saveDataFile(false); });
    QAction *saveAs = file->addAction(QStringLiteral("室外详算数据另存为…"));
    saveAs->setObjectName(QStringLiteral("menu_SaveDetailDataAs"));
    saveAs->setShortcut(QKeySequence::SaveAs);
    connect(saveAs, &QAction::triggered, this, [this] { saveDataFile(true); });
    m_recentDataMenu = file->addMenu(QStringLiteral("最近的室外详算数据"));
    m_recentDataMenu->setObjectName(QStringLiteral("menu_RecentDetailData"));
    QAction *coordinates = file->addAction(QStringLiteral("导入检查井坐标…"));
    coordinates->setObjectName(QStringLiteral("menu_ImportNodeCoordinates"));
    connect(coordinates, &QAction::triggered, this, [this] { detailPanel().importCoordinates(); });
    QAction *swmm = file->addAction(QStringLiteral("导出 SWMM 模型…"));
    swmm->setObjectName(QStringLiteral("menu_ExportSwmmModel"));
    connect(swmm, &QAction::triggered, this, [this] { exportSwmmModel(); });
    QAction *dxf = file->addAction(QStringLiteral("导出纵断面图 DXF…"));
    dxf->setObjectName(QStringLiteral("menu_ExportProfileDxf"));
    connect(dxf, &QAction::triggered, this, [this] { exportProfileDrawing(); });
}

// Exports the line's profile as DXF. It stops with a message if the line gives an export blocker
// or the drawing reports a problem. It stops silently if the options dialog is cancelled. Only a
// write that succeeds puts the path in the status bar and then shows any notes.
void MainWindow::exportProfileDrawing()
{
    const DetailedLine &line = detailPanel().line();
    if (const QString blocker = line.exportBlocker(); !blocker.isEmpty()) {
        showMessage(blocker, QStringLiteral("提示"), MessageIcon::Information);
        return;
    }
    const std::optional<DrawingRequest> request = askDrawingOptions(line);
    if (!request)
        return;
    const NetworkDrawing drawing = drawingOf(line, *request);
    if (!drawing.problem.isEmpty()) {
        showMessage(drawing.problem, QStringLiteral("提示"), MessageIcon::Warning);
        return;
    }
    // The proposed name comes from completeBaseName of the data file, so "work/north.v2.dat" gives
    // "north.v2.dxf". A line that has never been saved proposes "管网.dxf".
    const QString base =
        line.filePath().isEmpty() ? QStringLiteral("管网") : QFileInfo(line.filePath()).completeBaseName();
    // A cancelled save dialog gives an empty path, and writeExport returns empty for it, so the
    // export ends here with no message.
    const QString written =
        writeExport(askDrawingPath(base + QStringLiteral(".dxf")), QStringLiteral("dxf"), drawing.file);
    if (written.isEmpty())
        return;
    showStatus(QStringLiteral("已导出纵断面图：%1").arg(QDir::toNativeSeparators(written)));
    if (!drawing.notes.isEmpty())
        showMessage(drawing.notes.join(QLatin1Char('\n')), QStringLiteral("提示"), MessageIcon::Information);
}

std::optional<DrawingRequest> MainWindow::askDrawingOptions(const DetailedLine &line)
{
    return ::askDrawingOptions(this, line);
}

QString MainWindow::askDrawingPath(const QString &proposed)
{
    return QFileDialog::getSaveFileName(this, QStringLiteral("导出纵断面图 DXF"), proposed,
                                        fileFilter(FileKind::Drawing));
}

// Returns the path actually written, or an empty string in four cases: the name was empty,
// outputPath reported a problem, the user declined to replace, or the write threw. Every case
// except the empty name shows its own message. Callers treat an empty result as "nothing written".
QString MainWindow::writeExport(const QString &given, const QString &suffix, const QByteArray &bytes)
{
    if (given.isEmpty())
        return {};
    // the file written is the one named, like the data file's and the workbook's
    const OutputPath target = outputPath(given, suffix);
    if (!target.problem.isEmpty()) {
        showMessage(QStringLiteral("出错：") + target.problem, QStringLiteral("错误"), MessageIcon::Error);
        return {};
    }
    // Only a target that replacesUnnamedFile flags is asked about. Declining ends the export
    // exactly as a cancel does.
    if (replacesUnnamedFile(target) && !askToReplace(target.named, unnamedFileRefusal(target)))
        return {};
    QString written;
    try {
        // Callers show the returned path, not the one given, because that is the file on disk.
        written = writeFileAtomically(target.path, bytes);
    } catch (const CalcError &e) {
        showMessage(QStringLiteral("出错：") + e.message(), QStringLiteral("错误"), MessageIcon::Error);
        return {};
    }
    // The note about the link is shown only after the bytes are on disk.
    if (target.throughLink())
        showFileNote(linkNote(target));
    return written;
}

// Points the session at the province and city stored with the line. If the catalogue lacks that
// pair, it warns with "公式目录中没有 province-city" and returns false.
bool MainWindow::selectSheetCity(CurveSession &session, const DetailedLine &line)
{
    const CurveSelection selection = stormSelectionOf(line);
    if (session.select(selection))
        return true;
    showMessage(QStringLiteral("公式目录中没有 %1-%2").arg(selection.province, selection.city), QStringLiteral("提示"),
                MessageIcon::Warning);
    return false;
}

// The steps run in a fixed order, and each one can end the export: blocker check, storm shape
// dialog, city lookup, model build, path choice, write. Nothing touches the disk before a path is
// chosen.
void MainWindow::exportSwmmModel()
{
    const DetailedLine &line = detailPanel().line();
    if (const QString blocker = line.exportBlocker(); !blocker.isEmpty()) {
        showMessage(blocker, QStringLiteral("提示"), MessageIcon::Information);
        return;
    }
    StormShape shape;
    if (!askSwmmStorm(shape))
        return;
    // the storm is computed apart, so the main window's inputs, report and messages stay as they are
    CurveSession session(m_presenter.paths().programFolder);
    if (!selectSheetCity(session, line))
        return;
    // A non-empty problem stops the export before any file dialog appears. Warnings do not stop
    // it, and they are shown only after the file has been written.
    const SwmmFileOutcome model = swmmModelFile(line, session.calculating(), m_presenter.pipeCatalogue(), shape);
    if (!model.problem.isEmpty()) {
        showMessage(model.problem, QStringLiteral("提示"), MessageIcon::Warning);
        return;
    }
    const QString base =
        line.filePath().isEmpty() ? QStringLiteral("管网") : QFileInfo(line.filePath()).completeBaseName();
    const QString written =
        writeExport(askSwmmModelPath(base + QStringLiteral(".inp")), QStringLiteral("inp"), model.file);
    if (written.isEmpty())
        return;
    showStatus(QStringLiteral("已导出 SWMM 模型：%1").arg(QDir::toNativeSeparators(written)));
    if (!model.warnings.isEmpty())
        showMessage(model.warnings.join(QLatin1Char('\n')), QStringLiteral("提示"), MessageIcon::Warning);
}

// The status text disappears after 10000 ms, that is 10 seconds.
void MainWindow::showStatus(const QString &text) { statusBar()->showMessage(text, 10000); }

bool MainWindow::askToReplace(const QString &path, const QString &)
{
    return confirm(QStringLiteral("文件“%1”已存在，要替换它吗？").arg(QDir::toNativeSeparators(path)),
                   QStringLiteral("确认另存为"));
}

// Rebuilds the menu only when the paths stored in the actions' data differ from the presenter's
// list, including their order, so repeated calls with an unchanged list do nothing.
void MainWindow::showRecentDataFiles()
{
    if (!m_recentDataMenu)
        return;
    const QStringList &recent = m_presenter.state().recentDataFiles;
    QStringList shown;
    for (QAction *a : m_recentDataMenu->actions())
        shown << a->data().toString();
    if (shown == recent)
        return;
    m_recentDataMenu->clear();
    // Items are numbered from 1 with an & mnemonic, so the first path reads "&1 path". Each item's
    // lambda captures its own path by value.
    for (int i = 0; i < recent.size(); ++i) {
        const QString path = recent[i];
        QAction *a =
            m_recentDataMenu->addAction(QStringLiteral("&%1 %2").arg(i + 1).arg(QDir::toNativeSeparators(path)));
        a->setData(path);
        connect(a, &QAction::triggered, this, [this, path] { loadDataFile(path); });
    }
    // An empty list leaves the submenu disabled rather than empty and clickable.
    m_recentDataMenu->setEnabled(!recent.isEmpty());
}

// Shows the bare caption while there is no panel, or while the line is both unnamed and
// unmodified. Otherwise the title is "name[*] - caption", and Qt shows the [*] placeholder only
// while windowModified is set. For example, an edited line that was never saved reads "未命名* -
// caption".
void MainWindow::showWindowTitle()
{
    const QString caption = m_presenter.state().windowCaption;
    const DetailedLine *line = m_detailPanel ? &m_detailPanel->line() : nullptr;
    if (!line || (line->filePath().isEmpty() && !line->isModified())) {
        setWindowModified(false);
        setWindowTitle(caption);
        return;
    }
    const QString name = line->filePath().isEmpty() ? QStringLiteral("未命名") : QFileInfo(line->filePath()).fileName();
    setWindowTitle(name + QStringLiteral("[*] - ") + caption);
    setWindowModified(line->isModified());
}

// Enter picks 保存 and Escape picks 取消. Any outcome that is neither 保存 nor 不保存 counts as Cancel.
MainWindow::SaveAnswer MainWindow::askSaveChanges()
{
    QMessageBox box(QMessageBox::Question, QStringLiteral("询问"), QStringLiteral("保存对室外详算数据的修改吗？"),
                    QMessageBox::NoButton, this);
    QPushButton *save = box.addButton(QStringLiteral("保存"), QMessageBox::AcceptRole);
    QPushButton *discard = box.addButton(QStringLiteral("不保存"), QMessageBox::DestructiveRole);
    QPushButton *cancel = box.addButton(QStringLiteral("取消"), QMessageBox::RejectRole);
    box.setDefaultButton(save);
    box.setEscapeButton(cancel);
    box.exec();
    if (box.clickedButton() == save)
        return SaveAnswer::Save;
    return box.clickedButton() == discard ? SaveAnswer::Discard : SaveAnswer::Cancel;
}

QString MainWindow::askDataSavePath(const QString &proposed)
{
    return QFileDialog::getSaveFileName(this, QString(), proposed, fileFilter(FileKind::DataFile));
}

bool MainWindow::askSwmmStorm(StormShape &shape)
{
    SwmmExportDialog dialog(this);
    if (dialog.exec() != QDialog::Accepted)
        return false;
    shape = dialog.shape();
    return true;
}

QString MainWindow::askSwmmModelPath(const QString &proposed)
{
    return QFileDialog::getSaveFileName(this, QStringLiteral("导出 SWMM 模型"), proposed,
                                        fileFilter(FileKind::SwmmModel));
}

QString MainWindow::askWorkbookPath(const QString &proposed)
{
    return QFileDialog::getSaveFileName(this, QString(), proposed, fileFilter(FileKind::Workbook));
}

QString MainWindow::askCoordinatePath()
{
    return QFileDialog::getOpenFileName(this, QStringLiteral("导入检查井坐标"), QString(),
                                        fileFilter(FileKind::CoordinateTable));
}

QString MainWindow::askDataOpenPath()
{
    return QFileDialog::getOpenFileName(this, QString(), QString(), fileFilter(FileKind::DataFile));
}

// Returns true when the current table may be dropped: nothing is modified, the user chose 不保存, or
// the save succeeded. A failed or cancelled save returns false, so callers such as loadDataFile
// stop.
bool MainWindow::keepUnsavedWork()
{
    if (!m_detailPanel || !m_detailPanel->line().isModified())
        return true;
    switch (askSaveChanges()) {
    case SaveAnswer::Save:
        return saveDataFile(false);
    case SaveAnswer::Discard:
        return true;
    case SaveAnswer::Cancel:
        break;
    }
    return false;
}

bool MainWindow::saveDataFile(bool askPath)
{
    DetailedLine &line = detailPanel().line();
    // With no segments, saveData is still called with an empty path so that the line reports the
    // reason itself, and the result is false.
    if (line.segments().empty()) {
        run([&line] { line.saveData(QString()); }); // says there is nothing to save
        return false;
    }
    // Save reuses the current file. Save As, or a line that was never saved, opens the dialog
    // instead. That dialog proposes the current path, or the default file name in the home folder.
    QString path = askPath ? QString() : line.filePath();
    if (path.isEmpty()) {
        const QString proposed =
            line.filePath().isEmpty() ? QDir::home().filePath(DetailedLine::defaultDataFileName()) : line.filePath();
        path = askDataSavePath(proposed);
        // A blank or whitespace-only answer counts as a cancel.
        if (path.trimmed().isEmpty())
            return false;
    }
    bool saved = false;
    // saved stays false unless saveData returns true inside run. The recent list records
    // line.filePath() as it stands after the save, not the raw dialog answer.
    run([this, &line, &saved, path] {
        saved = line.saveData(path);
        if (saved)
            m_presenter.rememberDataFile(line.filePath());
    });
    return saved;
}

// An empty argument opens the file dialog. The recent menu passes its own stored path instead.
void MainWindow::loadDataFile(const QString &given)
{
    DetailedLine &line = detailPanel().line();
    // A modified table asks the save question. An unmodified table with segments asks for plain
    // confirmation. An empty table asks nothing.
    if (line.isModified()) {
        // the save question also tells that the table will be replaced
        if (!keepUnsavedWork())
            return;
    } else if (!line.segments().empty() &&
               !confirm(QStringLiteral("载入数据会使现有的数据丢失，继续吗？"), QStringLiteral("询问"))) {
        return;
    }
    const QString path = given.isEmpty() ? askDataOpenPath() : given;
    if (path.trimmed().isEmpty())
        return;
    if (!QFileInfo::exists(path)) {
        // a recent file that has gone: say so, and drop it from the list
        m_presenter.forgetDataFile(path);
        showMessage(QStringLiteral("出错：文件%1不存在").arg(QDir::toNativeSeparators(path)), QStringLiteral("错误"),
                    MessageIcon::Error);
        // showState is called after forgetDataFile so that the recent menu is rebuilt without the
        // missing path.
        showState();
        return;
    }
    run([this, &line, path] {
        // The mode switches to the detailed calculation before loading, so the mode is already set
        // whether or not the load succeeds.
        m_presenter.setMode(CalcMode::OutdoorDetailed);
        if (line.loadData(path))
            m_presenter.rememberDataFile(line.filePath());
    });
    // The panel and the title are refreshed after run whether or not the load succeeded.
    detailPanel().refresh();
    showWindowTitle();
}
