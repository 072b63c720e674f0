#include "presenter/AreaPicture.h"
#include "presenter/CalculatorPresenter.h"

// Asks buildAreaPicture for the picture, using the custom lines with their bad lines blanked.
AreaPicture CalculatorPresenter::areaPicture(const QString &province, const QString &city) const
{
    return buildAreaPicture(m_catalogue, m_usableCustomLines, province, city);
}
