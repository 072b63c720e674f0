#pragma once
#include "common/IniFile.h"
#include "catalogue/FormulaDatabase.h"
#include "drainage/PipeCatalogue.h"
#include "tests/test_support.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <memory>

// A small enciphered catalogue: one plastic, one cast-iron and one steel material (whose name
// holds double quotes), a non-ditch name containing "梯形", and risers of all three classes.
class DrainageFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        const QString path = makeTestCatalogue(
            dir, catalogueSchemaSql() +
                     QStringLiteral(
                         "INSERT INTO pipe VALUES('PVC管','塑料管','50|75|110|160','46|70.4|103.6|152','dn',0.009);"
                         "INSERT INTO pipe VALUES('铸铁管A','铸铁管','75|100|150','76|103|152','DN',0.013);"
                         "INSERT INTO pipe VALUES('钢管\"甲\"','钢管','100|150','100|150','D',0.012);"
                         "INSERT INTO pipe VALUES('梯形混凝土管','塑料管','300','300','d',0.013);"
                         "INSERT INTO Table_G VALUES('塑料管',4.5,'75','dn');"
                         "INSERT INTO Table_G VALUES('塑料管',12.8,'110','dn');"
                         "INSERT INTO Table_G VALUES('塑料管',10.0,'90','dn');"
                         "INSERT INTO Table_G VALUES('塑料管',35.5,'160','dn');"
                         "INSERT INTO Table_G VALUES('铸铁管',9.5,'100','DN');"
                         "INSERT INTO Table_G VALUES('钢管',9.4,'108×4','D');"));
        db.open(path, catalogueKey());
        customFile = dir.filePath(QStringLiteral("自定义管道.ini"));
        pipes = std::make_unique<PipeCatalogue>(db, customFile);
    }

    // Writes sections in the given order, keys as the pipe editor names them.
    void WriteCustom(const QList<QPair<QString, QList<QPair<QString, QString>>>> &sections)
    {
        IniFile ini(customFile);
        for (const auto &s : sections)
            for (const auto &kv : s.second)
                ini.writeString(s.first, kv.first, kv.second);
        ini.save();
    }

    QTemporaryDir dir;
    FormulaDatabase db;
    QString customFile;
    std::unique_ptr<PipeCatalogue> pipes;
};
