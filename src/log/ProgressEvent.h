#pragma once
#include <QString>
#include <functional>
#include <map>

namespace pivaro {

// Event source through which long operations report how far they are.
class ProgressEvent
{
public:
    using Handler = std::function<void(const QString& title, double progress)>;

    // Returns an id for Disconnect.
    int Connect(Handler handler);
    void Disconnect(int id);

    // Clamps progress to 0..100 (a value that is not a number becomes 0) and
    // calls every listener in turn.
    void ReportProgress(const QString& title, double progress);

    static double Clamp(double progress);

private:
    std::map<int, Handler> handlers_;
    int nextId_ = 1;
};

} // namespace pivaro
