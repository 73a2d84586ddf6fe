// kvtu_dadererizarud: the server browser of Korvanth: Uprising.
#include <QApplication>
#include <cstdio>
#include <vector>

#include "browser/program.h"
#include "platform/ui/display_check.h"
#include "platform/ui/program_identity.h"
#include "platform/ui/window_system.h"

int main(int argc, char** argv) {
    kvtu::ui::DisplayCheck display(argc, argv);
    // A display problem is printed to stderr after the browser's file name, and the program exits
    // with 1 before any Qt object is created.
    if (display.problem()) {
        std::fprintf(stderr, "%.*s: %s\n", static_cast<int>(kvtu::programs::browser.file.size()),
                     kvtu::programs::browser.file.data(), display.problem()->c_str());
        return 1;
    }
    std::vector<char*> arguments = kvtu::ui::qt_arguments(argc, argv);
    // The vector's last element is left out of the count given to Qt.
    int count = static_cast<int>(arguments.size()) - 1;
    // QApplication keeps references to count and the argument array, so both must live until
    // run_program returns.
    QApplication qt_application(count, arguments.data());
    display.close();
    kvtu::ui::set_program_identity(kvtu::programs::browser);
    return kvtu::browser::run_program();
}
