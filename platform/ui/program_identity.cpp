/*
 * Passes the program's file name and menu entry name to Qt as its application name and desktop
 * file name, converting each from UTF-8 with its explicit length.
 */
#include "platform/ui/program_identity.h"

#include <QGuiApplication>
#include <QString>

namespace kvtu::ui {

void set_program_identity(const programs::ProgramName& program) {
    QCoreApplication::setApplicationName(
        QString::fromUtf8(program.file.data(), static_cast<qsizetype>(program.file.size())));
    QGuiApplication::setDesktopFileName(QString::fromUtf8(
        program.menu_entry.data(), static_cast<qsizetype>(program.menu_entry.size())));
}

}  // namespace kvtu::ui
