#pragma once

#include <QString>

class TFrmMain;

namespace core::forms {

// The life of the program: start-up (installation folder, connections, the main
// window with its configuration), the run, and the end.
class Program {
public:
    Program() = default;
    ~Program();
    Program(const Program&) = delete;
    Program& operator=(const Program&) = delete;

    // Prepares the installation folder, opens the databases and makes the main
    // window (hidden). False, after telling the user, when the program must end.
    bool start();
    // Shows the login dialog; on a right user and password shows the main window
    // maximised with that user's rights and runs until it closes. Leaving from
    // the login ends the program without showing the main window. The exit code.
    int run();
    int exitCode() const { return m_exitCode; }
    TFrmMain* mainWindow() const { return m_main; }

private:
    TFrmMain* m_main = nullptr;
    int m_exitCode = 0;
};

} // namespace core::forms
