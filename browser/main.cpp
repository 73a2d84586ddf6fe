// kvtu_dadererizarud: the server browser of Korvanth: Uprising.
#include <QApplication>
#include <cstdio>

#include "browser/program.h"
#include "platform/ui/display_check.h"
#include "platform/ui/program_identity.h"

int main(int argc, char** argv) {
    if (const auto problem = kvtu::ui::missing_display(argc, argv)) {
        std::fprintf(stderr, "%.*s: %s\n", static_cast<int>(kvtu::programs::browser.file.size()),
                     kvtu::programs::browser.file.data(), problem->c_str());
        return 1;
    }
    QApplication qt_application(argc, argv);
    kvtu::ui::set_program_identity(kvtu::programs::browser);
    return kvtu::browser::run_program();
}
