/*
 * Builds the SQL for a test catalogue and the fixtures that start a CalculatorPresenter in a
 * temporary folder. That folder holds the catalogue, the user settings and any custom formula
 * file. PresenterTest can restart the presenter within one test, so whatever shutdown writes is
 * read by the next start. DeliveredCatalogueTest starts instead over the catalogue extracted from
 * the program.
 */
#pragma once
// A small catalogue that shows the list rules and every strategy, and a started presenter over it.
#include "tests/test_support.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

// The version is a parameter so that a test can build a catalogue with another value, such as the
// 2.29 that the settings test expects to end the start.
inline QString fixtureCatalogueSql(const QString &version = QStringLiteral("2.30"))
{
    QString sql = catalogueSchemaSql();
    sql += QStringLiteral("INSERT INTO options VALUES('version','%1'),('updated','2026/01/02');").arg(version);
    // 黄石's three rows carry priors 2, 1 and 3 to test ordering, and 保定's only row is marked in its
    // fourth field so that it is hidden. The 石家庄 autocity row has a non-null third field and
    // counts as deleted. The single substorm row is the only data a table lookup can find.
    const char *rows =
        "INSERT INTO storm VALUES"
        "(1,'河北','石家庄',NULL,1,4369,'2001','0.811','','8','0.711','石家庄市区','手册','总公式',''),"
        "(2,'湖北','武汉',NULL,1,4369,'2001','0.811','','8','0.711','','','总公式',''),"
        "(3,'湖北','黄石',NULL,2,4369,'2001','0.811','','8','0.711','','','B',''),"
        "(4,'湖北','黄石',NULL,1,4369,'2001','0.811','','8','0.711','','','A',''),"
        "(5,'湖北','黄石',NULL,3,4369,'2001','0.811','','8','0.711','','','C',''),"
        "(6,'河北','保定','1',1,4369,'2001','0.811','','8','0.711','','','总公式',''),"
        "(10,'重庆','条件市',NULL,1,4369,'1000','0','','10','0.7','','','低重现期','P≤10'),"
        "(11,'重庆','条件市',NULL,2,4369,'2000','0','','12','0.8','','','高重现期','P>10'),"
        "(20,'甘肃','插值市',NULL,1,4369,'1000','0','','10','0.7','','','P=2','P=2'),"
        "(21,'甘肃','插值市',NULL,2,4369,'2000','0','','12','0.8','','','P=10','P=10'),"
        "(30,'广东','查表市',NULL,1,4369,'2001','0.811','','8','0.711','查表地区','查表出处','总公式','P≥1'),"
        "(40,'江苏','无公式市',NULL,1,4369,'2001','0.811','','8','0.711','','','总公式','P>100'),"
        "(41,'江苏','无公式市',NULL,2,4369,'2001','0.811','','8','0.711','','','分公式','P>100|T≤5'),"
        "(50,'山西','列表市',NULL,1,4369,'1000','0','','10','0.7','','','P=10','P=10'),"
        "(51,'山西','列表市',NULL,2,4369,'2000','0','','12','0.8','','','P=2','P=2'),"
        "(60,'甘肃','平凉',NULL,1,4369,'2001','0.811','','8','0.711','','','总公式',''),"
        "(70,'四川','成都',NULL,1,4369,'2001','0.811','','8','0.711','','','总公式','');"
        "INSERT INTO autocity VALUES('重庆','条件市',NULL,5,1),('甘肃','插值市',NULL,1,2),"
        "('广东','查表市',NULL,3,7),('江苏','无公式市',NULL,2,4),('山西','列表市',NULL,4,5),"
        "('河北','石家庄','x',5,6);"
        "INSERT INTO substorm VALUES(7,5,10,32,2.5);"
        "INSERT INTO excludedperiod VALUES('甘肃','平凉',4,NULL),('甘肃','平凉',1,NULL);";
    sql += QString::fromUtf8(rows);
    // Eight identical pipes give the pipe list the size of 8 that the mode tests expect.
    for (int i = 0; i < 8; ++i)
        sql += QStringLiteral("INSERT INTO pipe VALUES('管材%1','塑料管','50|75|100|150|200|300|400|600',"
                              "'50|75|100|150|200|300|400|600','dn',0.009);")
                   .arg(i);
    sql += QStringLiteral("INSERT INTO Table_G VALUES('塑料管',4.5,'75','dn'),('塑料管',12.8,'110','dn'),"
                          "('塑料管',35.5,'160','dn');");
    return sql;
}

class PresenterTest : public ::testing::Test {
protected:
    void SetUp() override { catalogue = makeTestCatalogue(dir, fixtureCatalogueSql()); }

    // Starts (or restarts) the presenter, as a new program run with the same folders.
    CalculatorPresenter &start()
    {
        // The running presenter is shut down before it is replaced, so its settings are written as
        // at the end of a real run; the new unique_ptr then destroys it.
        if (presenter)
            presenter->shutdown();
        presenter = std::make_unique<CalculatorPresenter>(&view);
        startPresenter(*presenter, dir, catalogue);
        return *presenter;
    }
    void writeCustomFormulas(const QByteArray &bytes)
    {
        // The program folder may not exist yet. The file must be written before start(), which
        // reads it.
        QDir().mkpath(dir.filePath(QStringLiteral("program")));
        QFile f(dir.filePath(QStringLiteral("program/自定义暴雨强度公式.txt")));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }
    void select(const QString &province, const QString &city)
    {
        // An ASSERT inside a helper ends only the helper, so a test that calls select() keeps
        // running after a failed city choice.
        ASSERT_TRUE(selectCity(*presenter, province, city)) << (province + city).toStdString();
    }
    void TearDown() override
    {
        // Tests that replace the presenter themselves may leave one running, and it still needs
        // its shutdown.
        if (presenter)
            presenter->shutdown();
    }

    // Members are destroyed in reverse order. The presenter, which holds a pointer to view, goes
    // first, and the temporary folder is removed last.
    QTemporaryDir dir;
    QString catalogue;
    RecordingView view;
    std::unique_ptr<CalculatorPresenter> presenter;
};

// A started presenter over the catalogue the program carries, calculations resumed.
class DeliveredCatalogueTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The catalogue is extracted into the same temporary folder that holds the run's other
        // files.
        startPresenter(presenter, dir, extractEmbeddedCatalogue(dir));
        presenter.resumeCalculations();
    }
    void TearDown() override { presenter.shutdown(); }

    QTemporaryDir dir;
    RecordingView view;
    CalculatorPresenter presenter{&view};
};
