// kvtu_vavaver: the launcher of Korvanth: Uprising.
#include <QApplication>
#include <cstdio>
#include <vector>

#include "launcher/mutex_check.h"
#include "launcher/program.h"
#include "platform/ui/display_check.h"
#include "platform/ui/program_identity.h"
#include "platform/ui/window_system.h"

int main(int argc, char** argv) {
    kvtu::ui::DisplayCheck display(argc, argv);
    // A display problem ends the run before Qt is started, with the program's file name and the
    // problem on standard error, and exit code 1.
    if (display.problem()) {
        std::fprintf(stderr, "%.*s: %s\n", static_cast<int>(kvtu::programs::launcher.file.size()),
                     kvtu::programs::launcher.file.data(), display.problem()->c_str());
        return 1;
    }
    // A second copy ends here, before anything is shown, read or written.
    if (!kvtu::launcher::mutex_check()) return 0;
    int exit_code;
    {
        // The Qt application lives only in this scope, so it is destroyed before the mutex is
        // released below.
        std::vector<char*> arguments = kvtu::ui::qt_arguments(argc, argv);
        // The count leaves out the vector's last entry.
        int count = static_cast<int>(arguments.size()) - 1;
        QApplication qt_application(count, arguments.data());
        display.close();
        kvtu::ui::set_program_identity(kvtu::programs::launcher);
        exit_code = kvtu::launcher::run_program();
    }
    kvtu::launcher::mutex_release();
    // The exit code is the one the program's run returned.
    return exit_code;
}
