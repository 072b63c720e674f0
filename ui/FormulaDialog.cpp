/*
 * A fixed-geometry dialog for adding or modifying a custom storm intensity formula. The
 * coefficient fields are laid out as the fraction A1(1+C·lgP)/(t+b)^n, and its labels follow the
 * unit, style and logarithm lists. Ticking share reveals a group for a memo, a source and
 * attachment files, and the dialog's height is resized to fit. accept checks the six fields in a
 * fixed order, first that each is filled, then its text, then an optional trial of the whole
 * formula. The first failure gets a balloon under its field and the dialog stays open. fields()
 * and formula() read the result afterwards.
 */
#include "ui/FormulaDialog.h"

#include "ui/InputWidgets.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFileDialog>
#include <QFileInfo>
#include <QFrame>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMessageBox>
#include <QPushButton>

namespace {

namespace Geo {
// shareToggled fixes the dialog to this width in both states.
constexpr int Width = 412;
// Each rectangle is x, y, width, height in pixels of the widget it is placed in, here the dialog.
constexpr QRect ProvinceLabel{8, 12, 72, 24}, Province{82, 12, 112, 24};
constexpr QRect CityLabel{198, 12, 52, 24}, City{252, 12, 150, 24};
constexpr QRect Unit{10, 44, 170, 24}, Style{186, 44, 100, 24}, Log{292, 44, 110, 24};
constexpr QRect Expression{10, 76, 392, 92};
// inside the expression panel: numerator over the bar, base and raised exponent below
constexpr QRect Symbol{8, 34, 30, 24};
// These are placed in the expression panel's own coordinates. The numerator row runs from y 8 to
// 31.
constexpr QRect A1{42, 8, 84, 24}, LeftBracket{128, 8, 34, 24}, C{164, 8, 70, 24};
constexpr QRect LogLabel{236, 8, 34, 24}, RightBracket{272, 8, 14, 24};
// The fraction bar lies at y 43, between the numerator row and the base row that starts at 56.
constexpr QRect Bar{42, 43, 246, 2};
// N starts at y 48, above the base's 56, so the exponent sits raised beside the closing bracket.
constexpr QRect BaseOpen{112, 56, 28, 24}, B{140, 56, 52, 24}, BaseClose{194, 56, 10, 24}, N{206, 48, 52, 22};
constexpr QRect Share{10, 178, 140, 26}, Ok{240, 178, 76, 26}, Cancel{324, 178, 76, 26};
// The share group starts at y 212, just below the buttons, which end at 178 + 26 = 204.
constexpr QRect ShareGroup{10, 212, 392, 250};
// what is sent and where, above the fields that go with it
constexpr QRect ShareNotice{8, 12, 376, 56};
constexpr QRect MemoLabel{8, 80, 48, 24}, Memo{58, 80, 324, 24};
constexpr QRect SourceLabel{8, 112, 48, 24}, Source{58, 112, 324, 24};
constexpr QRect FilesLabel{8, 144, 48, 24}, Files{58, 144, 284, 96};
constexpr QRect AddFile{348, 144, 34, 26}, DelFile{348, 176, 34, 26};
} // namespace Geo

// The time, in milliseconds, that a validation balloon stays visible.
constexpr int kBalloonMs = 1500;

// Labels are right-aligned by default, so their text sits against the field to their right.
QLabel *label(QWidget *parent, const QString &text, const QRect &r,
              Qt::Alignment align = Qt::AlignRight | Qt::AlignVCenter)
{
    auto *l = new QLabel(text, parent);
    l->setGeometry(r);
    l->setAlignment(align);
    return l;
}

// The object name lets the field be found by name later.
QLineEdit *lineEdit(QWidget *parent, const char *name, const QRect &r)
{
    auto *e = new QLineEdit(parent);
    e->setObjectName(QLatin1String(name));
    e->setGeometry(r);
    return e;
}

QComboBox *list(QWidget *parent, const char *name, const QRect &r, const QStringList &items)
{
    auto *b = new QComboBox(parent);
    b->setObjectName(QLatin1String(name));
    b->setGeometry(r);
    b->addItems(items);
    return b;
}

} // namespace

FormulaDialog::FormulaDialog(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("FormAddModifyFormula"));
    // This removes the title-bar help button.
    setWindowFlags(windowFlags() & ~Qt::WindowContextHelpButtonHint);

    label(this, QStringLiteral("省/直辖市："), Geo::ProvinceLabel);
    m_province = lineEdit(this, "EditProvince", Geo::Province);
    label(this, QStringLiteral("市/地："), Geo::CityLabel);
    m_city = lineEdit(this, "EditCity", Geo::City);

    m_unit = list(this, "ComboBoxType_DanWei", Geo::Unit,
                  {QStringLiteral("暴雨强度 q (L/s·ha)"), QStringLiteral("暴雨强度 i (mm/min)"),
                   QStringLiteral("暴雨强度 i (mm/h)")});
    m_style = list(this, "ComboBoxType_YangShi", Geo::Style, {QStringLiteral("样式一"), QStringLiteral("样式二")});
    m_log = list(this, "ComboBoxType_DuiShu", Geo::Log, {QStringLiteral("   lg"), QStringLiteral("   ln")});
    // Any change to the three lists relabels the expression panel.
    for (QComboBox *b : {m_unit, m_style, m_log})
        connect(b, &QComboBox::currentIndexChanged, this, &FormulaDialog::listsChanged);

    auto *panel = new QFrame(this);
    m_expression = panel;
    panel->setObjectName(QStringLiteral("PanelExpression_1"));
    panel->setGeometry(Geo::Expression);
    panel->setFrameShape(QFrame::StyledPanel);
    const QFont big(QStringLiteral("微软雅黑"), 11);
    m_symbol = label(panel, QStringLiteral("q="), Geo::Symbol);
    m_symbol->setObjectName(QStringLiteral("Label_qi_1"));
    m_a1 = lineEdit(panel, "Edit_a1_1", Geo::A1);
    m_leftBracket = label(panel, QStringLiteral("(1+"), Geo::LeftBracket, Qt::AlignCenter);
    m_leftBracket->setObjectName(QStringLiteral("Label_LeftBracket_1"));
    m_c = lineEdit(panel, "Edit_c_1", Geo::C);
    m_logLabel = label(panel, QStringLiteral("lgP"), Geo::LogLabel, Qt::AlignCenter);
    m_logLabel->setObjectName(QStringLiteral("Label_LGLN_1"));
    m_rightBracket = label(panel, QStringLiteral(")"), Geo::RightBracket, Qt::AlignCenter);
    m_rightBracket->setObjectName(QStringLiteral("Label_RightBracket_1"));
    auto *bar = new QFrame(panel);
    bar->setGeometry(Geo::Bar);
    bar->setFrameShape(QFrame::HLine);
    bar->setLineWidth(2);
    // The base brackets are local variables rather than members, because their text never changes.
    QLabel *baseOpen = label(panel, QStringLiteral("(t+"), Geo::BaseOpen);
    m_b = lineEdit(panel, "Edit_b_1", Geo::B);
    m_b->setPlaceholderText(QStringLiteral("b"));
    QLabel *baseClose = label(panel, QStringLiteral(")"), Geo::BaseClose, Qt::AlignCenter);
    m_n = lineEdit(panel, "Edit_n_1", Geo::N);
    m_n->setPlaceholderText(QStringLiteral("n"));
    for (QLabel *l : {m_symbol, m_leftBracket, m_logLabel, m_rightBracket, baseOpen, baseClose})
        l->setFont(big);

    m_share = new QCheckBox(QStringLiteral("分享新公式"), this);
    m_share->setObjectName(QStringLiteral("CheckBoxShare"));
    m_share->setToolTip(QStringLiteral("分享帮助更多的网友"));
    m_share->setGeometry(Geo::Share);
    connect(m_share, &QCheckBox::toggled, this, &FormulaDialog::shareToggled);
    m_ok = new QPushButton(QStringLiteral("确定"), this);
    m_ok->setObjectName(QStringLiteral("ButtonOK"));
    m_ok->setGeometry(Geo::Ok);
    m_ok->setDefault(true);
    connect(m_ok, &QPushButton::clicked, this, &FormulaDialog::accept);
    m_cancel = new QPushButton(QStringLiteral("取消"), this);
    m_cancel->setObjectName(QStringLiteral("ButtonCancle"));
    m_cancel->setGeometry(Geo::Cancel);
    connect(m_cancel, &QPushButton::clicked, this, &QDialog::reject);

    m_shareGroup = new QGroupBox(this);
    m_shareGroup->setObjectName(QStringLiteral("GroupBox_Share"));
    m_shareGroup->setGeometry(Geo::ShareGroup);
    m_shareNotice = label(m_shareGroup, QString(), Geo::ShareNotice, Qt::AlignLeft | Qt::AlignTop);
    m_shareNotice->setObjectName(QStringLiteral("Label_ShareNotice"));
    m_shareNotice->setWordWrap(true);
    // With an empty address the notice names the formula's publisher in general terms;
    // setShareDestination can replace that later.
    setShareDestination(QUrl());
    label(m_shareGroup, QStringLiteral("留言："), Geo::MemoLabel);
    m_memo = lineEdit(m_shareGroup, "EditMemo", Geo::Memo);
    label(m_shareGroup, QStringLiteral("出处："), Geo::SourceLabel);
    m_source = lineEdit(m_shareGroup, "EditFormulaSourth", Geo::Source);
    m_source->setPlaceholderText(QStringLiteral("请提供公式出自哪里，可以添加附件"));
    label(m_shareGroup, QStringLiteral("附件："), Geo::FilesLabel, Qt::AlignRight | Qt::AlignTop);
    m_files = new QListWidget(m_shareGroup);
    m_files->setObjectName(QStringLiteral("ListBoxAboutFiles"));
    m_files->setGeometry(Geo::Files);
    m_files->setToolTip(QStringLiteral("公式有关的图片、文件等"));
    auto *addFile = new QPushButton(QStringLiteral("+"), m_shareGroup);
    addFile->setObjectName(QStringLiteral("ButtonAdd"));
    addFile->setGeometry(Geo::AddFile);
    addFile->setToolTip(QStringLiteral("添加公式相关的文件，如图片、WORD、PDF等"));
    connect(addFile, &QPushButton::clicked, this, [this] {
        QFileDialog files(this, QString(), QString(), QStringLiteral("暴雨强度公式相关文件(*.*)"));
        files.setObjectName(QStringLiteral("OpenDialog1"));
        files.setFileMode(QFileDialog::ExistingFiles);
        if (files.exec() == QDialog::Accepted)
            addAttachments(files.selectedFiles());
    });
    auto *delFile = new QPushButton(QStringLiteral("-"), m_shareGroup);
    delFile->setObjectName(QStringLiteral("ButtonDel"));
    delFile->setGeometry(Geo::DelFile);
    delFile->setToolTip(QStringLiteral("删除列表中选中的文件"));
    connect(delFile, &QPushButton::clicked, this, &FormulaDialog::removeSelectedAttachment);

    m_balloon = new BalloonHint(this);
    m_balloon->setObjectName(QStringLiteral("BalloonHint1"));
    // This is the default confirmation, a message box defaulting to Cancel. setConfirm can replace
    // it.
    m_confirm = [this](const QString &text) {
        return QMessageBox::question(this, QStringLiteral("确认"), text, QMessageBox::Ok | QMessageBox::Cancel,
                                     QMessageBox::Cancel) == QMessageBox::Ok;
    };

    // nothing leaves the computer unless the user asks for it
    m_share->setChecked(false);
    // These calls hide the share group, set the short height and label the expression from the
    // lists' first entries.
    shareToggled();
    listsChanged();
}

void FormulaDialog::setShareDestination(const QUrl &address)
{
    const QString where = address.isEmpty() ? QStringLiteral("公式发布者") : address.toDisplayString();
    m_shareNotice->setText(QStringLiteral("点“确定”后，将把整个“自定义暴雨强度公式.txt”（你的全部自定义公式）、"
                                          "留言、出处与所列附件打包发送到 %1。")
                               .arg(where));
}

void FormulaDialog::prepareAdd()
{
    setWindowTitle(QStringLiteral("添加"));
    m_province->setEnabled(true);
    m_city->setEnabled(true);
    // setCurrentIndex signals only when the index actually changes, so listsChanged is called
    // explicitly below to relabel the panel in every case.
    m_unit->setCurrentIndex(0);
    m_style->setCurrentIndex(0);
    m_log->setCurrentIndex(0);
    m_expression->setVisible(true);
    for (QLineEdit *e : {m_province, m_city, m_a1, m_c, m_b, m_n})
        e->clear();
    listsChanged();
}

void FormulaDialog::prepareModify(const QString &province, const QString &city, const FormulaRecord &formula)
{
    using namespace FormulaBits;
    setWindowTitle(QStringLiteral("修改"));
    // Province and city identify the formula being modified, so they are shown but cannot be
    // edited.
    m_province->setEnabled(false);
    m_city->setEnabled(false);
    m_province->setText(province);
    m_city->setText(city);
    const int32_t type = formula.type;
    // If neither style bit is set, the style list keeps its previous index. Likewise an unmatched
    // unit or logarithm combination keeps the current entry.
    if (type & Style1)
        m_style->setCurrentIndex(0);
    else if (type & Style2)
        m_style->setCurrentIndex(1);
    // Unit code 3 with SymbolI selects the mm/h entry, 2 with SymbolI the mm/min entry, and 1 with
    // SymbolQ the L/s·ha entry.
    const int unit = formulaUnitField(type);
    if ((type & SymbolI) && unit == 3)
        m_unit->setCurrentIndex(2);
    else if ((type & SymbolI) && unit == 2)
        m_unit->setCurrentIndex(1);
    else if ((type & SymbolQ) && unit == 1)
        m_unit->setCurrentIndex(0);
    if (type & Lg)
        m_log->setCurrentIndex(0);
    else if (type & Ln)
        m_log->setCurrentIndex(1);
    listsChanged();
    m_a1->setText(formula.a1);
    // The C field holds a1c for style two and c for style one, matching how fields() writes it
    // back.
    m_c->setText((type & Style2) ? formula.a1c : formula.c);
    m_b->setText(formula.b);
    m_n->setText(formula.n);
}

void FormulaDialog::listsChanged()
{
    const bool styleOne = m_style->currentIndex() == 0;
    const bool q = m_unit->currentIndex() == 0;
    // Style one reads A1(1+C·lgP). Style two reads A1 + C·lgP, with no closing bracket.
    m_leftBracket->setText(styleOne ? QStringLiteral("(1+") : QStringLiteral(" + "));
    m_rightBracket->setText(styleOne ? QStringLiteral(")") : QString());
    m_symbol->setText(q ? QStringLiteral("q=") : QStringLiteral("i="));
    m_a1->setPlaceholderText(q ? QStringLiteral("167A1") : QStringLiteral("A1"));
    m_c->setPlaceholderText(q && !styleOne ? QStringLiteral("167A1C") : QStringLiteral("C"));
    if (q) {
        m_a1->setToolTip(m_a1->placeholderText());
        m_c->setToolTip(m_c->placeholderText());
    }
    m_logLabel->setText(m_log->currentIndex() == 1 ? QStringLiteral("lnP") : QStringLiteral("lgP"));
}

void FormulaDialog::shareToggled()
{
    const bool on = m_share->isChecked();
    m_shareGroup->setVisible(on);
    // QRect::bottom() is top + height − 1. With sharing on, the height is 461 + 1 + 8 = 470; with
    // it off, it is 203 + 1 + 8 = 212, leaving an 8-pixel margin under the lowest widget.
    const int height = (on ? Geo::ShareGroup.bottom() : Geo::Ok.bottom()) + 1 + 8;
    setFixedSize(Geo::Width, height);
}

void FormulaDialog::showEvent(QShowEvent *e)
{
    // Every showing starts with sharing off and an empty memo, source and file list, so nothing
    // from an earlier use carries over.
    m_memo->clear();
    m_source->clear();
    m_files->clear();
    m_share->setChecked(false);
    shareToggled();
    QDialog::showEvent(e);
}

QString FormulaDialog::nameOf(QLineEdit *edit) const
{
    if (edit == m_province)
        return QStringLiteral("[省/直辖市]");
    if (edit == m_city)
        return QStringLiteral("[市/地]");
    // Coefficient fields are named after their current placeholder, such as "[n]" or, for the q
    // unit, "[167A1]".
    return QLatin1Char('[') + edit->placeholderText() + QLatin1Char(']');
}

void FormulaDialog::showBalloon(QLineEdit *edit, const QString &text)
{
    // Focus moves to the faulty field, so the user can correct it straight away.
    edit->setFocus();
    m_lastBalloon = text;
    m_balloon->showUnder(edit, text, kBalloonMs);
}

bool FormulaDialog::checkFilled(QLineEdit *edit, const QString &name)
{
    // A field containing only spaces counts as empty.
    if (!edit->text().trimmed().isEmpty())
        return true;
    showBalloon(edit, QStringLiteral("出错：") + name + QStringLiteral("数值有误，请检查！"));
    return false;
}

bool FormulaDialog::checkFieldText(QLineEdit *edit, const QString &name)
{
    const QString problem = fieldTextProblem(edit->text());
    if (problem.isEmpty())
        return true;
    showBalloon(edit, QStringLiteral("出错：") + name + problem);
    return false;
}

void FormulaDialog::accept()
{
    // Every field is checked for being filled before any is checked for its text, and this list's
    // order decides which fault is reported first.
    const QList<QLineEdit *> edits{m_province, m_city, m_a1, m_c, m_b, m_n};
    for (QLineEdit *e : edits)
        if (!checkFilled(e, nameOf(e)))
            return;
    for (QLineEdit *e : edits)
        if (!checkFieldText(e, nameOf(e)))
            return;
    // The trial is optional. Any problem it reports is shown under A1, whichever coefficient it
    // concerns.
    if (m_trial) {
        const QString problem = m_trial(formula());
        if (!problem.isEmpty()) {
            showBalloon(m_a1, QStringLiteral("出错：") + problem);
            return;
        }
    }
    // The balloon is hidden before the dialog closes, so it does not linger after the dialog is
    // gone.
    m_balloon->hide();
    QDialog::accept();
}

CustomFormulaFields FormulaDialog::fields() const
{
    CustomFormulaFields f;
    f.province = m_province->text().trimmed();
    f.city = m_city->text().trimmed();
    f.type = customFormulaType(m_unit->currentIndex(), m_style->currentIndex(), m_log->currentIndex());
    f.a1 = m_a1->text().trimmed();
    (m_style->currentIndex() == 0 ? f.c : f.a1c) = m_c->text().trimmed();
    f.b = m_b->text().trimmed();
    f.n = m_n->text().trimmed();
    return f;
}

FormulaRecord FormulaDialog::formula() const { return customFormulaRecord(fields()); }

bool FormulaDialog::shareChecked() const { return m_share->isChecked(); }

QString FormulaDialog::memo() const { return m_memo->text(); }

QString FormulaDialog::source() const { return m_source->text(); }

QStringList FormulaDialog::attachments() const
{
    QStringList paths;
    for (int i = 0; i < m_files->count(); ++i)
        paths << m_files->item(i)->data(Qt::UserRole).toString();
    return paths;
}

void FormulaDialog::addAttachments(const QStringList &paths)
{
    for (const QString &path : paths) {
        // Duplicates are judged by full path, so files with the same name in different folders are
        // both listed. Because the list is re-read on every pass, a path repeated within paths is
        // added only once.
        if (attachments().contains(path))
            continue;
        auto *item = new QListWidgetItem(QFileInfo(path).fileName(), m_files);
        item->setData(Qt::UserRole, path);
        item->setToolTip(path);
    }
}

void FormulaDialog::removeSelectedAttachment()
{
    QListWidgetItem *item = m_files->currentItem();
    // Nothing is removed unless the current item is also selected.
    if (!item || !item->isSelected())
        return;
    if (m_confirm(QStringLiteral("确认删除\"%1\"吗？").arg(item->text())))
        delete item;
}

QString FormulaDialog::balloonText() const { return m_lastBalloon; }
