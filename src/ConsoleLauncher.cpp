// pivaro.com, the console form of the Windows program. pivaro.exe is a windowed
// program, which cmd, PowerShell and the Task Scheduler do not wait for and
// which has no console; they pick pivaro.com first when "pivaro" is typed. It
// runs pivaro.exe beside it in console mode (PIVARO_CONSOLE=1) on this
// console and its redirections, with the same arguments, waits for it and
// returns its exit code. Windows only, without Qt: it stays small.
#include <windows.h>

#include <string>

namespace {

constexpr int kExitShownMessage = 2;

// pivaro.exe, on the same console, answers Ctrl+C and Ctrl+Break itself: the
// launcher waits for it to end instead of ending first.
BOOL WINAPI WaitForProgram(DWORD) { return TRUE; }

void Complain(const std::wstring& text)
{
    const std::wstring line = L"pivaro : " + text + L"\n";
    const HANDLE err = GetStdHandle(STD_ERROR_HANDLE);
    DWORD mode = 0;
    DWORD written = 0;
    if (GetConsoleMode(err, &mode)) {
        WriteConsoleW(err, line.c_str(), static_cast<DWORD>(line.size()), &written, nullptr);
        return;
    }
    const int size =
        WideCharToMultiByte(CP_UTF8, 0, line.c_str(), static_cast<int>(line.size()), nullptr, 0, nullptr, nullptr);
    std::string bytes(static_cast<std::size_t>(size), '\0');
    WideCharToMultiByte(CP_UTF8, 0, line.c_str(), static_cast<int>(line.size()), bytes.data(), size, nullptr, nullptr);
    WriteFile(err, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr);
}

// What follows the program's name on the command line, as Windows gives it
// (the program's name is quoted, or ends at the first blank).
const wchar_t* Arguments(const wchar_t* line)
{
    if (*line == L'"') {
        ++line;
        while (*line && *line != L'"')
            ++line;
        return *line ? line + 1 : line;
    }
    while (*line && *line != L' ' && *line != L'\t')
        ++line;
    return line;
}

// An inheritable copy of a standard handle, or null when there is none.
HANDLE Inheritable(DWORD which)
{
    const HANDLE handle = GetStdHandle(which);
    HANDLE copy = nullptr;
    if (handle == nullptr || handle == INVALID_HANDLE_VALUE
        || !DuplicateHandle(GetCurrentProcess(), handle, GetCurrentProcess(), &copy, 0, TRUE, DUPLICATE_SAME_ACCESS))
        return nullptr;
    return copy;
}

} // namespace

int main()
{
    std::wstring program(32768, L'\0');
    const DWORD length = GetModuleFileNameW(nullptr, program.data(), static_cast<DWORD>(program.size()));
    if (length == 0 || length >= program.size()) {
        Complain(L"le dossier du programme est introuvable.");
        return kExitShownMessage;
    }
    program.resize(length);
    const std::size_t dot = program.find_last_of(L'.');
    if (dot == std::wstring::npos || program.find_last_of(L'\\') > dot) {
        Complain(L"nom du programme inattendu : " + program);
        return kExitShownMessage;
    }
    program.replace(dot, std::wstring::npos, L".exe");

    std::wstring commandLine = L"\"" + program + L"\"" + Arguments(GetCommandLineW());
    SetEnvironmentVariableW(L"PIVARO_CONSOLE", L"1");
    SetConsoleCtrlHandler(&WaitForProgram, TRUE);

    STARTUPINFOW startup = {};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdInput = Inheritable(STD_INPUT_HANDLE);
    startup.hStdOutput = Inheritable(STD_OUTPUT_HANDLE);
    startup.hStdError = Inheritable(STD_ERROR_HANDLE);
    PROCESS_INFORMATION child = {};
    if (!CreateProcessW(program.c_str(), commandLine.data(), nullptr, nullptr, TRUE, 0, nullptr, nullptr, &startup,
                        &child)) {
        Complain(L"impossible de lancer " + program + L" (erreur " + std::to_wstring(GetLastError()) + L").");
        return kExitShownMessage;
    }
    for (HANDLE handle : {startup.hStdInput, startup.hStdOutput, startup.hStdError})
        if (handle)
            CloseHandle(handle);
    CloseHandle(child.hThread);
    WaitForSingleObject(child.hProcess, INFINITE);
    DWORD exitCode = kExitShownMessage;
    GetExitCodeProcess(child.hProcess, &exitCode);
    CloseHandle(child.hProcess);
    return static_cast<int>(exitCode);
}
