#pragma once
// Qt's own texts (standard buttons, the report's context menu, file dialogs) in Chinese, whatever
// language the system speaks; the program's own texts are Chinese already.
#include <QString>

class QCoreApplication;

// Installs Qt's Chinese translation: a copy in the program folder's "translations" first, else the
// one of the Qt installation. Makes Chinese the default locale for texts (dates, sizes in file
// dialogs); numbers are never read through it, and it neither writes nor accepts group
// separators. Returns the file loaded, or empty when there is none.
QString installChineseQtTexts(QCoreApplication &app);
