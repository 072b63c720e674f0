// The window's file dialogs list the files of their kinds: Qt reads a filter's patterns only inside
// ASCII parentheses, so a label written "文本文件（*.txt）" matches no file at all.
#include "ui/FileFilters.h"

#include <QAbstractItemView>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileSystemModel>
#include <QSet>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

namespace {

// The names Qt's own dialog offers in `folder` under the first of `filter`'s filters.
QSet<QString> offeredFiles(const QString &folder, const QString &filter)
{
    QFileDialog dialog(nullptr, QString(), folder, filter);
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    auto *model = dialog.findChild<QFileSystemModel *>();
    if (!model)
        return {};
    const QModelIndex root = model->index(folder);
    // the model reads the folder in the background
    (void)QTest::qWaitFor([&] { return model->rowCount(root) > 0 && !model->canFetchMore(root); }, 5000);
    QTest::qWait(50);
    QSet<QString> names;
    for (int r = 0; r < model->rowCount(root); ++r) {
        const QModelIndex index = model->index(r, 0, root);
        // a filtered-out file is hidden or shown disabled, as the platform does it
        if (model->flags(index) & Qt::ItemIsEnabled)
            names << model->fileName(index);
    }
    return names;
}

} // namespace

TEST(FileDialogs, EachFilterOffersTheFilesOfItsKindsAndNoOthers)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const QStringList suffixes{"txt", "xlsx", "pdf", "inp", "csv", "png", "bmp", "dxf"};
    for (const QString &suffix : suffixes) {
        QFile f(folder.filePath("文件." + suffix));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    }
    for (const FileKind kind : fileKinds()) {
        const QString filter = fileFilter(kind);
        SCOPED_TRACE(filter.toStdString());
        EXPECT_FALSE(filter.contains(QStringLiteral("（"))) << "full-width parentheses hide every file";
        QSet<QString> expected;
        for (const QString &suffix : fileSuffixes(kind))
            expected << "文件." + suffix;
        ASSERT_FALSE(expected.isEmpty());
        EXPECT_EQ(offeredFiles(folder.path(), filter), expected);
    }
}
