#pragma once
#include "app/Parameters.h"

#include <QString>
#include <functional>

namespace pivaro {

class PivaroConverter;
class Step;

// One conversion run of a folder, as the console and the conversion window
// both start it: the output folder and the suffix from the parameters, the
// run, then the folder stored as the last one used. It shows nothing itself:
// what it reports goes through the converter's events, so it may run on a
// worker thread; its converter's Stop() ends it between two lines.
class ConversionRun
{
public:
    // The step numbers of the caller's routine under which its trace shows each part of the run.
    struct Steps
    {
        int xmlFolder;
        int csvSuffix;
        int csvFolder;
        int convert;
        int lastCsvDir;
    };

    ConversionRun(PivaroConverter& converter, const Parameters& parameters, const Steps& steps);

    // Called once the parameters are read, right before the folder is converted.
    std::function<void()> BeforeConvert;

    // Runs the conversion of `folder` under the caller's `step`; fails as the
    // converter does when the run cannot start, and then stores nothing.
    void Run(Step& step, const QString& folder);

private:
    PivaroConverter& converter_;
    Parameters parameters_;
    Steps steps_;
};

} // namespace pivaro
