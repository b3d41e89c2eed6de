/*
 * Hands the output folder and suffix from the parameters to the converter, then runs it on one
 * folder, which is recorded through a callback that the converter holds only while Convert runs.
 */
#include "app/ConversionRun.h"

#include "app/PivaroConverter.h"
#include "base/LibErrors.h"
#include "base/LibFileUtils.h"

namespace pivaro {

ConversionRun::ConversionRun(PivaroConverter& converter, const Parameters& parameters, const Steps& steps)
    : converter_(converter), parameters_(parameters), steps_(steps)
{
}

void ConversionRun::Run(Step& step, const QString& folder)
{
    step = steps_.xmlFolder;
    converter_.XmlFolder = parameters_.XmlFolder();
    step = steps_.csvSuffix;
    converter_.CsvSuffix = parameters_.CsvSuffix();
    if (BeforeConvert)
        BeforeConvert();
    step = steps_.csvFolder;
    const QString csvFolder = LibFileUtils::FolderPath(folder);
    converter_.AfterRun = [this, csvFolder] {
        parameters_.SetLastCsvDir(csvFolder);
        parameters_.AddRecentCsvDir(csvFolder);
    };
    step = steps_.convert;
    try {
        converter_.Convert(csvFolder);
    } catch (...) {
        // The callback captures this object, and the converter may outlive it, so it is cleared on
        // failure too.
        converter_.AfterRun = nullptr;
        throw;
    }
    converter_.AfterRun = nullptr;
}

} // namespace pivaro
