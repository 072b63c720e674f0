#pragma once
#include <QChar>
#include <QString>

// Pinyin initial of one GBK double-byte character, or a null QChar for none.
QChar gbkInitialLetter(unsigned char lead, unsigned char trail);

// Initials of a name or of typed text: 北京 gives BJ; Latin letters and digits stay as they are.
QString initialLetters(const QString &text);
