/*
 * Sets a Chinese default locale that neither writes nor accepts group separators, then keeps the
 * first Qt translation that both loads and installs: the program folder's copy first, then the Qt
 * installation's.
 */
#include "ui/ChineseQtTexts.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

QString installChineseQtTexts(QCoreApplication &app)
{
    QLocale chinese(QLocale::Chinese, QLocale::China);
    chinese.setNumberOptions(QLocale::OmitGroupSeparator | QLocale::RejectGroupSeparator);
    QLocale::setDefault(chinese);

    const QString name = QStringLiteral("qtbase_zh_CN");
    for (const QString &folder : {QCoreApplication::applicationDirPath() + QStringLiteral("/translations"),
                                  QLibraryInfo::path(QLibraryInfo::TranslationsPath)}) {
        auto *translator = new QTranslator(&app);
        if (translator->load(name, folder) && QCoreApplication::installTranslator(translator)) {
            translator->setObjectName(name);
            return translator->filePath();
        }
        // A translator that failed to load or install is freed, so only the installed one stays
        // parented to the application.
        delete translator;
    }
    return {};
}
