#pragma once
// 编辑管道参数: edits one material's sizes, prefix, roughness and class, and saves them as its
// section of the custom pipe file. The checks and the file are drainage/PipeMaterialDraft's.
#include "drainage/PipeMaterialDraft.h"

#include <QDialog>
#include <QMessageBox>
#include <functional>

class PipeCatalogue;
class QComboBox;
class QLineEdit;
class QTableWidget;

class PipeEditorWindow : public QDialog {
    Q_OBJECT
public:
    // materials: the main window's list (ditch kinds are dropped), selected: its selection;
    // saved runs after every save that wrote the file.
    PipeEditorWindow(const PipeCatalogue &pipes, const QStringList &materials, int selected,
                     std::function<void()> saved, QWidget *parent = nullptr);

    // The six buttons, by their tags.
    void addRow();
    void deleteRow();
    void moveRowUp();
    void moveRowDown();
    void save();

    // What the boxes and the grid hold now.
    PipeMaterialDraft draft() const;

protected:
    // Message boxes go through here, so a test can answer them instead.
    virtual void showMessage(const QString &text, const QString &caption, QMessageBox::Icon icon);
    virtual bool confirm(const QString &text, const QString &caption);

private:
    void materialPicked(int index);
    void nameTyped(const QString &text);
    void load(const QString &name);
    void showDraft(const PipeMaterialDraft &d);
    void exchangeRows(int a, int b);
    QString cellText(int row, int column) const;
    void commitEditing();

    const PipeCatalogue &m_pipes;
    std::function<void()> m_saved;
    bool m_showsListedMaterial = false; // the fields hold a listed material, not the user's new one
    QComboBox *m_materialBox, *m_classBox;
    QLineEdit *m_prefixEdit, *m_roughnessEdit;
    QTableWidget *m_grid;
};
