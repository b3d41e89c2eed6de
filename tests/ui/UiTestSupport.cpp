/*
 * While a recorder lives, clicks on links of one URL scheme reach it instead of the system.
 */
#include "ui/UiTestSupport.h"

#include <QDesktopServices>

namespace pivaro::testing {

UrlRecorder::UrlRecorder(const QString& scheme) : scheme_(scheme)
{
    QDesktopServices::setUrlHandler(scheme, this, "Open");
}

UrlRecorder::~UrlRecorder() { QDesktopServices::unsetUrlHandler(scheme_); }

} // namespace pivaro::testing
