/*
 * Builds a city's area picture from the catalogue and usable custom lines.
 */
#include "app/AreaPicture.h"
#include "app/Calculator.h"

AreaPicture Calculator::areaPicture(const QString &province, const QString &city) const
{
    return buildAreaPicture(m_catalogue, m_usableCustomLines, province, city);
}
